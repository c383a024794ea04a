"""The web page in a real browser, as its visitors meet it: served from a local server, opened in
a headless Chromium, driven with real mouse and key input. Its still frames are render-frames'
frames pixel for pixel, with the vector kernels and without; it keeps drawing, its controls change
what it draws, its full screen shows the frame centred and ends as the saver does, it says what
it is above the frame and fits a narrow window, it says when a rate is above the display's, bad
values in its address are named short and escaped, its policy refuses any script but its own, and
it reports no error. Screenshots of the page go to web-check/ beside the page's folder. Prints a line per check and ends with the total, "N passed, N failed".

Usage: page_check.py PAGE_DIR RENDER_FRAMES
"""

import base64
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, serve  # noqa: E402

FrameSize = 480
# The readout's size at zoom 1: seven characters, each 12 x 14 pixels.
ReadoutSize = (7 * 12, 14)

passed = failed = 0


def check(name, ok):
    global passed, failed
    if ok:
        passed += 1
        print(f'ok    {name}', flush=True)
    else:
        failed += 1
        print(f'FAIL  {name}', flush=True)


def until(read, holds, timeout=10):
    """What read() gives once holds() is true of it, or its last answer after timeout seconds.
    The worker tells the page of a frame as it puts it on the canvas, and the canvas shows it a
    moment later: what the canvas or the screen shows is read again until it holds. A fault, a
    pixel wrong or left over, stays in every read."""
    deadline = time.monotonic() + timeout
    while True:
        answer = read()
        if holds(answer) or time.monotonic() > deadline:
            return answer
        time.sleep(0.05)


# A canvas's pixels, RGBA, rows top-down. They are read from a copy, drawn pixel for pixel, so
# that the page's own canvases are never read back.
CANVAS_PIXELS = """((id) => {
  const source = document.getElementById(id);
  const copy = document.createElement('canvas');
  copy.width = source.width;
  copy.height = source.height;
  const c = copy.getContext('2d', { willReadFrequently: true });
  c.drawImage(source, 0, 0);
  return c.getImageData(0, 0, copy.width, copy.height).data;
})"""


def canvas_greys(page):
    """Whether every pixel of the canvas is an opaque grey, and the greys."""
    grey, text = page.evaluate(f"""(() => {{
      const d = {CANVAS_PIXELS}('frame');
      let grey = true, text = '';
      for (let k = 0; k < d.length; k += 4) {{
        if (d[k] !== d[k + 1] || d[k] !== d[k + 2] || d[k + 3] !== 255) grey = false;
        text += String.fromCharCode(d[k]);
      }}
      return [grey, btoa(text)];
    }})()""")
    return grey, base64.b64decode(text)


def lit_pixels(page):
    return page.evaluate(f"""(() => {{
      const d = {CANVAS_PIXELS}('frame');
      let lit = 0;
      for (let k = 0; k < d.length; k += 4) if (d[k] | d[k + 1] | d[k + 2]) lit++;
      return lit;
    }})()""")


def exported_frame(render_frames, folder, points, frame, ticks, preview):
    out = os.path.join(folder, 'expected.pgm')
    subprocess.run([render_frames, '--points', str(points), '--frame', str(frame), '--ticks',
                    str(ticks), '--out', out] + (['--preview'] if preview else []), check=True)
    with open(out, 'rb') as f:
        data = f.read()
    return data[len(data) - FrameSize * FrameSize:]


# Stills and morphs of several shapes, the fewest and the most points, the preview's shading.
FRAMES = [
    # name, points, frame, ticks, preview
    ('the cross of cubes', 5000, 400, 1000, False),
    ('a morph from the ball to the galaxy', 5000, 1024 + 896, 54321, False),
    ('a morph from the gyroscope to the spring', 5000, 6 * 1024 + 830, 3333333, False),
    ('the torus knot at 99999 points', 99999, 5 * 1024 + 900, 424242, False),
    ('one point', 1, 4 * 1024 + 5, 777, False),
    ('the torus in the preview shading', 5000, 8 * 1024 + 50, 2000, True),
    ('a frame far into the cycle', 5000, 4000000000, 987654321, False),
]


