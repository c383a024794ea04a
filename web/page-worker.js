'use strict';
// The saver's frames, off the page's own thread: the WebAssembly module builds each frame into its
// memory as RGBA pixels and this worker puts them on the canvas the page handed over, paced by
// the display's frames. A canvas drawn from here reaches the screen without a round through the
// page's layout and painting, which is the cheapest way the browser has to show a changing
// picture. The page sends the address and the controls' changes, and hears back what was drawn.

const FrameSize = 480;
// What the module's pace says is due.
const FrameDue = 1, ReadoutDue = 2;

// The worker's run, made when the page's start comes, with the page's clock then, whether the
// page is hidden and its screen: all that the worker changes as it goes, handed to each function
// that reads it.
function newRun(pageNow, pageHidden, screen) {
  const timeOrigin = pageNow - now();
  return {
    exports: null,  // the module's, once loaded
    start: null,  // what the address sets, as readAddress gives it
    frameContext: null, readoutContext: null,  // the two canvases', once the module is loaded
    timeOrigin,   // the page's clock less the worker's
    startTime: now() + timeOrigin,  // when the start came, on the page's clock
    // What the controls set (zoomWanted 0 for the display's own scale), and what has been drawn.
    settings: { points: 0, rate: 0, readout: false, zoomWanted: 0 },
    // The display's scale and the window's size in device pixels, as the page last told them,
    // and the zoom they and the one wanted give: canvas pixels a side of each frame pixel.
    screen,
    zoom: 1,
    drawn: {
      framesDrawn: 0,   // pictures put on the canvas
      framesBuilt: 0,   // frames built since the start
      nextFrameNumber: 0,
      builtTicks: 0,    // the tick count the last frame was built at
      displayRate: 0,   // the display's frames a second, as counted (0 until a second has passed)
    },
    // The frame's picture, made once: the module's memory is fixed, so the view stays valid.
    picture: null,
    // The display's frames counted since `since`, the last of them at `last`.
    displayCount: { since: 0, last: -Infinity, frames: 0 },
    paced: false,  // the module's pace, which says when frames and readouts are due, is started
    // Whether the page is out of sight, a tab in the background say. A worker's animation frames
    // go on then, so it asks for none, and builds nothing, until the page is seen again.
    hidden: pageHidden,
    stepAsked: false,  // whether a display frame has been asked for and has not come yet
  };
}

