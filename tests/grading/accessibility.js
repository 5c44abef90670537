// Runs axe-core (installed by tools/install-deps test from package-lock.json
// beside this file) in each PAGE, opened in headless Chromium with its
// script, after the given EXPRESSION (a click, say), and prints one line of
// JSON per page: its findings of serious or critical impact, each with its
// rule, impact and the first nodes it names. Exits 1 if any page has one.
//   node accessibility.js PAGE EXPRESSION [PAGE EXPRESSION]...
'use strict';
const fs = require('fs');
const {NEXT_FRAME, openBrowser} = require('./chromium.js');

const AXE = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
const SERIOUS = ['serious', 'critical'];

const args = process.argv.slice(2);
openBrowser().then(async (browser) => {
  let found = 0;
  try {
    for (let i = 0; i + 1 < args.length; i += 2) {
      const run = await browser.open(args[i], true);
      await run(`${NEXT_FRAME}.then(() => (${args[i + 1]}))`);
      await run(AXE + '\n;0');
      const violations = await run('axe.run(document).then((r) => r.violations.map((v) => ({id: v.id, ' +
                                   'impact: v.impact, nodes: v.nodes.slice(0, 3).map((n) => n.target.join(" "))})))');
      const serious = violations.filter((v) => SERIOUS.includes(v.impact));
      found += serious.length;
      console.log(JSON.stringify({page: args[i], serious, others: violations.filter((v) => !SERIOUS.includes(v.impact))}));
    }
  } finally {
    await browser.close();
  }
  process.exit(found ? 1 : 0);
}).catch((error) => {
  console.error(error.message);
  process.exit(1);
});
