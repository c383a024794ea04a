'use strict';
// The saver's frames, off the page's own thread: the WebAssembly module builds each frame into its
// memory as RGBA pixels and this worker puts them on the canvas the page handed over, paced by
// the display's frames. A canvas drawn from here reaches the screen without a round through the
// page's layout and painting, which is the cheapest way the browser has to show a changing
// picture. The page sends the address and the controls' changes, and hears back what was drawn.

const FrameSize = 480;
const ReadoutPeriod = @PELLINSCR_ReadoutPeriodMs@;  // ms between readouts (common/saver_settings.h)

let exports = null;
let start = null;  // what the address sets, as readAddress gives it
let frameContext = null, readoutContext = null;
// What the controls set, and what has been drawn.
const settings = { points: 0, rate: 0, readout: false };
const drawn = {
  framesDrawn: 0,   // pictures put on the canvas
  framesBuilt: 0,   // frames built since the start
  nextFrameNumber: 0,
  builtTicks: 0,    // the tick count the last frame was built at
  displayRate: 0,   // the display's frames a second, as counted (0 until a second has passed)
};

// The start the address sets, read by the module (which names each bad value, cut short and
// escaped, in `notes`): points, frame, ticks (null when not given), rate, and the flags still,
// preview, readout (fps) and scalar.
function readAddress(e, search, notes) {
  const text = new TextEncoder().encode(search);
  // One too long for the module's room is not written; the module says so.
  if (text.length <= e.AddressTextSize()) {
    new Uint8Array(e.memory.buffer, e.AddressText(), text.length).set(text);
  }
  const problems = new TextDecoder().decode(
    new Uint8Array(e.memory.buffer, e.AddressProblems(), e.ReadAddress(text.length)));
  notes.push(...problems.split('\n').filter((problem) => problem !== ''));
  const [points, frame, ticks, ticksGiven, rate, still, preview, fps, scalar] =
    new Uint32Array(e.memory.buffer, e.AddressSettings(), 9);
  return { points, frame, ticks: ticksGiven ? ticks : null, rate, still: still === 1,
           preview: preview === 1, readout: fps === 1, scalar: scalar === 1 };
}

// Whether the browser runs WebAssembly's 128-bit SIMD: a module of one function that makes a
// vector validates only where it does.
function hasSimd() {
  return WebAssembly.validate(new Uint8Array([
    0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,  // header
    0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7b,  // type: () -> v128
    0x03, 0x02, 0x01, 0x00,  // one function of that type
    0x0a, 0x08, 0x01, 0x06, 0x00, 0x41, 0x00, 0xfd, 0x11, 0x0b,  // i32.const 0, i32x4.splat
  ]));
}

