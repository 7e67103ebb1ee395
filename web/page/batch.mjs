// trevolin-batch in Node, on the page's own WebAssembly: `node batch.mjs
// --steps 200 --csv run.csv --png run.png` takes the batch tool's options and
// writes the same files. Its exit status is the tool's.
import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';
import process from 'node:process';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const createTrevolin = createRequire(import.meta.url)(path.join(here, 'trevolin.js'));

// The real file system under the module's own, so that the tool's paths mean
// what they mean to the shell: every top-level folder but the module's
// devices is mounted where it is, and the working folder is the shell's.
function mountRealFolders(FS) {
  const own = new Set(['dev', 'proc', 'sys']);
  for (const name of fs.readdirSync('/')) {
    if (own.has(name) || !fs.statSync(path.join('/', name), { throwIfNoEntry: false })?.isDirectory()) {
      continue;
    }
    const where = '/' + name;
    if (!FS.analyzePath(where).exists) FS.mkdir(where);
    FS.mount(FS.filesystems.NODEFS, { root: where }, where);
  }
  FS.chdir(process.cwd());
}

const trevolin = await createTrevolin({
  // Handed over, so that the module never fetches it: Node.js 20's fetch takes
  // no file paths.
  wasmBinary: fs.readFileSync(path.join(here, 'trevolin.wasm')),
  print: (text) => process.stdout.write(text + '\n'),
  printErr: (text) => process.stderr.write(text + '\n'),
});
mountRealFolders(trevolin.FS);
const args = new trevolin.StringList();
for (const arg of process.argv.slice(2)) args.push_back(arg);
const status = trevolin.batchMain(args);
args.delete();
process.exitCode = status;
