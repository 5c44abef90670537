// Opens each page given in headless Chromium (tests/grading/chromium.js) and
// prints one line of milliseconds per page, the median of RUNS fresh
// browsers, with the machine's load average:
//   ready   from the navigation's start to the first frame drawn after the
//           load event with the main thread free again: when it can be used;
//   script  the page's own data-listo-ms (its script's end), "-" if none;
//   sort    a click on the head "sobrecosto" until the next frame;
//   filter  choosing "correcta" in the verdict's filter until the next frame.
//   node bench/page_load.js RUNS PAGE.html...
'use strict';
const os = require('os');
const path = require('path');
const {NEXT_FRAME, openBrowser} = require('../tests/grading/chromium.js');

// The milliseconds from action to the next frame, as an expression.
const timed = (action) => `(async () => { const t = performance.now(); ${action};
  await ${NEXT_FRAME}; return Math.round(performance.now() - t); })()`;

async function measure(file) {
  const browser = await openBrowser();
  const run = await browser.open(file, true);
  const ready = await run(`${NEXT_FRAME}.then(() => Math.round(performance.now()))`);
  const script = await run(`document.documentElement.getAttribute('data-listo-ms') || '-'`);
  const sort = await run(timed(`[...document.querySelectorAll('th')]
      .find((h) => h.textContent.startsWith('sobrecosto')).click()`));
  const filter = await run(timed(`const s = document.getElementById('filtro'); s.value = 'correcta';
      s.dispatchEvent(new Event('change'))`));
  await browser.close();
  return [ready, script, sort, filter];
}

function median(values) {
  const numbers = values.filter((v) => v !== '-').map(Number).sort((a, b) => a - b);
  return numbers.length ? numbers[Math.floor((numbers.length - 1) / 2)] : '-';
}

(async () => {
  const [runs, ...files] = process.argv.slice(2);
  for (const file of files) {
    const figures = [];
    for (let i = 0; i < Number(runs); i++) figures.push(await measure(file));
    const column = (k) => median(figures.map((f) => f[k]));
    console.log(`${path.basename(file)} ready ${column(0)} script ${column(1)} sort ${column(2)} ` +
                `filter ${column(3)} load ${os.loadavg()[0].toFixed(1)}`);
  }
})();