def check_still_frames(browser, base, render_frames, folder):
    for name, points, frame, ticks, preview in FRAMES:
        expected = exported_frame(render_frames, folder, points, frame, ticks, preview)
        for kernels in ('simd', 'scalar'):
            query = f'points={points}&frame={frame}&ticks={ticks}&still'
            query += '&preview' if preview else ''
            query += '&scalar' if kernels == 'scalar' else ''
            page = browser.open(f'{base}/index.html?{query}')
            drawn = page.wait_for('window.saver && saver.framesDrawn >= 1')
            used = page.evaluate('saver.kernels')
            grey, greys = until(lambda: canvas_greys(page),
                                lambda shown: shown[1] == expected) if drawn else (False, b'')
            differing = sum(a != b for a, b in zip(greys, expected)) if drawn else -1
            check(f'{name}, {kernels}: the canvas is render-frames\' frame, pixel for pixel'
                  + ('' if differing == 0 and grey and used == kernels
                     else f' (kernels {used}, all grey {grey}, {differing} pixels differ)'),
                  drawn and grey and used == kernels and differing == 0)
            page.close()


def read_last_frame(page, render_frames, folder, points, preview, zoom=1):
    """The canvas read with the number and tick count of the last frame built: that frame's
    number, the frames built, whether the canvas is grey all over at the zoom's size, and how many
    of its pixels differ from render-frames' frame enlarged at that zoom."""
    number, ticks, built, grey, text = page.evaluate(f"""(() => {{
      const d = {CANVAS_PIXELS}('frame');
      let grey = d.length === 4 * {FrameSize * zoom} ** 2, text = '';
      for (let k = 0; k < d.length; k += 4) {{
        if (d[k] !== d[k + 1] || d[k] !== d[k + 2] || d[k + 3] !== 255) grey = false;
        text += String.fromCharCode(d[k]);
      }}
      return [(saver.nextFrameNumber - 1) >>> 0, saver.builtTicks, saver.framesBuilt,
              grey, btoa(text)];
    }})()""")
    expected = exported_frame(render_frames, folder, points, number, ticks, preview)
    if zoom > 1:
        expected = enlarged(expected, zoom)
    differing = sum(a != b for a, b in zip(base64.b64decode(text), expected))
    return number, built, grey, differing


def check_moving_frames(browser, base, render_frames, folder):
    """A page that has drawn frame after frame, each put only where it changed, holds the last one
    whole: read with the frame's number and tick count, the canvas is render-frames' frame, with
    no pixel left over from any earlier one."""
    for name, points, query in [('5000 points', 5000, 'frame=2000&ticks=1000'),
                                ('5000 points, scalar', 5000, 'frame=5000&ticks=5&scalar'),
                                ('1 point', 1, 'points=1&frame=300&ticks=9'),
                                ('the preview', 5000, 'frame=7000&preview')]:
        page = browser.open(f'{base}/index.html?{query}')
        drawn = page.wait_for('window.saver && saver.framesDrawn >= 150', 30)

        number, built, grey, differing = until(
            lambda: read_last_frame(page, render_frames, folder, points, 'preview' in query),
            lambda answer: answer[3] == 0)
        page.close()
        check(f'{name}: after {built} frames, the canvas'
              f' is render-frames\' frame {number}, pixel for pixel'
              + ('' if differing == 0 and grey else f' (all grey {grey}, {differing} pixels differ)'),
              drawn and grey and differing == 0)


