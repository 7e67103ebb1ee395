// The page: the window's controls and panel, with the run in a worker. Every
// text the user types is read, corrected and refused by the core itself (the
// worker's module), never by JavaScript's numbers, so the page takes exactly the
// texts the window takes, with the window's messages.
'use strict';

// Keys must rest this long before a refused text is reported, and the steps
// wait as long while keys go into a field they read: the window's pause.
const kTypingPauseMs = 1000;
// The steps taken between two pictures: most of a frame at 60 frames a second.
const kStepBudgetMs = 14;
// The address's names for the controls, as trevolin-batch's options name them.
const kAddressNames = [
  ['agents', 'Edit_anzAg'], ['cell-size', 'Edit_size'], ['threshold', 'TrB_thresh'],
  ['wiggle', 'SB_wiggle'], ['mode', 'mode'], ['diffuse', 'E_diffuse'], ['noise', 'E_noise'],
  ['dscale', 'E_dScale'],
];
const kStepFields = ['E_diffuse', 'E_noise', 'E_dScale'];

const $ = (id) => document.getElementById(id);

// ---- the worker, one answer per question, in order ----
const worker = new Worker('worker.js');
const pending = new Map();
let nextQuestion = 1;
worker.onmessage = (event) => {
  const { id, thrown, ...answer } = event.data;
  const question = pending.get(id);
  pending.delete(id);
  if (thrown) question.reject(new Error(thrown));
  else question.resolve(answer);
};
function ask(kind, question = {}) {
  return new Promise((resolve, reject) => {
    const id = nextQuestion++;
    pending.set(id, { resolve, reject });
    worker.postMessage({ id, kind, ...question });
  });
}

// ---- the page's state ----
const page = {
  running: false,
  looping: false,
  fixedSeed: '',      // from the address: every setup takes it
  seed: '',           // the current world's
  mode: 'hill',
  size: null,         // the address's size option, kept for the link
  steps: null,        // the address's steps option: the run stops there
  lastStepKey: -Infinity,  // when a key last went into a field the steps read
  picture: null,
  drawPending: false,
};

// ---- messages: one at a time, never taking the keyboard ----
function report(message) {
  $('message-text').textContent = message + '.';
  $('message').hidden = false;
}
$('message-ok').addEventListener('click', () => { $('message').hidden = true; });

// A refused text is reported once the keys have rested, if it still stands.
function reportAfterPause(field, text, message) {
  setTimeout(() => {
    if (field.value === text && performance.now() - field.lastKey >= kTypingPauseMs - 1) report(message);
  }, kTypingPauseMs);
}

// ---- the picture ----
function draw() {
  page.drawPending = false;
  const picture = page.picture;
  if (!picture) return;
  const canvas = $('ZeichenPanel');
  if (canvas.width !== picture.width || canvas.height !== picture.height) {
    canvas.width = picture.width;
    canvas.height = picture.height;
    canvas.style.width = picture.width + 'px';
    canvas.style.height = picture.height + 'px';
  }
  const pixels = new ImageData(new Uint8ClampedArray(picture.rgba), picture.width, picture.height);
  canvas.getContext('2d').putImageData(pixels, 0, 0);
}

function show(answer) {
  const { state } = answer;
  if (answer.picture) {
    page.picture = answer.picture;
    if (!page.drawPending) {
      page.drawPending = true;
      requestAnimationFrame(draw);
    }
  }
  $('lbl_Steps').value = state.caption || 'lbl_Steps';
  const title = state.failedStep
    ? `Trevolin - a step failed at step ${state.failedStep}: ${state.failure}`
    : 'Trevolin';
  document.title = title;
  $('title').textContent = title;
  $('regime').textContent = state.regime;
  if (state.failedStep) {
    page.running = false;
    report(state.failure);
  }
}

// ---- the controls ----
function controls() {
  return {
    Edit_anzAg: $('Edit_anzAg').value,
    Edit_size: $('Edit_size').value,
    E_diffuse: $('E_diffuse').value,
    E_noise: $('E_noise').value,
    E_dScale: $('E_dScale').value,
    TrB_thresh: Number($('TrB_thresh').value),
    SB_wiggle: Number($('SB_wiggle').value),
    mode: page.mode,
  };
}

async function sendControls() {
  const answer = await ask('controls', { controls: controls() });
  $('Lbl_B').value = answer.threshCaption;
  $('Lbl_wiggle').value = answer.wiggleCaption;
  if (answer.error) report(answer.error);
}

function showControls(shown) {
  for (const id of ['Edit_anzAg', 'Edit_size', 'E_diffuse', 'E_noise', 'E_dScale', 'TrB_thresh', 'SB_wiggle']) {
    $(id).value = shown[id];
  }
  page.mode = shown.mode;
  $('rb_hill').checked = shown.mode === 'hill';
  $('rb_rulette').checked = shown.mode === 'roulette';
}

