// Headless Chromium driven over its debugging pipe (file descriptors 3 and
// 4, messages ended by NUL), so that no library is needed.
'use strict';
const {spawn} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

// Resolves after the next frame, once the main thread is free again.
const NEXT_FRAME = 'new Promise(r => requestAnimationFrame(() => setTimeout(r, 0)))';

// Starts a fresh browser and resolves to {open, close}: open(file, scripts)
// opens file in a new tab, with the page's scripts off when scripts is
// false, and resolves once its load event has fired to run, which evaluates
// an expression in the page (awaiting a promise) and resolves to its value;
// close ends the browser and removes its profile.
async function openBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'chromium-'));
  const browser = spawn('chromium', ['--headless', '--no-sandbox', '--disable-gpu', '--remote-debugging-pipe',
                                     '--user-data-dir=' + profile, '--window-size=1280,1800', 'about:blank'],
                        {stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe']});
  let next = 0, pending = '';
  const replies = {}, listeners = [];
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
  const open = async (file, scripts) => {
    const target = await send('Target.createTarget', {url: 'about:blank'});
    const session =
        (await send('Target.attachToTarget', {targetId: target.result.targetId, flatten: true})).result.sessionId;
    await send('Page.enable', {}, session);
    if (!scripts) await send('Emulation.setScriptExecutionDisabled', {value: true}, session);
    const loaded = new Promise(
        (resolve) => listeners.push((m) => m.sessionId === session && m.method === 'Page.loadEventFired' && resolve()));
    await send('Page.navigate', {url: 'file://' + path.resolve(file)}, session);
    await loaded;
    return async (expression) => {
      const reply = await send('Runtime.evaluate', {expression, awaitPromise: true, returnByValue: true}, session);
      if (reply.result.exceptionDetails) throw new Error(reply.result.exceptionDetails.exception.description);
      return reply.result.result.value;
    };
  };
  // The browser's helpers may still write to the profile as it closes.
  const close = () => {
    const closed = new Promise((resolve) => browser.on('exit', resolve));
    send('Browser.close', {});
    return closed.then(() => fs.rmSync(profile, {recursive: true, force: true, maxRetries: 10, retryDelay: 100}));
  };
  return {open, close};
}

module.exports = {NEXT_FRAME, openBrowser};

// Run as a program: opens each PAGE in one browser (its scripts "on" or
// "off") and prints, as a line of JSON, the value of its EXPRESSION evaluated
// after the load (and, with scripts on, after the first frame that follows
// it: frames wait for scripts).
//   node chromium.js PAGE on|off EXPRESSION [PAGE on|off EXPRESSION]...
if (require.main === module) {
  const args = process.argv.slice(2);
  openBrowser().then(async (browser) => {
    try {
      for (let i = 0; i + 2 < args.length; i += 3) {
        const [file, scripts, expression] = args.slice(i, i + 3);
        const run = await browser.open(file, scripts === 'on');
        const after = scripts === 'on' ? `${NEXT_FRAME}.then(() => (${expression}))` : expression;
        console.log(JSON.stringify(await run(after)));
      }
    } finally {
      await browser.close();
    }
  }).catch((error) => {
    console.error(error.message);
    process.exit(1);
  });
}
