'use strict';
// The saver in the page: a worker (page-worker.js) runs the renderer, the WebAssembly module beside
// it, and puts each frame on the canvas, which the page hands over to it; the page keeps the
// controls, the notes and full screen, and hears from the worker what it has drawn.
// The address may set the start: ?points=N&frame=F&ticks=T&still&preview&fps&rate=R&zoom=Z
// (&scalar loads the module without vector kernels). With `still`, frame F built at tick count T
// stays up. The zoom, 1 to 8 or auto (the display's scale rounded down), shows each frame pixel
// as a block of Z x Z device pixels, or of the largest that lets the frame fit the window.
// The page runs nothing but its own files (its policy says so): these scripts, its style, the module.

// The readout's pixels from the left and the top, of the frame or of the full screen (written in
// by the build, from common/saver_settings.h).
const ReadoutPlace = @PELLINSCR_ReadoutInset@;
const FrameSize = 480;

const canvas = document.getElementById('frame');
const readoutView = document.getElementById('readout-view');
const stage = document.getElementById('stage');
const pointsInput = document.getElementById('points');
const rateInput = document.getElementById('rate');
const readoutInput = document.getElementById('readout');
const zoomInput = document.getElementById('zoom');
// Whether the controls are beside the frame, as page.css lays them out.
const sideBySide = matchMedia('(min-width: 960px)');

// The page's state, one record for the page's life, handed to each function that reads it: the
// worker, the notes shown, and the running saver as the worker last told it.
function newPage() {
  return {
    worker: null,
    notes: [],
    still: false,          // whether the address asked for a still frame, as the worker read it
    readoutSize: [0, 0],   // the readout's size in pixels, as the worker makes it
    // The running saver, as the worker last told it: what it draws, and the handle that scripts
    // and the console may read. The address's settings are in once the worker has read it.
    saver: {
      kernels: '',
      points: 0,
      rate: 0,
      readout: false,
      zoomWanted: 0,    // device pixels a side of each frame pixel asked for, 0 for the display's
      zoom: 1,          // those shown
      framesDrawn: 0,   // pictures put on the canvas
      framesBuilt: 0,   // frames built since the start
      nextFrameNumber: 0,
      builtTicks: 0,    // the tick count the last frame was built at
      displayRate: 0,   // the display's frames a second, as counted (0 until a second has passed)
    },
  };
}

// Keeps the canvases' pixels those of the screen at any zoom or scale of the display.
function fitCanvas({ readoutSize, saver }) {
  const side = `${FrameSize * saver.zoom / devicePixelRatio}px`;
  canvas.style.width = side;
  canvas.style.height = side;
  readoutView.style.width = `${readoutSize[0] / devicePixelRatio}px`;
  readoutView.style.height = `${readoutSize[1] / devicePixelRatio}px`;
  readoutView.style.left = readoutView.style.top = `${ReadoutPlace / devicePixelRatio}px`;
}

// Tells the worker the display's scale and the window's size in device pixels, which the zoom
// follows: the browser's own zoom, a move to a monitor of another density, full screen.
function tellScreen(page) {
  fitCanvas(page);
  tell(page, 'screen', screenNow());
}

// The display's scale and the room the frame has in device pixels: the window's, less the column
// of controls beside the frame in a window wide enough for one (page.css), or the whole screen
// in full screen.
function screenNow() {
  let width = innerWidth;
  if (document.fullscreenElement === null && sideBySide.matches) {
    width -= document.getElementById('controls').getBoundingClientRect().width +
             parseFloat(getComputedStyle(document.querySelector('main')).columnGap);
  }
  return { ratio: devicePixelRatio, width: Math.floor(width * devicePixelRatio),
           height: Math.floor(innerHeight * devicePixelRatio) };
}

// A change of the display's scale is heard as the end of a match of the scale there was.
function followScale(page) {
  matchMedia(`(resolution: ${devicePixelRatio}dppx)`).addEventListener('change', () => {
    tellScreen(page);
    followScale(page);
  }, { once: true });
}

function showZoom({ saver }) {
  document.getElementById('zoom-shown').value = `${saver.zoom}\u00d7`;
}

function showNotes({ notes }) {
  document.getElementById('note').textContent = notes.join(' ');
}