def check_hidden_page(browser, base):
    """A page out of sight, behind another tab, builds no frames, and builds them again once it is
    brought back."""
    page = browser.open(f'{base}/index.html')
    started = page.wait_for('window.saver && saver.framesBuilt >= 5')
    other = browser.open(f'{base}/index.html?still')
    browser.call('Target.activateTarget', {'targetId': other.target})
    hidden = page.wait_for('document.hidden', 5)
    before = page.evaluate('saver.framesBuilt')
    # Nothing is to happen: a second is given for it not to. One frame may have been on its way
    # as the page went out of sight.
    time.sleep(1)
    after = page.evaluate('saver.framesBuilt')
    check(f'a page behind another tab builds no frames ({before}, then {after} a second later)',
          started and hidden and after - before <= 1)
    browser.call('Target.activateTarget', {'targetId': page.target})
    check('and builds them again once it is brought back',
          page.wait_for(f'!document.hidden && saver.framesBuilt > {after + 5}', 5))
    other.close()
    page.close()


# Where the readout's top-left corner is from the top-left corner of ORIGIN, and whether it is hidden.
READOUT_PLACE = """(() => {
  const r = document.getElementById('readout-view').getBoundingClientRect();
  const o = ORIGIN.getBoundingClientRect();
  return [r.x - o.x, r.y - o.y, document.getElementById('readout-view').hidden];
})()"""


def check_on_screen(base, render_frames, folder):
    """The frame as the screen shows it at zoom 1, at display scales of 1, 1.25 and 2: the canvas
    covers 480 x 480 of the screen's pixels, each one the frame's."""
    expected = exported_frame(render_frames, folder, 5000, 2100, 5000, False)
    for scale in (1, 1.25, 2):
        browser = Browser(scale=scale)
        try:
            page = browser.open(f'{base}/index.html?points=5000&frame=2100&ticks=5000&still&zoom=1')
            page.wait_for('window.saver && saver.framesDrawn >= 1')
            width, height, reds = until(lambda: page.screenshot_reds('#frame'),
                                        lambda shot: shot[2] == expected)
            differing = sum(a != b for a, b in zip(reds, expected))
            check(f'at zoom 1 and a display scale of {scale}, the screen shows the frame in '
                  f'480 x 480 of its pixels, each one render-frames\' ({width} x {height}, '
                  f'{differing} differ)',
                  (width, height) == (FrameSize, FrameSize) and differing == 0)
        finally:
            browser.close()


def enlarged(frame, zoom):
    """The frame with each pixel a zoom x zoom block: each byte of a row repeated, each row
    repeated."""
    rows = []
    for row in range(FrameSize):
        line = bytes(frame[row * FrameSize + col] for col in range(FrameSize) for _ in range(zoom))
        rows.append(line * zoom)
    return b''.join(rows)


# The frame's box, in device pixels, and the middle of its row's box across.
FRAME_BOX = """(() => {
  const r = document.getElementById('frame').getBoundingClientRect();
  const row = document.getElementById('stage-row').getBoundingClientRect();
  return [r.x, r.y, r.width, r.height, row.x + row.width / 2].map((v) => v * devicePixelRatio);
})()"""


def shows_enlarged(page, expected, zoom):
    """Whether the screen shows the frame with each pixel a zoom x zoom block of its pixels, and
    how many differ."""
    side = FrameSize * zoom
    width, height, reds = until(lambda: page.screenshot_reds('#frame'),
                                lambda shot: shot[2] == expected)
    differing = (sum(a != b for a, b in zip(reds, expected))
                 if (width, height) == (side, side) else -1)
    return differing == 0, f'{width} x {height}, {differing} differ'


# Display scale, the window's size, the address's zoom, and the zoom that must show: the one asked
# for, the display's scale for auto, or the largest that fits the room beside the controls.
ZOOMS = [
    (1, (1900, 1600), 'auto', 1),
    (1, (1900, 1600), '2', 2),
    (1, (1900, 1600), '3', 3),
    (1, (1280, 800), '2', 1),
    (1.5, (1280, 900), 'auto', 1),
    (1.5, (1280, 900), '2', 2),
    (2, (1280, 900), 'auto', 2),
    (2, (1280, 900), '1', 1),
    (2, (1280, 900), '3', 3),
    (2, (1280, 900), '4', 3),
    (2, (600, 1200), '3', 2),
]


