'use strict';
// The saver in the page: the renderer is the WebAssembly module beside it, which builds each frame
// into its memory as RGBA pixels; the page puts them on the canvas, paced by the display's frames.
// The address may set the start: ?points=N&frame=F&ticks=T&still&preview&fps&rate=R (&scalar
// loads the module without vector kernels). With `still`, frame F built at tick count T stays up.
// The page runs nothing but its own files (its policy says so): this script, its style, the module.

const FrameSize = 480;
const ReadoutPeriod = 500;  // milliseconds between readouts
const ReadoutPlace = 10;  // pixels from the left and the top, of the frame or of the full screen
const notes = [];

// The start the address sets, read by the module (which names each bad value, cut short and
// escaped, in `notes`): points, frame, ticks (null when not given), rate, and the flags still,
// preview, readout (fps) and scalar.
let start = null;

function readAddress(e) {
  const text = new TextEncoder().encode(location.search);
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

const canvas = document.getElementById('frame');
const context = canvas.getContext('2d', { alpha: false });
const readoutView = document.getElementById('readout-view');
const stage = document.getElementById('stage');
const pointsInput = document.getElementById('points');
const rateInput = document.getElementById('rate');
const readoutInput = document.getElementById('readout');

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

// Keeps the canvases' pixels those of the screen at any zoom or scale of the display.
function fitCanvas() {
  const side = `${FrameSize / devicePixelRatio}px`;
  canvas.style.width = side;
  canvas.style.height = side;
  readoutView.style.width = `${readoutView.width / devicePixelRatio}px`;
  readoutView.style.height = `${readoutView.height / devicePixelRatio}px`;
  readoutView.style.left = readoutView.style.top = `${ReadoutPlace / devicePixelRatio}px`;
}

function showNotes() {
  document.getElementById('note').textContent = notes.join(' ');
}

async function loadModule(name) {
  const response = await fetch(name);
  if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`);
  const { instance } = await WebAssembly.instantiate(await response.arrayBuffer(), {});
  instance.exports._initialize();
  return instance.exports;
}

// The running saver: what it draws, and the handle that scripts and the console may read.
// The address's settings are in once the module has read it.
const saver = {
  exports: null,
  kernels: '',
  points: 0,
  rate: 0,
  readout: false,
  framesDrawn: 0,   // pictures put on the canvas
  framesBuilt: 0,   // frames built since the start
  nextFrameNumber: 0,
  builtTicks: 0,    // the tick count the last frame was built at
  displayRate: 0,   // the display's frames a second, as counted (0 until a second has passed)
};
window.saver = saver;

function now() {
  return Math.floor(performance.now());
}

const startTime = now();
// The tick count of a frame built at `time`: the given one for the first frame, and on from it as
// real time passes.
function ticksAt(time) {
  return ((start.ticks ?? startTime) + (time - startTime)) >>> 0;
}

// Seeds the points and puts the schedule at the frame due next.
function startFrames() {
  saver.exports.StartFrames(saver.points, saver.nextFrameNumber >>> 0, start.preview ? 1 : 0);
}

function buildFrame(ticks) {
  saver.exports.BuildFrameAt(ticks);
  saver.builtTicks = ticks;
  saver.framesBuilt++;
  saver.nextFrameNumber = (saver.nextFrameNumber + 1) >>> 0;
}

// An RGBA picture of the module's, width x height pixels at `at`, for a canvas.
function imageAt(at, width, height) {
  const pixels = new Uint8ClampedArray(saver.exports.memory.buffer, at, width * height * 4);
  return new ImageData(pixels, width, height);
}

// The frame's picture, made once: the module's memory is fixed, so the view stays valid.
let picture = null;

// The whole picture is put each time: putting only the parts that changed cost the browser no
// less, in all its processes.
function drawPicture() {
  const at = saver.exports.Picture();
  picture ??= imageAt(at, FrameSize, FrameSize);
  context.putImageData(picture, 0, 0);
  saver.framesDrawn++;
}

function drawReadout() {
  readoutView.hidden = !saver.readout;
  const e = saver.exports;
  readoutView.getContext('2d', { alpha: false }).putImageData(
    imageAt(e.ReadoutPicture(), readoutView.width, readoutView.height), 0, 0);
}

// The still frame, built again: the first frame of the start, with the points of now.
function buildStill() {
  saver.nextFrameNumber = start.frame;
  startFrames();
  buildFrame(start.ticks ?? startTime);
}

// The page draws at most one frame for each frame of the display, so a rate above the display's
// gives the display's; the note under the controls says so while that is the case.
function showRateNote() {
  const note = document.getElementById('rate-note');
  const over = !start.still && saver.displayRate > 0 && saver.rate > saver.displayRate * 1.05;
  note.hidden = !over;
  note.textContent = over
    ? `This display shows ${saver.displayRate} frames a second, and the page draws at most one ` +
      `frame for each: ${saver.rate} a second give ${saver.displayRate}.`
    : '';
}

// The display's rate, counted from the animation frames over each second; a gap of more than a
// quarter of a second (a hidden tab asks for none) starts the count again.
const displayCount = { since: 0, last: -Infinity, frames: 0 };
function countDisplayFrame(stamp) {
  if (stamp - displayCount.last > 250) Object.assign(displayCount, { since: stamp, frames: 0 });
  displayCount.last = stamp;
  if (stamp - displayCount.since >= 1000) {
    saver.displayRate = Math.round(displayCount.frames * 1000 / (stamp - displayCount.since));
    Object.assign(displayCount, { since: stamp, frames: 0 });
    showRateNote();
  }
  displayCount.frames++;
}

let nextFrame = 0, nextReadout = 0;

function step(stamp) {
  countDisplayFrame(stamp);
  const t = now();
  if (!start.still && t >= nextFrame) {
    const interval = 1000 / saver.rate;
    // Due times move on by whole intervals, so that the rate holds between the display's
    // frames; after a pause (a hidden tab asks for no frames) they start again from now.
    nextFrame = t - nextFrame > interval ? t + interval : nextFrame + interval;
    buildFrame(ticksAt(t));
    drawPicture();
  }
  if (saver.readout && t >= nextReadout) {
    saver.exports.UpdateReadout(t >>> 0);
    nextReadout = t + ReadoutPeriod;
    drawReadout();
  }
  askForStep();
}

// Asks for the display frame in which the next frame or readout is due, by a timer that ends at
// that time: a page that asks for every display frame costs the browser its whole frame pipeline
// 60 times a second even when nothing is drawn. A still frame without a readout asks for none.
// While the tab is hidden the browser gives no display frame, so nothing is built meanwhile.
let stepAsked = false;
function askForStep() {
  const due = Math.min(start.still ? Infinity : nextFrame,
                       saver.readout ? nextReadout : Infinity);
  if (due === Infinity || stepAsked) return;
  stepAsked = true;
  setTimeout(() => requestAnimationFrame((stamp) => {
    stepAsked = false;
    step(stamp);
  }), Math.max(0, due - now()));
}

function setUpControls() {
  document.getElementById('controls').addEventListener('submit', (event) => event.preventDefault());
  pointsInput.value = saver.points;
  rateInput.value = saver.rate;
  readoutInput.checked = saver.readout;
  const pointsShown = document.getElementById('points-shown');
  const rateShown = document.getElementById('rate-shown');
  pointsShown.value = saver.points;
  rateShown.value = saver.rate;
  pointsInput.addEventListener('input', () => {
    saver.points = Number(pointsInput.value);
    pointsShown.value = saver.points;
    if (start.still) {
      buildStill();
    } else {
      startFrames();
    }
    drawPicture();
  });
  rateInput.addEventListener('input', () => {
    saver.rate = Number(rateInput.value);
    rateShown.value = saver.rate;
    showRateNote();
  });
  readoutInput.addEventListener('change', () => {
    saver.readout = readoutInput.checked;
    if (saver.readout) {
      saver.exports.StartReadout(now() >>> 0);
      nextReadout = now() + ReadoutPeriod;
    }
    drawReadout();
    askForStep();
  });
  document.getElementById('full-screen').addEventListener('click', () => {
    stage.requestFullscreen().catch((error) => {
      notes.splice(0, notes.length, `Full screen is not allowed here: ${error.message}`);
      showNotes();
    });
  });
  // In full screen, as the saver: a key or a button ends it, moving the pointer does not.
  const endFullScreen = (event) => {
    if (document.fullscreenElement !== stage) return;
    event.preventDefault();
    // The browser may be ending it already, for Escape, and then refuses a second end.
    document.exitFullscreen().catch(() => {});
  };
  document.addEventListener('keydown', endFullScreen);
  document.addEventListener('mousedown', endFullScreen);
}

async function run() {
  fitCanvas();
  addEventListener('resize', fitCanvas);
  const simd = hasSimd();
  try {
    saver.exports = await loadModule(simd ? 'pellinscr-simd.wasm' : 'pellinscr.wasm');
    start = readAddress(saver.exports);
    // Asked for the module without vector kernels, the page takes it in place of the one that
    // read the address.
    if (simd && start.scalar) saver.exports = await loadModule('pellinscr.wasm');
  } catch (error) {
    notes.push(location.protocol === 'file:'
      ? 'The page reads its module from the server it came from: serve this folder, for instance ' +
        'with python3 -m http.server, and open it there.'
      : `The renderer could not be loaded (${error.message}).`);
    showNotes();
    return;
  }
  showNotes();
  saver.kernels = simd && !start.scalar ? 'simd' : 'scalar';
  Object.assign(saver, { points: start.points, rate: start.rate, readout: start.readout,
                         nextFrameNumber: start.frame });
  readoutView.width = saver.exports.ReadoutPictureWidth();
  readoutView.height = saver.exports.ReadoutPictureHeight();
  fitCanvas();
  setUpControls();
  const t = now();
  saver.exports.StartReadout(t >>> 0);
  nextReadout = t + ReadoutPeriod;
  if (start.still) {
    buildStill();
  } else {
    startFrames();
    buildFrame(ticksAt(t));
    nextFrame = t + 1000 / saver.rate;
  }
  drawPicture();
  drawReadout();
  askForStep();
}

run();
