// An expression, evaluated in the page by chromium.js: the scatter's points,
// the names written beside them, how many pairs of names overprint each
// other, how many names cover a point, and how many stand further than 12
// units from their own point.
(() => {
  const svg = document.getElementById('dispersion');
  const meets = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
  const circles = [...svg.querySelectorAll('circle')].map((c) => {
    const title = c.querySelector('title').textContent;
    return {name: title.slice(0, title.lastIndexOf(': ')), x: +c.getAttribute('cx'), y: +c.getAttribute('cy'),
            box: c.getBBox()};
  });
  const names = [...svg.querySelectorAll('text.nombre')].map((t) => ({name: t.textContent, box: t.getBBox()}));
  let overprinted = 0, covering = 0, far = 0;
  names.forEach((a, i) => {
    overprinted += names.slice(i + 1).filter((b) => meets(a.box, b.box)).length;
    covering += circles.filter((c) => meets(a.box, c.box)).length;
    const own = circles.find((c) => c.name === a.name);
    const dx = Math.max(a.box.x - own.x, 0, own.x - a.box.x - a.box.width);
    const dy = Math.max(a.box.y - own.y, 0, own.y - a.box.y - a.box.height);
    if (Math.hypot(dx, dy) > 12) far++;
  });
  return {points: circles.length, names: names.length, overprinted, covering, far};
})()
