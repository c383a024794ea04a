'use strict';
// The worker of the control page's mode worker: puts the two pictures it is handed by turns on
// the OffscreenCanvas it is handed, at 50 a second from its own animation frames, and tells the
// page how many it has put.
onmessage = (event) => {
  const { canvas, pictures } = event.data;
  const context = canvas.getContext('2d', { alpha: false });
  const Interval = 20;
  let drawn = 0, next = performance.now();
  const everyFrame = (t) => {
    if (t >= next) {
      next = t - next > Interval ? t + Interval : next + Interval;
      context.putImageData(pictures[drawn & 1], 0, 0);
      postMessage(++drawn);
    }
    requestAnimationFrame(everyFrame);
  };
  requestAnimationFrame(everyFrame);
};
