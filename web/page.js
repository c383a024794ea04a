'use strict';
// The saver in the page: a worker (page-worker.js) runs the renderer, the WebAssembly module beside
// it, and puts each frame on the canvas, which the page hands over to it; the page keeps the
// controls, the notes and full screen, and hears from the worker what it has drawn.
// The address may set the start: ?points=N&frame=F&ticks=T&still&preview&fps&rate=R (&scalar
// loads the module without vector kernels). With `still`, frame F built at tick count T stays up.
// The page runs nothing but its own files (its policy says so): these scripts, its style, the module.

// The readout's pixels from the left and the top, of the frame or of the full screen (written in
// by the build, from common/saver_settings.h).
const ReadoutPlace = @PELLINSCR_ReadoutInset@;
const notes = [];

// Whether the address asked for a still frame, as the worker read it.
let still = false;

const canvas = document.getElementById('frame');
const readoutView = document.getElementById('readout-view');
const stage = document.getElementById('stage');
const pointsInput = document.getElementById('points');
const rateInput = document.getElementById('rate');
const readoutInput = document.getElementById('readout');

// The readout's size in pixels, as the worker makes it.
let readoutSize = [0, 0];

// Keeps the canvases' pixels those of the screen at any zoom or scale of the display.
function fitCanvas() {
  const side = `${canvas.width / devicePixelRatio}px`;
  canvas.style.width = side;
  canvas.style.height = side;
  readoutView.style.width = `${readoutSize[0] / devicePixelRatio}px`;
  readoutView.style.height = `${readoutSize[1] / devicePixelRatio}px`;
  readoutView.style.left = readoutView.style.top = `${ReadoutPlace / devicePixelRatio}px`;
}

function showNotes() {
  document.getElementById('note').textContent = notes.join(' ');
}

// The running saver, as the worker last told it: what it draws, and the handle that scripts and
// the console may read. The address's settings are in once the worker has read it.
const saver = {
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

let worker = null;
function tell(kind, value) {
  worker.postMessage({ kind, value });
}

// The page draws at most one frame for each frame of the display, so a rate above the display's
// gives the display's; the note under the controls says so while that is the case.
function showRateNote() {
  const note = document.getElementById('rate-note');
  const over = !still && saver.displayRate > 0 && saver.rate > saver.displayRate * 1.05;
  note.hidden = !over;
  note.textContent = over
    ? `This display shows ${saver.displayRate} frames a second, and the page draws at most one ` +
      `frame for each: ${saver.rate} a second give ${saver.displayRate}.`
    : '';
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
    tell('points', saver.points);
  });
  rateInput.addEventListener('input', () => {
    saver.rate = Number(rateInput.value);
    rateShown.value = saver.rate;
    tell('rate', saver.rate);
    showRateNote();
  });
  readoutInput.addEventListener('change', () => {
    saver.readout = readoutInput.checked;
    readoutView.hidden = !saver.readout;
    tell('readout', saver.readout);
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

// What the worker tells: that it has started, with the address's settings, that it could not,
// or what it has drawn.
const heard = {
  started(message) {
    notes.push(...message.notes);
    showNotes();
    still = message.still;
    Object.assign(saver, message.settings, message.drawn, { kernels: message.kernels });
    readoutView.hidden = !saver.readout;
    readoutSize = message.readoutSize;
    fitCanvas();
    setUpControls();
  },
  failed(message) {
    notes.push(`The renderer could not be loaded (${message.message}).`);
    showNotes();
  },
  drawn(message) {
    const rateBefore = saver.displayRate;
    Object.assign(saver, message.drawn);
    if (saver.displayRate !== rateBefore) showRateNote();
  },
};

function run() {
  fitCanvas();
  addEventListener('resize', fitCanvas);
  // A page opened from a file may start no worker: the browser refuses it one from a file.
  try {
    worker = new Worker('page-worker.js');
  } catch {
    worker = null;
  }
  if (worker === null || location.protocol === 'file:') {
    notes.push('The page reads its module from the server it came from: serve this folder, for ' +
               'instance with python3 -m http.server, and open it there.');
    showNotes();
    return;
  }
  worker.onmessage = (event) => heard[event.data.kind](event.data);
  document.addEventListener('visibilitychange', () => tell('hidden', document.hidden));
  const frame = canvas.transferControlToOffscreen();
  const readout = readoutView.transferControlToOffscreen();
  worker.postMessage({ kind: 'start', value: { search: location.search,
                       pageNow: Math.floor(performance.now()), pageHidden: document.hidden,
                       frame, readout } }, [frame, readout]);
}

run();