function tell({ worker }, kind, value) {
  worker.postMessage({ kind, value });
}

// The page draws at most one frame for each frame of the display, so a rate above the display's
// gives the display's; the note under the controls says so while that is the case.
function showRateNote({ still, saver }) {
  const note = document.getElementById('rate-note');
  const over = !still && saver.displayRate > 0 && saver.rate > saver.displayRate * 1.05;
  note.hidden = !over;
  note.textContent = over
    ? `This display shows ${saver.displayRate} frames a second, and the page draws at most one ` +
      `frame for each: ${saver.rate} a second give ${saver.displayRate}.`
    : '';
}

function setUpControls(page) {
  const { saver } = page;
  document.getElementById('controls').addEventListener('submit', (event) => event.preventDefault());
  pointsInput.value = saver.points;
  rateInput.value = saver.rate;
  readoutInput.checked = saver.readout;
  zoomInput.value = saver.zoomWanted;
  const pointsShown = document.getElementById('points-shown');
  const rateShown = document.getElementById('rate-shown');
  pointsShown.value = saver.points;
  rateShown.value = saver.rate;
  pointsInput.addEventListener('input', () => {
    saver.points = Number(pointsInput.value);
    pointsShown.value = saver.points;
    tell(page, 'points', saver.points);
  });
  rateInput.addEventListener('input', () => {
    saver.rate = Number(rateInput.value);
    rateShown.value = saver.rate;
    tell(page, 'rate', saver.rate);
    showRateNote(page);
  });
  zoomInput.addEventListener('change', () => {
    saver.zoomWanted = Number(zoomInput.value);
    tell(page, 'zoom', saver.zoomWanted);
  });
  readoutInput.addEventListener('change', () => {
    saver.readout = readoutInput.checked;
    readoutView.hidden = !saver.readout;
    tell(page, 'readout', saver.readout);
  });
  document.getElementById('full-screen').addEventListener('click', () => {
    stage.requestFullscreen().catch((error) => {
      page.notes.splice(0, page.notes.length, `Full screen is not allowed here: ${error.message}`);
      showNotes(page);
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
// the zoom it shows the frame at, or what it has drawn.
const heard = {
  started(page, message) {
    const { saver } = page;
    page.notes.push(...message.notes);
    showNotes(page);
    page.still = message.still;
    Object.assign(saver, message.settings, message.drawn, { kernels: message.kernels });
    readoutView.hidden = !saver.readout;
    setUpControls(page);
  },
  zoomed(page, message) {
    page.saver.zoom = message.zoom;
    page.readoutSize = message.readoutSize;
    fitCanvas(page);
    showZoom(page);
  },
  failed(page, message) {
    page.notes.push(`The renderer could not be loaded (${message.message}).`);
    showNotes(page);
  },
  drawn(page, message) {
    const { saver } = page;
    const rateBefore = saver.displayRate;
    Object.assign(saver, message.drawn);
    if (saver.displayRate !== rateBefore) showRateNote(page);
  },
};

function run() {
  const page = newPage();
  window.saver = page.saver;  // on the window, where scripts and the console find it
  fitCanvas(page);
  // A page opened from a file may start no worker: the browser refuses it one from a file.
  try {
    page.worker = new Worker('page-worker.js');
  } catch {
    page.worker = null;
  }
  if (page.worker === null || location.protocol === 'file:') {
    page.notes.push('The page reads its module from the server it came from: serve this folder, ' +
                    'for instance with python3 -m http.server, and open it there.');
    showNotes(page);
    return;
  }
  page.worker.onmessage = (event) => heard[event.data.kind](page, event.data);
  document.addEventListener('visibilitychange', () => tell(page, 'hidden', document.hidden));
  const frame = canvas.transferControlToOffscreen();
  const readout = readoutView.transferControlToOffscreen();
  page.worker.postMessage({ kind: 'start', value: { search: location.search,
                            pageNow: Math.floor(performance.now()), pageHidden: document.hidden,
                            screen: screenNow(), frame, readout } }, [frame, readout]);
  addEventListener('resize', () => tellScreen(page));
  document.addEventListener('fullscreenchange', () => tellScreen(page));
  followScale(page);
}

run();
