// Opens each page given in headless Chromium, driven over its debugging pipe
// (no library needed), and prints one line of milliseconds per page, the
// median of RUNS fresh browsers:
//   ready   from the navigation's start to the first frame drawn after the
//           load event with the main thread free again: when it can be used;
//   script  the page's own data-listo-ms (its script's end), "-" if none;
//   sort    a click on the head "sobrecosto" until the next frame;
//   filter  choosing "correcta" in the verdict's filter until the next frame.
//   node bench/page_load.js RUNS PAGE.html...
'use strict';
const {spawn} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

// Resolves after the next frame, once the main thread is free again.
const NEXT_FRAME = 'new Promise(r => requestAnimationFrame(() => setTimeout(r, 0)))';
const TIMED = (action) => `(async () => { const t = performance.now(); ${action};
  await ${NEXT_FRAME}; return Math.round(performance.now() - t); })()`;

// One browser on one page: resolves to its four figures.
function measure(page) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'page-load-'));
  const browser = spawn('chromium', ['--headless', '--no-sandbox', '--disable-gpu', '--remote-debugging-pipe',
                                     '--user-data-dir=' + profile, '--window-size=1280,1800', 'about:blank'],
                        {stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe']});
  let next = 0, pending = '', replies = {}, listeners = [];
  browser.stdio[4].on('data', (chunk) => {
    pending += chunk.toString();
    for (let end; (end = pending.indexOf('\0')) >= 0; pending = pending.slice(end + 1)) {
      const message = JSON.parse(pending.slice(0, end));
      if (message.id in replies) replies[message.id](message);
      else listeners.forEach((listen) => listen(message));
    }
  });
  const send = (method, params, sessionId) => new Promise((resolve) => {
    replies[++next] = resolve;
    browser.stdio[3].write(JSON.stringify({id: next, method, params, sessionId}) + '\0');
  });
  const event = (name) => new Promise((resolve) => listeners.push((m) => m.method === name && resolve(m)));
  return (async () => {
    const target = await send('Target.createTarget', {url: 'about:blank'});
    const session = (await send('Target.attachToTarget', {targetId: target.result.targetId, flatten: true}))
                        .result.sessionId;
    const run = async (expression) =>
        (await send('Runtime.evaluate', {expression, awaitPromise: true, returnByValue: true}, session))
            .result.result.value;
    await send('Page.enable', {}, session);
    const loaded = event('Page.loadEventFired');
    await send('Page.navigate', {url: 'file://' + path.resolve(page)}, session);
    await loaded;
    const ready = await run(`${NEXT_FRAME}.then(() => Math.round(performance.now()))`);
    const script = await run(`document.documentElement.getAttribute('data-listo-ms') || '-'`);
    const sort = await run(TIMED(`[...document.querySelectorAll('th')]
        .find((h) => h.textContent.startsWith('sobrecosto')).click()`));
    const filter = await run(TIMED(`const s = document.getElementById('filtro'); s.value = 'correcta';
        s.dispatchEvent(new Event('change'))`));
    const closed = new Promise((resolve) => browser.on('exit', resolve));
    browser.kill();
    await closed;
    fs.rmSync(profile, {recursive: true, force: true});
    return [ready, script, sort, filter];
  })();
}

function median(values) {
  const numbers = values.filter((v) => v !== '-').map(Number).sort((a, b) => a - b);
  return numbers.length ? numbers[Math.floor((numbers.length - 1) / 2)] : '-';
}

(async () => {
  const [runs, ...pages] = process.argv.slice(2);
  for (const page of pages) {
    const figures = [];
    for (let i = 0; i < Number(runs); i++) figures.push(await measure(page));
    const column = (k) => median(figures.map((f) => f[k]));
    console.log(`${path.basename(page)} ready ${column(0)} script ${column(1)} sort ${column(2)} ` +
                `filter ${column(3)} load ${os.loadavg()[0].toFixed(1)}`);
  }
})();
