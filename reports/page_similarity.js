// The similarity section: each pair's button (or #par=N in the fragment,
// the N-th pair from 1) opens its two files side by side, every line
// numbered and those of a matching fragment marked, fragment by fragment
// in the same shade on both sides. The files' text comes from the JSON in
// the script element #similitud-datos and goes in as text, never as markup.
(function () {
  var data = JSON.parse(document.getElementById('similitud-datos').textContent);
  var view = document.getElementById('lado-a-lado');
  var SHADES = 6;
  // A file as a figure: its name, then its lines, each marked with the
  // shade of the first fragment that covers it.
  function pane(file, ranges) {
    var figure = document.createElement('figure');
    var caption = document.createElement('figcaption');
    caption.textContent = file.name;
    figure.appendChild(caption);
    var pre = document.createElement('pre');
    var lines = file.source.split('\n');
    if (lines.length > 1 && lines[lines.length - 1] === '') lines.pop();
    for (var i = 0; i < lines.length; i++) {
      var line = document.createElement('span');
      line.className = 'linea';
      line.setAttribute('data-linea', String(i + 1));
      for (var r = 0; r < ranges.length; r++) {
        if (i + 1 >= ranges[r][0] && i + 1 <= ranges[r][1]) {
          line.className += ' coincide tono-' + (r % SHADES);
          break;
        }
      }
      line.textContent = lines[i] + '\n';
      pre.appendChild(line);
    }
    figure.appendChild(pre);
    return figure;
  }
  function open(index) {
    var pair = data.pairs[index];
    if (!pair) return;
    var a = [], b = [];
    pair.fragments.forEach(function (f) {
      a.push([f[0], f[1]]);
      b.push([f[2], f[3]]);
    });
    view.textContent = '';
    var heading = document.createElement('h3');
    heading.textContent = 'Par ' + (index + 1) + ': ' + data.files[pair.a].name + ' y ' + data.files[pair.b].name;
    view.appendChild(heading);
    var sides = document.createElement('div');
    sides.className = 'lados';
    sides.appendChild(pane(data.files[pair.a], a));
    sides.appendChild(pane(data.files[pair.b], b));
    view.appendChild(sides);
    view.hidden = false;
    view.setAttribute('data-par', String(index + 1));
  }
  var buttons = document.querySelectorAll('#pares button[data-par]');
  for (var i = 0; i < buttons.length; i++) {
    buttons[i].addEventListener('click', function () {
      open(Number(this.getAttribute('data-par')));
      view.scrollIntoView();
    });
  }
  var asked = /(?:^#|&)par=([0-9]+)/.exec(location.hash);
  if (asked) open(Number(asked[1]) - 1);
})();