async function loadModule(name) {
  const response = await fetch(name);
  if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`);
  const { instance } = await WebAssembly.instantiate(await response.arrayBuffer(), {});
  instance.exports._initialize();
  return instance.exports;
}

function now() {
  return Math.floor(performance.now());
}

// The page's clock: the worker's own starts later, so times are counted from the page's start.
let timeOrigin = 0;
function pageTime() {
  return now() + timeOrigin;
}

let startTime = 0;
// The tick count of a frame built at `time`: the given one for the first frame, and on from it as
// real time passes.
function ticksAt(time) {
  return ((start.ticks ?? startTime) + (time - startTime)) >>> 0;
}

// Tells the page what has been drawn, after each picture.
function report() {
  postMessage({ kind: 'drawn', drawn });
}

// Seeds the points and puts the schedule at the frame due next.
function startFrames() {
  exports.StartFrames(settings.points, drawn.nextFrameNumber >>> 0, start.preview ? 1 : 0);
}

function buildFrame(ticks) {
  exports.BuildFrameAt(ticks);
  drawn.builtTicks = ticks;
  drawn.framesBuilt++;
  drawn.nextFrameNumber = (drawn.nextFrameNumber + 1) >>> 0;
}

// An RGBA picture of the module's, width x height pixels at `at`, for a canvas.
function imageAt(at, width, height) {
  const pixels = new Uint8ClampedArray(exports.memory.buffer, at, width * height * 4);
  return new ImageData(pixels, width, height);
}

// The frame's picture, made once: the module's memory is fixed, so the view stays valid.
let picture = null;

// The whole picture is put each time: putting only the parts that changed cost the browser no
// less, in all its processes.
function drawPicture() {
  const at = exports.Picture();
  picture ??= imageAt(at, FrameSize, FrameSize);
  frameContext.putImageData(picture, 0, 0);
  drawn.framesDrawn++;
}

function drawReadout() {
  readoutContext.putImageData(imageAt(exports.ReadoutPicture(), readoutContext.canvas.width,
                                      readoutContext.canvas.height), 0, 0);
}

// The still frame, built again: the first frame of the start, with the points of now.
function buildStill() {
  drawn.nextFrameNumber = start.frame;
  startFrames();
  buildFrame(start.ticks ?? startTime);
}

// The display's rate, counted from the animation frames over each second; a gap of more than a
// quarter of a second (a hidden tab asks for none) starts the count again.
const displayCount = { since: 0, last: -Infinity, frames: 0 };
function countDisplayFrame(stamp) {
  if (stamp - displayCount.last > 250) Object.assign(displayCount, { since: stamp, frames: 0 });
  displayCount.last = stamp;
  if (stamp - displayCount.since >= 1000) {
    drawn.displayRate = Math.round(displayCount.frames * 1000 / (stamp - displayCount.since));
    Object.assign(displayCount, { since: stamp, frames: 0 });
  }
  displayCount.frames++;
}

let nextFrame = 0, nextReadout = 0;

// Whether the page is out of sight, a tab in the background say. A worker's animation frames go on
// then, so it asks for none, and builds nothing, until the page is seen again.
let hidden = false;

function step(stamp) {
  if (hidden) return;
  countDisplayFrame(stamp);
  const t = pageTime();
  let shown = false;
  if (!start.still && t >= nextFrame) {
    const interval = 1000 / settings.rate;
    // Due times move on by whole intervals, so that the rate holds between the display's
    // frames; after a pause (a hidden page asks for no frames) they start again from now.
    nextFrame = t - nextFrame > interval ? t + interval : nextFrame + interval;
    buildFrame(ticksAt(t));
    drawPicture();
    shown = true;
  }
  if (settings.readout && t >= nextReadout) {
    exports.UpdateReadout(t >>> 0);
    nextReadout = t + ReadoutPeriod;
    drawReadout();
    shown = true;
  }
  if (shown) report();
  askForStep();
}

// Asks for the display frame in which the next frame or readout is due, by a timer that ends at
// that time: asking for every display frame would cost the browser its whole frame pipeline 60
// times a second even when nothing is drawn. A still frame without a readout asks for none.
let stepAsked = false;
function askForStep() {
  if (hidden || start === null) return;
  const due = Math.min(start.still ? Infinity : nextFrame,
                       settings.readout ? nextReadout : Infinity);
  if (due === Infinity || stepAsked) return;
  stepAsked = true;
  setTimeout(() => requestAnimationFrame((stamp) => {
    stepAsked = false;
    step(stamp);
  }), Math.max(0, due - pageTime()));
}

// What the page tells: first the start, then what its controls change, and when it is hidden or
// seen again (which may come before the start is done).
const messages = {
  start: run,
  points(points) {
    settings.points = points;
    if (start.still) {
      buildStill();
    } else {
      startFrames();
    }
    drawPicture();
    report();
  },
  rate(rate) {
    settings.rate = rate;
  },
  hidden(isHidden) {
    hidden = isHidden;
    askForStep();
  },
  readout(on) {
    settings.readout = on;
    if (on) {
      exports.StartReadout(pageTime() >>> 0);
      nextReadout = pageTime() + ReadoutPeriod;
    }
    askForStep();
  },
};

// The start: the page's address, its clock, and the two canvases handed over.
async function run({ search, pageNow, pageHidden, frame, readout }) {
  timeOrigin = pageNow - now();
  hidden = pageHidden;
  startTime = pageTime();
  const simd = hasSimd();
  const notes = [];
  try {
    exports = await loadModule(simd ? 'pellinscr-simd.wasm' : 'pellinscr.wasm');
    start = readAddress(exports, search, notes);
    // Asked for the module without vector kernels, the worker takes it in place of the one that
    // read the address.
    if (simd && start.scalar) exports = await loadModule('pellinscr.wasm');
  } catch (error) {
    postMessage({ kind: 'failed', message: error.message });
    return;
  }
  Object.assign(settings, { points: start.points, rate: start.rate, readout: start.readout });
  drawn.nextFrameNumber = start.frame;
  readout.width = exports.ReadoutPictureWidth();
  readout.height = exports.ReadoutPictureHeight();
  frameContext = frame.getContext('2d', { alpha: false });
  readoutContext = readout.getContext('2d', { alpha: false });
  postMessage({ kind: 'started', notes, still: start.still, settings, drawn,
                kernels: simd && !start.scalar ? 'simd' : 'scalar',
                readoutSize: [readout.width, readout.height] });
  const t = pageTime();
  exports.StartReadout(t >>> 0);
  nextReadout = t + ReadoutPeriod;
  if (start.still) {
    buildStill();
  } else {
    startFrames();
    buildFrame(ticksAt(t));
    nextFrame = t + 1000 / settings.rate;
  }
  drawPicture();
  drawReadout();
  report();
  askForStep();
}

onmessage = (event) => messages[event.data.kind](event.data.value);