def check_zooms(base, render_frames, folder):
    """At each zoom the screen shows render-frames' frame with each pixel a block of zoom x zoom of
    its pixels, to the pixel, centred where the frame at zoom 1 is; auto is the display's scale, and
    a zoom too large for the window gives the largest that fits."""
    frame = exported_frame(render_frames, folder, 5000, 2100, 5000, False)
    pictures = {}
    query = 'points=5000&frame=2100&ticks=5000&still'
    browsers = {}
    try:
        for scale, size, asked, zoom in ZOOMS:
            if (scale, size) not in browsers:
                browsers[(scale, size)] = Browser(*size, scale=scale)
            page = browsers[(scale, size)].open(f'{base}/index.html?{query}&zoom={asked}')
            shown = page.wait_for(f'window.saver && saver.framesDrawn >= 1'
                                  f' && saver.zoom === {zoom}')
            picture = pictures.setdefault(zoom, enlarged(frame, zoom))
            exact, said = shows_enlarged(page, picture, zoom)
            x, _, width, _, middle = page.evaluate(FRAME_BOX)
            check(f'zoom={asked} at a display scale of {scale} in {size[0]} x {size[1]}: zoom '
                  f'{page.evaluate("saver.zoom")}, each frame pixel a {zoom} x {zoom} block of '
                  f'render-frames\' ({said}), centred ({x + width / 2} across, its row {middle})',
                  shown and exact and abs(x + width / 2 - middle) <= 1)
            page.close()
    finally:
        for browser in browsers.values():
            browser.close()


def check_zoom_follows(base, render_frames, folder):
    """The zoom follows the display's scale as it changes (the browser's zoom, another monitor),
    the control, and full screen; frames that keep coming stay exact at zoom 2."""
    frame = exported_frame(render_frames, folder, 5000, 2100, 5000, False)
    browser = Browser(1280, 900, scale=2)
    try:
        page = browser.open(f'{base}/index.html?points=5000&frame=2100&ticks=5000&still')
        page.wait_for('window.saver && saver.framesDrawn >= 1 && saver.zoom === 2')
        # The control, by keyboard: from Automatic, down to 1x, then two steps to 3x.
        page.evaluate("document.getElementById('zoom').focus()")
        page.press('ArrowDown', 'ArrowDown', 40)
        at_one = page.wait_for('saver.zoom === 1', 5)
        exact, said = shows_enlarged(page, frame, 1)
        check(f'the zoom control set to 1x shows the frame pixel for pixel ({said})',
              at_one and exact
              and page.evaluate("document.getElementById('zoom-shown').value") == '1\u00d7')
        page.press('ArrowDown', 'ArrowDown', 40)
        page.press('ArrowDown', 'ArrowDown', 40)
        at_three = page.wait_for('saver.zoom === 3', 5)
        exact, said = shows_enlarged(page, enlarged(frame, 3), 3)
        check(f'and set to 3x, each pixel a 3 x 3 block ({said})', at_three and exact)
        # Full screen has room of its own: the zoom wanted, or the largest the screen holds.
        page.click(*page.centre_of('#full-screen'))
        full = page.wait_for('document.fullscreenElement !== null', 5)
        fits = page.evaluate(f'Math.max(1, Math.min(3, Math.floor(Math.min(innerWidth, innerHeight)'
                             f' * devicePixelRatio / {FrameSize})))')
        placed = until(lambda: page.evaluate('[innerWidth, innerHeight, ' + FRAME_BOX + ']'),
                       lambda p: p[2][2] == FrameSize * fits)
        (inner_width, inner_height, (x, y, width, height, _)) = placed
        check(f'in full screen, zoom {fits} of the 3 wanted, as much as the screen holds, centred '
              f'({placed})',
              full and width == height == FrameSize * fits and page.evaluate('saver.zoom') == fits
              and abs(x * 2 + width - inner_width * 2) <= 1
              and abs(y * 2 + height - inner_height * 2) <= 1)
        page.press('Escape', 'Escape', 27)
        check('and zoom 3 again once it ends',
              page.wait_for('document.fullscreenElement === null && saver.zoom === 3', 5))
        page.close()

        # The display's scale changed under the page: auto follows it.
        for ratio in (1, 3):
            page = browser.open(f'{base}/index.html?points=5000&frame=2100&ticks=5000&still')
            page.wait_for('window.saver && saver.framesDrawn >= 1 && saver.zoom === 2')
            page.call('Emulation.setDeviceMetricsOverride',
                      {'width': 1280, 'height': 900, 'deviceScaleFactor': ratio, 'mobile': False})
            check(f'auto follows the display\'s scale from 2 to {ratio}',
                  page.wait_for(f'devicePixelRatio === {ratio} && saver.zoom === {ratio}', 5))
            page.close()

        # Moving frames, each put where it changed, enlarged: the canvas holds the last whole.
        page = browser.open(f'{base}/index.html?frame=2000&ticks=1000&zoom=2&fps')
        drawn = page.wait_for('window.saver && saver.zoom === 2 && saver.framesDrawn >= 150', 30)

        number, built, grey, differing = until(
            lambda: read_last_frame(page, render_frames, folder, 5000, False, 2),
            lambda answer: answer[3] == 0)
        check(f'at zoom 2, after {built} frames, the canvas is render-frames\' frame {number}, '
              f'each pixel a 2 x 2 block ({differing} differ)', drawn and grey and differing == 0)
        readout = page.evaluate("""(() => {
          const r = document.getElementById('readout-view').getBoundingClientRect();
          const f = document.getElementById('frame').getBoundingClientRect();
          return [r.width, r.height, r.x - f.x, r.y - f.y].map((v) => v * devicePixelRatio);
        })()""")
        check(f'the readout enlarged with it, 10 pixels in ({readout})',
              readout == [ReadoutSize[0] * 2, ReadoutSize[1] * 2, 10, 10])
        page.close()
    finally:
        browser.close()


