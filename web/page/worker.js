// The page's worker: it owns the run, so that stepping never freezes the page.
// Each message asks one thing and gets one answer with the same id, in order.
importScripts('trevolin.js');

let trevolin = null;
let session = null;
let lastStep = 0;  // the address's --steps: running stops there; 0 when none

// What the page shows of the run besides the picture.
function state() {
  return {
    step: session.stepCount(),
    caption: session.stepsCaption(),
    failedStep: session.failedStep(),
    failure: session.failureMessage(),
    regime: session.regimeLine(),
  };
}

// The picture as the canvas takes it, in a buffer of its own to hand over.
function picture() {
  if (!session.exists()) return null;
  const width = session.width();
  const height = session.height();
  return { width, height, rgba: session.pictureRgba().slice().buffer };
}

// A copy of the bytes the module lent.
function bytes(view) {
  return view.slice().buffer;
}

const handlers = {
  configure({ args, stopAtLastStep }) {
    const list = new trevolin.StringList();
    for (const arg of args) list.push_back(arg);
    const error = session.configure(list);
    list.delete();
    // A bad address leaves the defaults, as a window opens with them. A new,
    // empty list: embind's vectors have no pop_back to empty the old one.
    if (error) {
      const none = new trevolin.StringList();
      session.configure(none);
      none.delete();
    }
    const controls = session.controls();
    lastStep = stopAtLastStep && !error ? session.lastStep() : 0;
    return { error, controls, fixedSeed: session.fixedSeed() };
  },
  controls({ controls }) {
    return {
      error: session.setControls(controls),
      threshCaption: trevolin.gradCaption(controls.TrB_thresh),
      wiggleCaption: trevolin.gradCaption(controls.SB_wiggle),
    };
  },
  cellSize({ text }) {
    return trevolin.cellSizeCorrection(text);
  },
  decimal({ text }) {
    return { text: trevolin.decimalCorrection(text) };
  },
  setup({ seed }) {
    return { error: session.setup(seed), state: state(), picture: picture() };
  },
  // Steps until the budget is spent, a step fails or the run reaches its last
  // step; the last of them is painted.
  run({ budgetMs }) {
    const steps = session.stepFor(budgetMs, lastStep);
    return { steps, state: state(), picture: picture() };
  },
  step() {
    session.stepFor(0, 0);
    return { state: state(), picture: picture() };
  },
  csv() {
    return { text: session.csv() };
  },
  png() {
    return { bytes: bytes(session.png()) };
  },
  visits() {
    return { bytes: bytes(session.visitsPng()) };
  },
};

const ready = createTrevolin().then((module) => {
  trevolin = module;
  session = new trevolin.PageSession();
});

onmessage = async (event) => {
  await ready;
  const { id, kind, ...question } = event.data;
  try {
    const answer = handlers[kind](question);
    const transfer = [answer.picture?.rgba, answer.bytes].filter(Boolean);
    postMessage({ id, ...answer }, transfer);
  } catch (error) {
    postMessage({ id, thrown: String(error) });
  }
};
