// Sorting, filtering and the two plots, drawn from the visible rows so that
// they follow the filter. Columns go by the name their head shows. A fragment
// such as #orden=sobrecosto,desc&veredicto=correcta applies the same on load,
// so that a view can be linked to (a column's place, as in #orden=2, works
// too); &detalles=abiertos opens every row's details. The script element's
// data-umbral is the overhead above which a submission is too slow.
(function () {
  var threshold = Number(document.currentScript.getAttribute('data-umbral'));
  var table = document.getElementById('entregas');
  var body = table.tBodies[0];
  var rows = Array.prototype.slice.call(body.rows);
  var heads = table.tHead.rows[0].cells;
  var select = document.getElementById('filtro');
  // The verdicts present, in the order of their counts: the stacking order.
  var order = Array.prototype.map.call(document.querySelectorAll('#conteos button'),
                                       function (b) { return b.getAttribute('data-veredicto'); });
  var SVG = 'http://www.w3.org/2000/svg';
  var W = 660, H = 300, L = 60, R = 16, T = 16, B = 46;
  // Each column's place by the name its head shows.
  var columns = Object.create(null);
  for (var i = 0; i < heads.length; i++) columns[heads[i].textContent] = i;
  // The value of row's cell in the named column: a figure (null for none)
  // where the cell has one, else its text.
  function key(row, name) {
    var c = row.cells[columns[name]];
    if (c.hasAttribute('data-valor')) {
      var v = c.getAttribute('data-valor');
      return v === '' ? null : parseFloat(v);
    }
    return c.textContent;
  }
  function sortBy(name, descending) {
    var head = heads[columns[name]];
    var numeric = head.getAttribute('data-tipo') === 'numero';
    rows.sort(function (a, b) {
      var x = key(a, name), y = key(b, name);
      if (x === null || y === null) return x === y ? 0 : (x === null ? 1 : -1);
      var order = numeric ? x - y : (x < y ? -1 : x > y ? 1 : 0);
      return descending ? -order : order;
    });
    rows.forEach(function (row) { body.appendChild(row); });
    for (var i = 0; i < heads.length; i++) heads[i].removeAttribute('aria-sort');
    head.setAttribute('aria-sort', descending ? 'descending' : 'ascending');
  }
  // Adds an SVG element; text goes in as text, never as markup.
  function add(parent, tag, attrs, text) {
    var e = document.createElementNS(SVG, tag);
    for (var a in attrs) e.setAttribute(a, typeof attrs[a] === 'number' ? +attrs[a].toFixed(1) : attrs[a]);
    if (text !== undefined) e.textContent = text;
    parent.appendChild(e);
    return e;
  }
  // The least round step (1, 2 or 5 times a power of ten) that cuts span
  // into at most count parts.
  function roundStep(span, count) {
    var p = Math.pow(10, Math.floor(Math.log10(span / count || 1))), step = p;
    for (var i = 0; span / step > count; i++) step = [2, 5, 10][i % 3] * p * Math.pow(10, Math.floor(i / 3));
    return step;
  }
  // The multiples of step from lo to hi.
  function ticks(lo, hi, step) {
    var out = [];
    for (var t = Math.ceil(lo / step) * step; t <= hi + step * 1e-9; t += step) out.push(+t.toFixed(6));
    return out;
  }
  function frame(svg, xTitle, yTitle) {
    while (svg.firstChild) svg.removeChild(svg.firstChild);
    add(svg, 'text', {class: 'titulo-eje', x: L + (W - L - R) / 2, y: H - 6, 'text-anchor': 'middle'}, xTitle);
    add(svg, 'text', {class: 'titulo-eje', x: 0, y: 0, 'text-anchor': 'middle',
                      transform: 'translate(14 ' + (T + (H - T - B) / 2) + ') rotate(-90)'}, yTitle);
  }
  function yAxis(svg, values, y, label) {
    values.forEach(function (v) {
      add(svg, 'line', {class: 'rejilla', x1: L, x2: W - R, y1: y(v), y2: y(v)});
      add(svg, 'text', {class: 'rotulo', x: L - 6, y: y(v) + 4, 'text-anchor': 'end'}, label(v));
    });
  }
  function xAxis(svg, values, x, label) {
    add(svg, 'line', {class: 'eje', x1: L, x2: W - R, y1: H - B, y2: H - B});
    add(svg, 'line', {class: 'eje', x1: L, x2: L, y1: T, y2: H - B});
    values.forEach(function (v) {
      add(svg, 'line', {class: 'eje', x1: x(v), x2: x(v), y1: H - B, y2: H - B + 4});
      add(svg, 'text', {class: 'rotulo', x: x(v), y: H - B + 17, 'text-anchor': 'middle'}, label(v));
    });
  }
  function empty(svg, text) {
    add(svg, 'text', {class: 'rotulo', x: W / 2, y: H / 2, 'text-anchor': 'middle'}, text);
  }
  // The overheads in bins, stacked by verdict, with the threshold drawn.
  function histogram(visible) {
    var svg = document.getElementById('histograma');
    frame(svg, 'sobrecosto (%)', 'entregas');
    var values = visible.filter(function (r) { return key(r, 'sobrecosto') !== null; });
    if (!values.length) return empty(svg, 'Ninguna entrega visible tiene sobrecosto');
    var pcts = values.map(function (r) { return key(r, 'sobrecosto'); });
    var lo = Math.min(0, Math.min.apply(null, pcts)), hi = Math.max(100, Math.max.apply(null, pcts) + 1);
    var width = Math.max(10, roundStep(hi - lo, 40));
    lo = Math.floor(lo / width) * width;
    hi = Math.ceil(hi / width) * width;
    var bins = {}, most = 1;
    values.forEach(function (r) {
      var bin = Math.floor(key(r, 'sobrecosto') / width) * width, v = r.getAttribute('data-veredicto');
      bins[bin] = bins[bin] || {};
      bins[bin][v] = (bins[bin][v] || 0) + 1;
    });
    for (var b in bins) {
      var total = 0;
      for (var v in bins[b]) total += bins[b][v];
      most = Math.max(most, total);
    }
    var yTicks = ticks(0, most, Math.max(1, roundStep(most, 5)));
    var top = Math.max(most, yTicks[yTicks.length - 1]);
    var x = function (p) { return L + (p - lo) / (hi - lo) * (W - L - R); };
    var y = function (n) { return H - B - n / top * (H - T - B); };
    yAxis(svg, yTicks, y, String);
    xAxis(svg, ticks(lo, hi, Math.max(width, roundStep(hi - lo, 8))), x, String);
    Object.keys(bins).forEach(function (bin) {
      var at = 0;
      bin = +bin;
      order.forEach(function (v) {
        var n = bins[bin][v];
        if (!n) return;
        add(add(svg, 'rect', {class: 'barra v-' + v, 'data-cuenta': n, x: x(bin) + 1, y: y(at + n),
                              width: Math.max(1, x(bin + width) - x(bin) - 2), height: y(at) - y(at + n)}),
            'title', {}, bin + ' a ' + (bin + width - 1) + ' %: ' + n + ' ' + v);
        at += n;
      });
    });
    var u = x(threshold + 0.5), room = u + 90 < W - R;
    add(svg, 'line', {class: 'umbral', x1: u, x2: u, y1: T, y2: H - B});
    add(svg, 'text', {class: 'rotulo umbral-texto', x: room ? u + 4 : u - 4, y: T + 12,
                      'text-anchor': room ? 'start' : 'end'}, 'umbral ' + threshold + ' %');
  }
  // Link ratio (log scale) against growth exponent, both fitted to the
  // visible points and the reference's (1, 1); names shown when few.
  function scatter(visible) {
    var svg = document.getElementById('dispersion');
    frame(svg, 'razon de enlazado: veces lo de la referencia (escala logaritmica)', 'exponente de crecimiento');
    var ratioOf = function (r) { return key(r, 'razon de enlazado'); };
    var exponentOf = function (r) { return key(r, 'exponente'); };
    var points = visible.filter(function (r) { return ratioOf(r) !== null && exponentOf(r) !== null; });
    if (!points.length) return empty(svg, 'Ninguna entrega visible paso las pruebas extendidas');
    var logs = points.map(function (r) { return Math.log10(Math.max(ratioOf(r), 1e-6)); }).concat([0]);
    var exps = points.map(exponentOf).concat([1]);
    function fitted(values, least) {
      var lo = Math.min.apply(null, values), hi = Math.max.apply(null, values);
      var pad = Math.max((hi - lo) * 0.08, least);
      return [lo - pad, hi + pad];
    }
    var xr = fitted(logs, 0.05), yr = fitted(exps, 0.05);
    var x = function (ratio) { return L + (Math.log10(ratio) - xr[0]) / (xr[1] - xr[0]) * (W - L - R); };
    var y = function (e) { return H - B - (e - yr[0]) / (yr[1] - yr[0]) * (H - T - B); };
    var lo = Math.pow(10, xr[0]), hi = Math.pow(10, xr[1]), xTicks = [];
    [[1, 2, 5], [1, 2, 3, 4, 5, 6, 7, 8, 9]].forEach(function (steps) {
      if (xTicks.length >= 3) return;
      xTicks = [];
      for (var k = Math.floor(xr[0]) - 1; k <= Math.ceil(xr[1]); k++) {
        steps.forEach(function (m) { var t = m * Math.pow(10, k); if (t >= lo && t <= hi) xTicks.push(t); });
      }
    });
    if (xTicks.length < 3) xTicks = ticks(lo, hi, roundStep(hi - lo, 5));
    var label = function (v) { return String(+v.toPrecision(3)); };
    yAxis(svg, ticks(yr[0], yr[1], roundStep(yr[1] - yr[0], 5)), y, label);
    xAxis(svg, xTicks, x, label);
    var named = points.length <= 25;
    points.forEach(function (r) {
      var name = key(r, 'entrega'), cx = x(Math.max(ratioOf(r), 1e-6)), cy = y(exponentOf(r));
      add(add(svg, 'circle', {class: 'punto v-' + r.getAttribute('data-veredicto'), r: 4.5, cx: cx, cy: cy}),
          'title', {}, name + ': ' + ratioOf(r).toFixed(2) + ' veces, exponente ' + exponentOf(r).toFixed(2));
      if (named) add(svg, 'text', {class: 'nombre', x: cx + 6, y: cy - 5}, name);
    });
    add(svg, 'path', {class: 'referencia',
                      d: 'M' + (x(1) - 7) + ' ' + y(1) + 'h14M' + x(1) + ' ' + (y(1) - 7) + 'v14'});
    add(svg, 'text', {class: 'rotulo', x: x(1) - 9, y: y(1) + 16, 'text-anchor': 'end'}, 'referencia');
  }
  function filter(verdict) {
    select.value = verdict;
    rows.forEach(function (row) {
      row.hidden = verdict !== '' && row.getAttribute('data-veredicto') !== verdict;
    });
    var buttons = document.querySelectorAll('#conteos button');
    for (var i = 0; i < buttons.length; i++) {
      buttons[i].classList.toggle('activo', buttons[i].getAttribute('data-veredicto') === verdict);
    }
    document.getElementById('conteos').classList.toggle('filtrado', verdict !== '');
    var visible = rows.filter(function (row) { return !row.hidden; });
    histogram(visible);
    scatter(visible);
  }
  for (var h = 0; h < heads.length; h++) {
    heads[h].addEventListener('click', function () {
      sortBy(this.textContent, this.getAttribute('aria-sort') === 'ascending');
    });
  }
  select.addEventListener('change', function () { filter(select.value); });
  var buttons = document.querySelectorAll('#conteos button');
  for (var j = 0; j < buttons.length; j++) {
    buttons[j].addEventListener('click', function () {
      var v = this.getAttribute('data-veredicto');
      filter(select.value === v ? '' : v);
    });
  }
  var fragment = {};
  location.hash.replace(/^#/, '').split('&').forEach(function (part) {
    var pair = part.split('=');
    if (pair[0]) fragment[pair[0]] = decodeURIComponent(pair[1] || '');
  });
  if (fragment.orden) {
    var parts = fragment.orden.split(',');
    var place = /^[0-9]+$/.test(parts[0]) ? heads[+parts[0]] : null;
    var name = place ? place.textContent : parts[0];
    if (name in columns) sortBy(name, parts[1] === 'desc');
  }
  filter(fragment.veredicto || '');
  if (fragment.detalles === 'abiertos') {
    var all = document.querySelectorAll('details');
    for (var k = 0; k < all.length; k++) all[k].open = true;
  }
  // How long the page took to be ready and how far it overflows the window
  // sideways, for whoever checks it.
  var page = document.documentElement;
  page.setAttribute('data-listo-ms', String(Math.round(performance.now())));
  page.setAttribute('data-desborde-px', String(page.scrollWidth - page.clientWidth));
})();