def save_screenshot(page, path):
    shot = page.call('Page.captureScreenshot', {'format': 'png'})
    with open(path, 'wb') as f:
        f.write(base64.b64decode(shot['data']))


# What the page is, above the frame: its heading, a line that says it, and a link to the project.
HEADER = """(() => {
  const h = document.querySelector('header'), link = h.querySelector('a[href]');
  return [h.querySelector('h1').textContent, h.querySelector('p').textContent.includes('screen saver'),
          link ? link.href : '', h.getBoundingClientRect().bottom,
          document.getElementById('frame').getBoundingClientRect().top];
})()"""


def check_header(page, name):
    title, says, link, bottom, frame_top = page.evaluate(HEADER)
    check(f'{name}: the heading {title!r}, a line of what it is and a link to the project\'s home '
          f'page ({link}) above the frame',
          title == 'PellinScr' and says and link.startswith('https://') and bottom <= frame_top)


def check_narrow_window(browser, base, render_frames, folder, shots):
    """In a window 400 pixels wide, as a phone's or a narrow one: the page does not scroll
    sideways, and the frame's middle shows in the middle, as on a monitor smaller than the frame.
    The browser's own windows are 500 pixels wide at least, so the page's is made narrower."""
    expected = exported_frame(render_frames, folder, 5000, 2100, 5000, False)
    page = browser.open('about:blank')
    try:
        page.call('Emulation.setDeviceMetricsOverride',
                  {'width': 400, 'height': 900, 'deviceScaleFactor': 1, 'mobile': False})
        page.call('Page.navigate', {'url': f'{base}/index.html?points=5000&frame=2100&ticks=5000&still'})
        page.wait_for('window.saver && saver.framesDrawn >= 1')
        width, inside, scroll = page.evaluate('[innerWidth, document.documentElement.clientWidth,'
                                              ' document.documentElement.scrollWidth]')
        check(f'in a window {width} pixels wide the page does not scroll sideways ({scroll} wide, '
              f'{inside} inside the scroll bar)',
              width <= 400 and scroll <= inside)
        check_header(page, f'{width} pixels wide')
        def middle_of(shown):
            left = (FrameSize - shown) // 2
            return b''.join(expected[row * FrameSize + left:row * FrameSize + left + shown]
                            for row in range(FrameSize))

        shown, height, reds = until(lambda: page.screenshot_reds('#stage'),
                                    lambda shot: shot[2] == middle_of(shot[0]))
        middle = middle_of(shown)
        differing = sum(a != b for a, b in zip(reds, middle))
        check(f'the frame\'s middle {shown} columns show, each pixel render-frames\' '
              f'({shown} x {height}, {differing} differ)',
              shown == inside and height == FrameSize and differing == 0)
        save_screenshot(page, os.path.join(shots, 'narrow.png'))
    finally:
        page.close()