// What typing does to the cell size: the core corrects it (above 10 becomes
// 10, 0 or less becomes 1) or refuses it after the pause.
async function cellSizeTyped() {
  const field = $('Edit_size');
  const text = field.value;
  const answer = await ask('cellSize', { text });
  if (field.value !== text) return;
  if (answer.text) {
    field.value = answer.text;
    await cellSizeTyped();
    return;
  }
  if (answer.message) reportAfterPause(field, text, answer.message);
  await sendControls();
}

// An emptied decimal field holds 0, as the window's does.
async function decimalTyped(field) {
  const text = field.value;
  const answer = await ask('decimal', { text });
  if (answer.text && field.value === text) field.value = answer.text;
  await sendControls();
}

function watchTyping() {
  for (const id of ['Edit_anzAg', 'Edit_size', ...kStepFields]) {
    $(id).lastKey = -Infinity;
    $(id).addEventListener('input', (event) => {
      event.target.lastKey = performance.now();
      if (kStepFields.includes(id)) page.lastStepKey = event.target.lastKey;
    });
  }
  $('Edit_anzAg').addEventListener('input', sendControls);
  $('Edit_size').addEventListener('input', cellSizeTyped);
  for (const id of kStepFields) $(id).addEventListener('input', (event) => decimalTyped(event.target));
  for (const id of ['TrB_thresh', 'SB_wiggle']) $(id).addEventListener('input', sendControls);
  $('rb_hill').addEventListener('change', () => {
    page.mode = 'hill';
    sendControls();
  });
}

// ---- the run ----
function holdsSteps() {
  return performance.now() - page.lastStepKey < kTypingPauseMs;
}

function randomSeed() {
  const words = crypto.getRandomValues(new Uint32Array(2));
  return ((BigInt(words[0]) << 32n) | BigInt(words[1])).toString();
}

// The address that makes this run again: every control and the seed.
function linkAddress() {
  const query = new URLSearchParams();
  const shown = controls();
  for (const [name, control] of kAddressNames) query.set(name, String(shown[control]));
  if (page.size) query.set('size', page.size);
  if (page.steps) query.set('steps', page.steps);
  query.set('seed', page.seed);
  return `${location.pathname}?${query}`;
}

async function setup() {
  const seed = page.fixedSeed || randomSeed();
  await sendControls();
  const answer = await ask('setup', { seed });
  if (answer.error) {
    report(answer.error);
    return;
  }
  page.seed = seed;
  $('seed').textContent = `seed: ${seed}`;
  const link = linkAddress();
  $('link').href = link;
  history.replaceState(null, '', link);
  $('visits').hidden = true;
  show(answer);
}

// Steps per second since the run last started, as trevolin-batch reports its own.
function showSpeed(since, step) {
  const seconds = (performance.now() - since.time) / 1000;
  if (seconds > 0) $('speed').textContent = `steps per second: ${((step - since.step) / seconds).toFixed(1)}`;
}

async function runLoop() {
  if (page.looping) return;
  page.looping = true;
  let since = null;
  while (page.running) {
    if (holdsSteps()) {
      await new Promise((resume) => setTimeout(resume, kTypingPauseMs - (performance.now() - page.lastStepKey)));
      continue;
    }
    since ??= { time: performance.now(), step: Number($('lbl_Steps').value) || 0 };
    const answer = await ask('run', { budgetMs: kStepBudgetMs });
    show(answer);
    if (page.steps && answer.state.step === Number(page.steps)) page.running = false;
    showSpeed(since, answer.state.step);
  }
  page.looping = false;
}

function startOrStop() {
  page.running = !page.running;
  runLoop();
}

async function oneStep() {
  show(await ask('step'));
}

// ---- beyond the window ----
function download(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

async function savePicture() {
  const { bytes } = await ask('png');
  download(new Blob([bytes], { type: 'image/png' }), `trevolin-step-${$('lbl_Steps').value}.png`);
}

async function saveCsv() {
  const { text } = await ask('csv');
  download(new Blob([text], { type: 'text/csv' }), `trevolin-step-${$('lbl_Steps').value}.csv`);
}

async function showVisits() {
  const { bytes } = await ask('visits');
  const img = $('visits-picture');
  if (img.src) URL.revokeObjectURL(img.src);
  img.src = URL.createObjectURL(new Blob([bytes], { type: 'image/png' }));
  $('visits').hidden = false;
}

// ---- opening the page: the address's run, set up and running, as the window starts ----
async function open() {
  const query = new URLSearchParams(location.search);
  const args = [...query].map(([name, value]) => `--${name}=${value}`);
  page.size = query.get('size');
  page.steps = query.get('steps');
  const answer = await ask('configure', { args, stopAtLastStep: query.has('steps') });
  if (answer.error) {
    report(answer.error);
    page.size = page.steps = null;
  }
  page.fixedSeed = answer.fixedSeed;
  showControls(answer.controls);
  watchTyping();
  $('B_setup').addEventListener('click', setup);
  $('B_stop').addEventListener('click', startOrStop);
  $('B_oneStep').addEventListener('click', oneStep);
  $('save-picture').addEventListener('click', savePicture);
  $('save-csv').addEventListener('click', saveCsv);
  $('show-visits').addEventListener('click', showVisits);
  await setup();
  document.body.dataset.ready = 'true';
  startOrStop();
}

open();
