// How often the lanes of the browser's module hand a cell to the soft Extended:
// node fallbacks.mjs DIR STEPS [trevolin-batch options...] runs a world of the
// page's for STEPS steps (seed 7) and prints each kernel's fallbacks per step.
import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';
import process from 'node:process';

const [dir, stepsText, ...options] = process.argv.slice(2);
const createTrevolin = createRequire(import.meta.url)(path.resolve(dir, 'trevolin.js'));
const trevolin = await createTrevolin({ wasmBinary: fs.readFileSync(path.resolve(dir, 'trevolin.wasm')) });
const session = new trevolin.PageSession();
const args = new trevolin.StringList();
for (const option of options) args.push_back(option);
const refused = session.configure(args) || session.setup('7');
if (refused) throw new Error(refused);
const steps = Number(stepsText);
const before = trevolin.laneFallbacks();
// Unpainted but for the last, as trevolin-batch steps.
session.stepFor(Infinity, steps);
const after = trevolin.laneFallbacks();
const perStep = (kernel) => ((after[kernel] - before[kernel]) / session.stepCount()).toFixed(2);
console.log(`${options.join(' ') || 'defaults'}: ${session.stepCount()} steps; fallbacks per step: ` +
  `deposit ${perStep('deposit')}, diffuse ${perStep('diffuse')}, levels ${perStep('levels')}`);
