// Runs the browser build's busline headless in Node.js, with the command line after the folder:
//   node --no-experimental-fetch web/node_run.cjs build/web --headless --autopilot --level 1
// busline.js is run as the page runs it, a script whose `Module` is the global one set here (the page's
// busline-page.js starts main itself, and so does this, once the packed data is in).
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');
const [dir, ...args] = process.argv.slice(2);
const file = path.resolve(dir, 'busline.js');
Object.assign(globalThis, { require, __filename: file, __dirname: path.dirname(file) });
globalThis.Module = {
  locateFile: (name) => path.resolve(dir, name),
  onRuntimeInitialized() {
    let code = 0;
    try {
      code = globalThis.Module.callMain(['--assets', '/assets', ...args]);
    } catch (e) {
      code = e && typeof e.status === 'number' ? e.status : 1;
      if (code === 1) console.error(e);
    }
    process.exit(code === undefined ? 0 : code);
  },
};
vm.runInThisContext(fs.readFileSync(file, 'utf8'), { filename: file });
