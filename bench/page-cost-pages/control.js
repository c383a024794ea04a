'use strict';
// What a page pays for a canvas redrawn at the saver's rate, with no work of its own: ?mode=
// frames asks for every display frame and draws nothing; canvas puts a picture on the canvas at
// 50 a second from display frames asked for all the time; due asks for a display frame only when
// a picture is due, from a timer; webgl shows the picture as a WebGL texture, updated in the rows
// where the two pictures differ, at the same pace as canvas; worker has a worker put the pictures
// on the canvas, handed over to it as an OffscreenCanvas, at 50 a second from its own frames.
const mode = new URLSearchParams(location.search).get('mode');
const canvas = document.getElementById('frame');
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

let draw;
if (mode === 'webgl') {
  const gl = canvas.getContext('webgl', { alpha: false, antialias: false });
  const program = gl.createProgram();
  for (const [type, text] of [
    [gl.VERTEX_SHADER, 'attribute vec2 p; varying vec2 t; void main() { t = vec2(p.x + 1.0, 1.0 - p.y) * 0.5; gl_Position = vec4(p, 0.0, 1.0); }'],
    [gl.FRAGMENT_SHADER, 'precision mediump float; varying vec2 t; uniform sampler2D s; void main() { gl_FragColor = texture2D(s, t); }'],
  ]) {
    const shader = gl.createShader(type);
    gl.shaderSource(shader, text);
    gl.compileShader(shader);
    gl.attachShader(program, shader);
  }
  gl.linkProgram(program);
  if (!gl.getProgramParameter(program, gl.LINK_STATUS)) throw new Error(gl.getProgramInfoLog(program));
  gl.useProgram(program);
  gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
  gl.enableVertexAttribArray(0);
  gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
  gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, pictures[0]);
  // The rows where the two pictures differ: those the dots lie in.
  let top = 480, bottom = 0;
  for (let at = 0; at < 480 * 480; at++) {
    if (pictures[0].data[at * 4] !== pictures[1].data[at * 4]) {
      top = Math.min(top, Math.floor(at / 480));
      bottom = Math.max(bottom, Math.floor(at / 480) + 1);
    }
  }
  const rows = pictures.map((p) => new Uint8Array(p.data.buffer, top * 480 * 4, (bottom - top) * 480 * 4));
  draw = () => {
    gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, top, 480, bottom - top, gl.RGBA, gl.UNSIGNED_BYTE,
                     rows[window.drawn & 1]);
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    window.drawn++;
  };
} else if (mode !== 'worker') {
  const context = canvas.getContext('2d', { alpha: false });
  draw = () => {
    context.putImageData(pictures[window.drawn & 1], 0, 0);
    window.drawn++;
  };
}

function everyFrame(t) {
  if ((mode === 'canvas' || mode === 'webgl') && t >= next) {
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

if (mode === 'worker') {
  const worker = new Worker('control-worker.js');
  worker.onmessage = (event) => { window.drawn = event.data; };
  const offscreen = canvas.transferControlToOffscreen();
  worker.postMessage({ canvas: offscreen, pictures }, [offscreen]);
} else if (mode === 'due') {
  requestAnimationFrame(whenDue);
} else {
  requestAnimationFrame(everyFrame);
}