def check_rate_note(browser, base):
    """A rate above the display's: the page draws one frame for each of the display's and says
    so; at a rate the display gives, it says nothing."""
    note = "document.getElementById('rate-note')"
    page = browser.open(f'{base}/index.html?rate=100')
    said = page.wait_for(f'window.saver && saver.displayRate > 0 && !{note}.hidden', 10)
    display, text = page.evaluate(f'[saver.displayRate, {note}.textContent]')
    before = page.evaluate('[saver.framesDrawn, performance.now()]')
    time.sleep(2)
    after = page.evaluate('[saver.framesDrawn, performance.now()]')
    drawn = (after[0] - before[0]) * 1000 / (after[1] - before[1])
    check(f'rate=100 on a display of {display} frames a second draws {drawn:.0f} a second, and the '
          f'page says why: {text!r}',
          said and display < 100 and drawn <= display * 1.1 and f'{display} frames a second' in text
          and '100 a second' in text)
    page.click(*page.centre_of('#rate'))
    page.press('Home', 'Home', 36)
    check('at a rate the display gives, the note goes',
          page.evaluate('saver.rate') == 1 and page.wait_for(f'{note}.hidden', 5))
    page.close()


def check_live_page(browser, base, shots):
    page = browser.open(f'{base}/index.html')
    check('the page starts drawing', page.wait_for('window.saver && saver.framesDrawn >= 1'))
    check_header(page, 'at 1280 x 800')
    inner, tall, scheme = page.evaluate('[innerHeight, document.documentElement.scrollHeight,'
                                        ' getComputedStyle(document.documentElement).colorScheme]')
    check(f'in a window of 1280 x 800 the whole page shows, {tall} pixels tall in {inner}, and the '
          f'browser draws its scroll bar and controls dark ({scheme})',
          tall <= inner and scheme == 'dark')
    save_screenshot(page, os.path.join(shots, 'wide.png'))
    check('with the vector kernels, as the browser has WebAssembly SIMD',
          page.evaluate('saver.kernels') == 'simd')
    check('the canvas is 480 x 480 pixels of the screen',
          page.evaluate("(() => { const r = document.getElementById('frame').getBoundingClientRect();"
                        " return [r.width * devicePixelRatio, r.height * devicePixelRatio]; })()")
          == [480, 480])
    counts = []
    for _ in range(4):
        counts.append(page.evaluate('saver.framesBuilt'))
        time.sleep(1)
    check(f'frames keep coming, second after second {counts}',
          all(later > earlier for earlier, later in zip(counts, counts[1:])))
    check('the defaults: 5000 points, 50 frames a second, no readout',
          page.evaluate('[saver.points, saver.rate, saver.readout]') == [5000, 50, False])

    # The points slider, by keyboard as a visitor may use it: clicked, then End and Home.
    page.click(*page.centre_of('#points'))
    page.press('End', 'End', 35)
    check('End on the points slider gives 99999 points, and shows it',
          page.evaluate("[saver.points, document.getElementById('points-shown').value]")
          == [99999, '99999'])
    built = page.evaluate('saver.framesBuilt')
    page.wait_for(f'saver.framesBuilt > {built + 1}')
    many = until(lambda: lit_pixels(page), lambda lit: lit > 20000)
    check(f'and the frame holds tens of thousands of lit pixels ({many})', many > 20000)
    page.press('Home', 'Home', 36)
    built = page.evaluate('saver.framesBuilt')
    page.wait_for(f'saver.framesBuilt > {built + 1}')
    one = until(lambda: lit_pixels(page), lambda lit: lit <= 1)
    check(f'Home gives one point, one lit pixel at most ({one})',
          page.evaluate('saver.points') == 1 and one <= 1)
    page.press('ArrowRight', 'ArrowRight', 39)
    check('an arrow key steps it by one', page.evaluate('saver.points') == 2)

    # The speed control and the readout.
    page.click(*page.centre_of('#rate'))
    page.press('Home', 'Home', 36)
    check('Home on the speed control gives one frame a second', page.evaluate('saver.rate') == 1)
    page.click(*page.centre_of('#readout'))
    check('the readout, once ticked, shows "fps:" and the rate in dark green',
          page.wait_for(f"""(() => {{
            const d = {CANVAS_PIXELS}('readout-view');
            for (let k = 0; k < d.length; k += 4)
              if (d[k] === 0 && d[k + 1] === 31 && d[k + 2] === 0) return true;
            return false;
          }})()""", 5))
    check('over the top-left corner of the frame, 10 pixels in',
          page.evaluate(READOUT_PLACE.replace('ORIGIN', "document.getElementById('frame')"))
          == [10, 10, False])

    # Full screen: the frame centred unscaled, ended by a key, a click or Escape, not by motion.
    full = "document.fullscreenElement && document.fullscreenElement.id === 'stage'"
    for ending, end in (('a key', lambda: page.press('a', 'KeyA', 65)),
                        ('a click', lambda: page.click(100, 100)),
                        ('Escape', lambda: page.press('Escape', 'Escape', 27))):
        page.click(*page.centre_of('#full-screen'))
        entered = page.wait_for(full, 5)
        check(f'the full-screen button fills the screen (to be ended by {ending})', entered)
        if not entered:
            continue
        placed = page.evaluate("""(() => {
          const r = document.getElementById('frame').getBoundingClientRect();
          return [r.width, r.height, r.x * 2 + r.width - innerWidth, r.y * 2 + r.height - innerHeight,
                  getComputedStyle(document.getElementById('stage')).backgroundColor];
        })()""")
        check(f'the frame in its middle, 480 x 480 on black {placed}',
              placed[:2] == [480, 480] and abs(placed[2]) <= 1 and abs(placed[3]) <= 1
              and placed[4] == 'rgb(0, 0, 0)')
        check('the readout 10 pixels in from the screen\'s top-left corner',
              page.evaluate(READOUT_PLACE.replace('ORIGIN', 'document.documentElement'))
              == [10, 10, False])
        page.move_mouse(300, 300)
        page.move_mouse(320, 310)
        time.sleep(0.2)
        check('moving the pointer leaves it in full screen', page.evaluate(full))
        end()
        check(f'{ending} ends full screen', page.wait_for(f'!({full})', 5))
    page.close()