// The start the address sets, read by the module (which names each bad value, cut short and
// escaped, in `notes`): points, frame, ticks (null when not given), rate, zoom (0 for auto), and
// the flags still, preview, readout (fps) and scalar.
function readAddress(e, search, notes) {
  const text = new TextEncoder().encode(search);
  // One too long for the module's room is not written; the module says so.
  if (text.length <= e.AddressTextSize()) {
    new Uint8Array(e.memory.buffer, e.AddressText(), text.length).set(text);
  }
  const problems = new TextDecoder().decode(
    new Uint8Array(e.memory.buffer, e.AddressProblems(), e.ReadAddress(text.length)));
  notes.push(...problems.split('\n').filter((problem) => problem !== ''));
  const [points, frame, ticks, ticksGiven, rate, zoom, still, preview, fps, scalar] =
    new Uint32Array(e.memory.buffer, e.AddressSettings(), 10);
  return { points, frame, ticks: ticksGiven ? ticks : null, rate, zoom, still: still === 1,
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
function pageTime(run) {
  return now() + run.timeOrigin;
}

// Tells the page what has been drawn, after each picture.
function report(run) {
  postMessage({ kind: 'drawn', drawn: run.drawn });
}

// Seeds the points and puts the schedule at the frame due next.
function startFrames(run) {
  run.exports.StartFrames(run.settings.points, run.drawn.nextFrameNumber >>> 0,
                          run.start.preview ? 1 : 0);
}

function buildFrame(run, ticks) {
  run.exports.BuildFrameAt(ticks);
  run.drawn.builtTicks = ticks;
  run.drawn.framesBuilt++;
  run.drawn.nextFrameNumber = (run.drawn.nextFrameNumber + 1) >>> 0;
}

// An RGBA picture of the module's, width x height pixels at `at`, for a canvas.
function imageAt(exports, at, width, height) {
  const pixels = new Uint8ClampedArray(exports.memory.buffer, at, width * height * 4);
  return new ImageData(pixels, width, height);
}

// At zoom 1 the whole picture is put each time: putting only the parts that changed cost the
// browser no less, in all its processes. Enlarged, the frame is put where it changed, piece by
// piece, so that a larger zoom costs no more than the frame's changes enlarged.
function drawPicture(run) {
  const e = run.exports;
  if (run.zoom === 1) {
    const at = e.Picture();
    run.picture ??= imageAt(e, at, FrameSize, FrameSize);
    run.frameContext.putImageData(run.picture, 0, 0);
  } else {
    const count = e.ChangedPieces();
    const places = new Int32Array(e.memory.buffer, e.PiecePlaces(), 4 * count);
    for (let k = 0; k < count; k++) {
      const [x, y, width, height] = places.subarray(4 * k, 4 * k + 4);
      run.frameContext.putImageData(imageAt(e, e.Piece(k), width, height), x, y);
    }
  }
  run.drawn.framesDrawn++;
}

// Takes the zoom the screen and the one wanted give: the display's scale rounded down when none
// is wanted, or the largest below it at which the enlarged frame fits the window. Returns whether
// it changed.
function setZoom(run) {
  const { ratio, width, height } = run.screen;
  const wanted = run.settings.zoomWanted || Math.max(1, Math.floor(ratio));
  const before = run.zoom;
  run.zoom = run.exports.SetZoom(wanted, width, height);
  return run.zoom !== before;
}

// The canvases made the size of the frame and the readout at the zoom, which clears them.
function sizeCanvases(run) {
  const frame = run.frameContext.canvas, readout = run.readoutContext.canvas;
  frame.width = frame.height = FrameSize * run.zoom;
  readout.width = run.exports.ReadoutPictureWidth();
  readout.height = run.exports.ReadoutPictureHeight();
}

// Tells the page the zoom and the canvases' sizes, for it to show them at one canvas pixel to a
// device pixel.
function reportZoom(run) {
  const readout = run.readoutContext.canvas;
  postMessage({ kind: 'zoomed', zoom: run.zoom, readoutSize: [readout.width, readout.height] });
}

// A new zoom, from the page's screen or its control: the frame and readout shown at it at once.
function takeZoom(run) {
  if (!setZoom(run)) return;
  sizeCanvases(run);
  drawPicture(run);
  drawReadout(run);
  reportZoom(run);
}

function drawReadout(run) {
  const canvas = run.readoutContext.canvas;
  run.readoutContext.putImageData(
    imageAt(run.exports, run.exports.ReadoutPicture(), canvas.width, canvas.height), 0, 0);
}

// The still frame, built again: the first frame of the start, with the points of now.
function buildStill(run) {
  run.drawn.nextFrameNumber = run.start.frame;
  startFrames(run);
  buildFrame(run, run.start.ticks ?? run.startTime);
}

// The display's rate, counted from the animation frames over each second; a gap of more than a
// quarter of a second (a hidden tab asks for none) starts the count again.
function countDisplayFrame(run, stamp) {
  const count = run.displayCount;
  if (stamp - count.last > 250) Object.assign(count, { since: stamp, frames: 0 });
  count.last = stamp;
  if (stamp - count.since >= 1000) {
    run.drawn.displayRate = Math.round(count.frames * 1000 / (stamp - count.since));
    Object.assign(count, { since: stamp, frames: 0 });
  }
  count.frames++;
}

function step(run, stamp) {
  if (run.hidden) return;
  countDisplayFrame(run, stamp);
  const t = pageTime(run);
  const due = run.exports.TakePace(t >>> 0);
  if (due & FrameDue) {
    buildFrame(run, run.exports.PaceTicks());
    drawPicture(run);
  }
  if (due & ReadoutDue) {
    run.exports.UpdateReadout(t >>> 0);
    drawReadout(run);
  }
  if (due !== 0) report(run);
  askForStep(run);
}

// Asks for the display frame in which the next frame or readout is due, by a timer that ends at
// that time: asking for every display frame would cost the browser its whole frame pipeline 60
// times a second even when nothing is drawn. A still frame without a readout asks for none.
function askForStep(run) {
  if (run.hidden || !run.paced || run.stepAsked) return;
  const wait = run.exports.PaceWait(pageTime(run) >>> 0);
  if (wait < 0) return;
  run.stepAsked = true;
  setTimeout(() => requestAnimationFrame((stamp) => {
    run.stepAsked = false;
    step(run, stamp);
  }), wait);
}

// What the page tells after the start: what its controls change, and when it is hidden or seen
// again (which may come before the start is done).
const messages = {
  points(run, points) {
    run.settings.points = points;
    if (run.start.still) {
      buildStill(run);
    } else {
      startFrames(run);
    }
    drawPicture(run);
    report(run);
  },
  rate(run, rate) {
    run.settings.rate = rate;
    run.exports.SetPaceRate(rate);
  },
  zoom(run, wanted) {
    run.settings.zoomWanted = wanted;
    takeZoom(run);
  },
  // The display's scale or the window's size changed (which may come before the start is done).
  screen(run, screen) {
    run.screen = screen;
    if (run.paced) takeZoom(run);
  },
  hidden(run, isHidden) {
    run.hidden = isHidden;
    askForStep(run);
  },
  readout(run, on) {
    run.settings.readout = on;
    const t = pageTime(run) >>> 0;
    if (on) run.exports.StartReadout(t);
    run.exports.SetPaceReadout(on ? 1 : 0, t);
    askForStep(run);
  },
};

// The start, given the page's address and the two canvases handed over: the module loaded, the
// address read, and the first frame drawn.
async function startRun(run, { search, frame, readout }) {
  const simd = hasSimd();
  const notes = [];
  try {
    run.exports = await loadModule(simd ? 'pellinscr-simd.wasm' : 'pellinscr.wasm');
    run.start = readAddress(run.exports, search, notes);
    // Asked for the module without vector kernels, the worker takes it in place of the one that
    // read the address.
    if (simd && run.start.scalar) run.exports = await loadModule('pellinscr.wasm');
  } catch (error) {
    postMessage({ kind: 'failed', message: error.message });
    return;
  }
  const { start, settings, drawn } = run;
  Object.assign(settings, { points: start.points, rate: start.rate, readout: start.readout,
                            zoomWanted: start.zoom });
  drawn.nextFrameNumber = start.frame;
  run.frameContext = frame.getContext('2d', { alpha: false });
  run.readoutContext = readout.getContext('2d', { alpha: false });
  setZoom(run);
  sizeCanvases(run);
  postMessage({ kind: 'started', notes, still: start.still, settings, drawn,
                kernels: simd && !start.scalar ? 'simd' : 'scalar' });
  reportZoom(run);
  const t = pageTime(run) >>> 0;
  run.exports.StartReadout(t);
  run.exports.StartPace(settings.rate, start.still ? 1 : 0, settings.readout ? 1 : 0,
                        start.ticks !== null ? 1 : 0, start.ticks ?? 0, run.startTime >>> 0, t);
  run.paced = true;
  // The first frame is due at once.
  run.exports.TakePace(t);
  if (start.still) {
    buildStill(run);
  } else {
    startFrames(run);
    buildFrame(run, run.exports.PaceTicks());
  }
  drawPicture(run);
  drawReadout(run);
  report(run);
  askForStep(run);
}

// The page's first message is the start, which makes the run. A worker's message handler is given
// no data of ours, so the run is held by the one that takes every later message.
onmessage = (first) => {
  const { pageNow, pageHidden, screen } = first.data.value;
  const run = newRun(pageNow, pageHidden, screen);
  onmessage = (event) => messages[event.data.kind](run, event.data.value);
  startRun(run, first.data.value);
};
