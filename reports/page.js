// Sorting, filtering, the table's pages and the two plots. Filter, sort and
// plots work on the whole class, the plots on the rows the filter lets
// through; the table shows one page of those rows at a time, so that a
// class of any size opens at once. Each row's details come as the markup of
// a noscript element (so that without this script the page shows the whole
// table, details and all) and are made elements once their row is shown.
// Columns go by the name their head shows, each head a button that sorts by
// it (from the keyboard too); texts sort in Spanish, by the browser's own
// collator. A fragment such as
// #orden=sobrecosto,desc&veredicto=correcta&pagina=2 applies the same on
// load, so that a view can be linked to (a column's place, as in #orden=2,
// works too, and so does a name without its accents); &detalles=abiertos
// opens every shown row's details. The script
// element's data-umbral is the overhead above which a submission is too slow.
(function () {
  var threshold = Number(document.currentScript.getAttribute('data-umbral'));
  var PAGE_ROWS = 100;
  var table = document.getElementById('entregas');
  var body = table.tBodies[0];
  // Every row of the class, in the order sorted; those the filter lets
  // through, in the same order; the page shown, from 0.
  var rows = Array.prototype.slice.call(body.rows);
  var passing = rows, page = 0, detailsOpen = false;
  var heads = table.tHead.rows[0].cells;
  var select = document.getElementById('filtro');
  // The verdicts present, in the order of their counts: the stacking order.
  var order = Array.prototype.map.call(document.querySelectorAll('#conteos button'),
                                       function (b) { return b.getAttribute('data-veredicto'); });
  var SVG = 'http://www.w3.org/2000/svg';
  var W = 660, H = 300, L = 60, R = 16, T = 16, B = 46;
  var collator = new Intl.Collator('es');
  // Returns name without its accents, as a fragment may spell it.
  function unaccented(name) { return name.normalize('NFD').replace(/[\u0300-\u036f]/g, ''); }
  // Each column's place by the name its head shows, and without accents.
  var columns = Object.create(null), plainColumns = Object.create(null);
  for (var i = 0; i < heads.length; i++) {
    columns[heads[i].textContent] = i;
    plainColumns[unaccented(heads[i].textContent)] = heads[i].textContent;
  }
  // The value of row's cell in the named column: a figure (null for none)
  // where the cell has one, else its text; read once, as cells never change.
  function key(row, name) {
    var kept = row.claves || (row.claves = Object.create(null));
    if (name in kept) return kept[name];
    var c = row.cells[columns[name]];
    if (c.hasAttribute('data-valor')) {
      var v = c.getAttribute('data-valor');
      return (kept[name] = v === '' ? null : parseFloat(v));
    }
    return (kept[name] = c.textContent);
  }
  function sortBy(name, descending) {
    var head = heads[columns[name]];
    var numeric = head.getAttribute('data-tipo') === 'numero';
    rows.sort(function (a, b) {
      var x = key(a, name), y = key(b, name);
      if (x === null || y === null) return x === y ? 0 : (x === null ? 1 : -1);
      var order = numeric ? x - y : collator.compare(x, y);
      return descending ? -order : order;
    });
    for (var i = 0; i < heads.length; i++) heads[i].removeAttribute('aria-sort');
    head.setAttribute('aria-sort', descending ? 'descending' : 'ascending');
    passing = through(select.value);
    page = 0;
    show();
  }
  // The rows of verdict ('' for all), in the order sorted.
  function through(verdict) {
    return verdict === '' ? rows : rows.filter(function (r) { return r.getAttribute('data-veredicto') === verdict; });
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
    frame(svg, 'razón de enlazado: veces lo de la referencia (escala logarítmica)', 'exponente de crecimiento');
    var ratioOf = function (r) { return key(r, 'razón de enlazado'); };
    var exponentOf = function (r) { return key(r, 'exponente'); };
    var points = visible.filter(function (r) { return ratioOf(r) !== null && exponentOf(r) !== null; });
    if (!points.length) return empty(svg, 'Ninguna entrega visible pasó las pruebas extendidas');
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
    var names = [];
    points.forEach(function (r) {
      var name = key(r, 'entrega'), cx = x(Math.max(ratioOf(r), 1e-6)), cy = y(exponentOf(r));
      add(add(svg, 'circle', {class: 'punto v-' + r.getAttribute('data-veredicto'), r: 4.5, cx: cx, cy: cy}),
          'title', {}, name + ': ' + ratioOf(r).toFixed(2) + ' veces, exponente ' + exponentOf(r).toFixed(2));
      names.push({x: cx, y: cy, name: name});
    });
    add(svg, 'path', {class: 'referencia',
                      d: 'M' + (x(1) - 7) + ' ' + y(1) + 'h14M' + x(1) + ' ' + (y(1) - 7) + 'v14'});
    var reference = add(svg, 'text', {class: 'rotulo', x: x(1) - 9, y: y(1) + 16, 'text-anchor': 'end'},
                        'referencia');
    if (points.length <= 25) placeNames(svg, names, [reference.getBBox(), box(x(1) - 7, y(1) - 7, 14, 14)]);
  }
  function box(x, y, width, height) { return {x: x, y: y, width: width, height: height}; }
  function overlap(a, b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
  }
  // Names each point beside it where its name overprints no other name, no
  // point and nothing in taken, and stays within the plot; a name with no
  // such place is left out (it still shows on hover).
  function placeNames(svg, points, taken) {
    var texts = points.map(function (p) { return add(svg, 'text', {class: 'nombre', x: p.x, y: p.y}, p.name); });
    var sizes = texts.map(function (t) { return t.getBBox(); });  // one layout for all
    taken = taken.concat(points.map(function (p) { return box(p.x - 5, p.y - 5, 10, 10); }));
    points.forEach(function (p, i) {
      var w = sizes[i].width, h = sizes[i].height, rise = p.y - sizes[i].y;
      // Right, above and below on either side, left, then straight above and below.
      var places = [[7, -h / 2], [5, -5 - h], [5, 5], [-7 - w, -h / 2], [-5 - w, -5 - h], [-5 - w, 5],
                    [-w / 2, -6 - h], [-w / 2, 6]];
      var free = null;
      for (var k = 0; k < places.length && !free; k++) {
        var b = box(p.x + places[k][0], p.y + places[k][1], w, h);
        var inside = b.x >= L && b.x + w <= W - R && b.y >= T && b.y + h <= H - B;
        if (inside && !taken.some(function (t) { return overlap(b, t); })) free = b;
      }
      if (!free) return svg.removeChild(texts[i]);
      texts[i].setAttribute('x', +free.x.toFixed(1));
      texts[i].setAttribute('y', +(free.y + rise).toFixed(1));
      taken.push(free);
    });
  }
  // Shows the page of passing rows numbered page (kept within them), making
  // its rows' details, and says which rows these are.
  function show() {
    var last = Math.max(0, Math.ceil(passing.length / PAGE_ROWS) - 1);
    page = Math.min(Math.max(page, 0), last);
    var shown = passing.slice(page * PAGE_ROWS, (page + 1) * PAGE_ROWS);
    shown.forEach(function (row) {
      var folded = row.getElementsByTagName('noscript');
      while (folded.length) {
        var t = document.createElement('template');
        t.innerHTML = folded[0].textContent;  // the grader's markup, every text in it escaped
        folded[0].parentNode.replaceChild(t.content, folded[0]);
      }
      if (detailsOpen) {
        var all = row.getElementsByTagName('details');
        for (var k = 0; k < all.length; k++) all[k].open = true;
      }
    });
    body.replaceChildren.apply(body, shown);
    var text = passing.length ? 'filas ' + (page * PAGE_ROWS + 1) + ' a ' + (page * PAGE_ROWS + shown.length) +
                                    ' de ' + passing.length : 'ninguna fila';
    pagers.forEach(function (pager) {
      pager.querySelector('.filas').textContent = text;
      pager.querySelector('[data-ir="-1"]').disabled = pager.querySelector('[data-ir="0"]').disabled = page === 0;
      pager.querySelector('[data-ir="+1"]').disabled = pager.querySelector('[data-ir="fin"]').disabled =
          page === last;
    });
  }
  // A row of buttons that turn the table's pages, and the rows it shows,
  // named for where it stands (where).
  function pager(where) {
    var nav = document.createElement('nav');
    nav.className = 'paginas';
    nav.setAttribute('aria-label', 'páginas de la tabla, ' + where);
    [['0', 'primeras'], ['-1', 'anteriores'], ['', ''], ['+1', 'siguientes'], ['fin', 'últimas']]
        .forEach(function (item) {
          var b = nav.appendChild(document.createElement(item[0] ? 'button' : 'span'));
          if (!item[0]) return b.classList.add('filas');
          b.type = 'button';
          b.textContent = item[1];
          b.setAttribute('data-ir', item[0]);
          b.addEventListener('click', function () {
            var to = this.getAttribute('data-ir');
            page = to === '0' ? 0 : to === 'fin' ? Infinity : page + Number(to);
            show();
          });
        });
    return nav;
  }
  var pagers = [pager('arriba'), pager('abajo')];
  table.parentNode.insertBefore(pagers[0], table);
  table.parentNode.insertBefore(pagers[1], table.nextSibling);
  table.classList.add('paginada');
  function filter(verdict) {
    select.value = verdict;
    passing = through(verdict);
    page = 0;
    show();
    var buttons = document.querySelectorAll('#conteos button');
    for (var i = 0; i < buttons.length; i++) {
      buttons[i].classList.toggle('activo', buttons[i].getAttribute('data-veredicto') === verdict);
    }
    document.getElementById('conteos').classList.toggle('filtrado', verdict !== '');
    histogram(passing);
    scatter(passing);
  }
  for (var h = 0; h < heads.length; h++) {
    var sorter = document.createElement('button');
    sorter.type = 'button';
    sorter.textContent = heads[h].textContent;
    heads[h].replaceChildren(sorter);
    sorter.addEventListener('click', function () {
      sortBy(this.textContent, this.parentNode.getAttribute('aria-sort') === 'ascending');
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
    if (!(name in columns)) name = plainColumns[unaccented(name)] || name;
    if (name in columns) sortBy(name, parts[1] === 'desc');
  }
  detailsOpen = fragment.detalles === 'abiertos';
  filter(fragment.veredicto || '');
  if (fragment.pagina) {
    page = Number(fragment.pagina) - 1 || 0;
    show();
  }
  // How long the page took to be ready and how far it overflows the window
  // sideways, for whoever checks it.
  var root = document.documentElement;
  root.setAttribute('data-listo-ms', String(Math.round(performance.now())));
  root.setAttribute('data-desborde-px', String(root.scrollWidth - root.clientWidth));
})();