# Addresses with bad or doubtful values: each row's query and what the page must then show, a
# script expression over `note`, the text under the controls. A bad value is named, cut short and
# with its invisible characters escaped, and the default is taken instead.
NOTE = "document.getElementById('note').textContent"
# Characters that act on the text around them rather than show: controls and bidirectional
# formatting.
HIDDEN = r"/[\u0000-\u001f\u007f-\u009f\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]/"
ADDRESSES = [
    ('an address with values out of range starts with the defaults and says so',
     'points=-3&rate=1000',
     "saver.points === 5000 && saver.rate === 50 && note.includes('points=-3')"),
    ('a value of 60 KB is named cut short, and the page stays as wide as the window',
     'points=' + 'x' * 60000,
     "saver.points === 5000 && note.includes('points=xxx') && note.includes('\u2026')"
     " && note.length < 300 && document.documentElement.scrollWidth <= innerWidth"),
    ('a bidirectional override in a value is shown escaped, never acted on',
     'rate=%E2%80%AE05%E2%81%A6%0A',
     "saver.rate === 50 && note.includes('rate=\\\\u202E05\\\\u2066\\\\u000A')"
     f" && !{HIDDEN}.test(note)"),
    ('a key given twice is named, and its default used',
     'points=100&rate=20&points=200',
     "saver.points === 5000 && saver.rate === 20 && note.includes('points')"),
    ('still=0 keeps the frames coming', 'still=0',
     "saver.framesBuilt >= 3 && note === ''"),
    ('still=maybe is named, and the frames keep coming', 'still=maybe',
     "saver.framesBuilt >= 3 && note.includes('still=maybe')"),
    ('fps=no leaves the readout off', 'fps=no',
     "!saver.readout && !document.getElementById('readout').checked && note === ''"),
    ('fps=on turns it on', 'fps=on',
     "saver.readout && document.getElementById('readout').checked && note === ''"),
    ('scalar=true takes the module without vector kernels', 'scalar=true',
     "saver.kernels === 'scalar' && note === ''"),
]


