'use strict';
// What a page pays for a canvas redrawn at the saver's rate, with no work of its own: ?mode=
// frames asks for every display frame and draws nothing; canvas puts a picture on the canvas at
// 50 a second from display frames asked for all the time; due asks for a display frame only when
// a picture is due, from a timer.
const mode = new URLSearchParams(location.search).get('mode');
const context = document.getElementById('frame').getContext('2d', { alpha: false });
const Interval = 20;  // milliseconds, 50 pictures a second
// Two pictures, a few thousand grey dots apart, drawn by turns.
const pictures = [0, 1].map((k) => {
  const picture = new ImageData(480, 480);
  for (let i = 0; i < 480 * 480; i++) picture.data[i * 4 + 3] = 255;
  for (let i = 0; i < 5000; i++) {
    const at = ((i * 7919 + k * 104729) % (480 * 480)) * 4;
    picture.data[at] = picture.data[at + 1] = picture.data[at + 2] = 128 + (i & 127);
  }
  return picture;
});
window.drawn = 0;
let next = performance.now();

function draw() {
  context.putImageData(pictures[window.drawn & 1], 0, 0);
  window.drawn++;
}

function everyFrame(t) {
  if (mode === 'canvas' && t >= next) {
    next = t - next > Interval ? t + Interval : next + Interval;
    draw();
  }
  requestAnimationFrame(everyFrame);
}

function whenDue() {
  draw();
  next += Interval;
  const now = performance.now();
  if (now - next > Interval) next = now + Interval;
  setTimeout(() => requestAnimationFrame(whenDue), Math.max(0, next - now));
}

if (mode === 'due') {
  requestAnimationFrame(whenDue);
} else {
  requestAnimationFrame(everyFrame);
}