def check_addresses(browser, base):
    for name, query, holds in ADDRESSES:
        page = browser.open(f'{base}/index.html?{query}')
        ok = page.wait_for(f'window.saver && saver.framesDrawn >= 1 && (() => {{'
                           f' const note = {NOTE}; return {holds}; }})()', 5)
        shown = page.evaluate(NOTE)
        check(name + ('' if ok else f' (the note: {shown[:200]!r})'), ok)
        page.close()


# What the page's policy refuses: a script written into the page and a fetch from another origin.
# Each refusal is reported to the document as a violation of its policy, into `refused`.
POLICY_PROBE = """(async () => {
  window.refused = [];
  document.addEventListener('securitypolicyviolation',
                            (e) => refused.push(`${e.effectiveDirective} ${e.disposition}`));
  const script = document.createElement('script');
  script.textContent = 'window.inlineRan = true;';
  document.body.append(script);
  try { await fetch('http://localhost:9/'); return [true]; } catch (error) { return [false]; }
})()"""


def check_policy(browser, base):
    page = browser.open(f'{base}/index.html')
    drawn = page.wait_for('window.saver && saver.framesDrawn >= 1')
    before = len(browser.problems)
    [fetched] = page.evaluate(POLICY_PROBE)
    page.wait_for('refused.length >= 2', 5)
    ran, refused = page.evaluate('[window.inlineRan === true, refused.sort()]')
    # The browser logs each refusal as an error: those are the probe's, not the page's.
    said = browser.problems[before:]
    del browser.problems[before:]
    check(f'the page\'s policy is in force: no script but its own, no other origin ({refused})',
          drawn and not ran and not fetched
          and refused == ['connect-src enforce', 'script-src-elem enforce']
          and all('Content Security Policy' in line for line in said))
    page.close()


def main():
    page_dir, render_frames = sys.argv[1], os.path.abspath(sys.argv[2])
    # Screenshots of the page, to look at: beside the page's folder.
    shots = os.path.join(os.path.dirname(os.path.abspath(page_dir)), 'web-check')
    os.makedirs(shots, exist_ok=True)
    server = serve(page_dir)
    base = f'http://127.0.0.1:{server.server_address[1]}'
    browser = Browser()
    try:
        with tempfile.TemporaryDirectory() as folder:
            check_still_frames(browser, base, render_frames, folder)
            check_moving_frames(browser, base, render_frames, folder)
            check_on_screen(base, render_frames, folder)
            check_narrow_window(browser, base, render_frames, folder, shots)
            check_zooms(base, render_frames, folder)
            check_zoom_follows(base, render_frames, folder)
        check_live_page(browser, base, shots)
        check_rate_note(browser, base)
        check_hidden_page(browser, base)
        check_addresses(browser, base)
        check_policy(browser, base)
        check('no page reported an error' + ''.join(f'\n      {p}' for p in browser.problems),
              not browser.problems)
    finally:
        browser.close()
        server.shutdown()
    print(f'{passed} passed, {failed} failed')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
