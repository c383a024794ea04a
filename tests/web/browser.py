"""A headless Chromium of its own, driven through its DevTools protocol over a pipe: pages opened,
scripts run in them, real mouse and key input sent, and whatever a page reports as an error kept;
and a static server on 127.0.0.1 for the pages it opens.
"""

import base64
import fcntl
import functools
import http.server
import json
import os
import select
import shutil
import struct
import subprocess
import tempfile
import threading
import time
import zlib


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(folder):
    """Serves folder on a free port of 127.0.0.1 from a thread; the server's address is
    server_address."""
    handler = functools.partial(QuietHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


class BrowserError(Exception):
    pass


def png_reds(data):
    """The width, the height and the red byte of every pixel, rows top-down, of an 8-bit RGB or
    RGBA PNG, as the browser's screenshots are."""
    at, chunks, header = 8, [], None
    while at < len(data):
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            chunks.append(body)
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise BrowserError(f'a PNG of depth {depth}, colour type {colour}, interlace {interlace}')
    step = 3 if colour == 2 else 4
    stride = width * step
    raw = zlib.decompress(b''.join(chunks))
    above = bytearray(stride)
    reds = bytearray()
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):  # undo the row's filter
            left = row[i - step] if i >= step else 0
            up, corner = above[i], above[i - step] if i >= step else 0
            if kind == 1:
                row[i] = (row[i] + left) & 255
            elif kind == 2:
                row[i] = (row[i] + up) & 255
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 255
            elif kind == 4:
                guess = left + up - corner
                near = min((abs(guess - left), 0, left), (abs(guess - up), 1, up),
                           (abs(guess - corner), 2, corner))[2]
                row[i] = (row[i] + near) & 255
        reds += row[::step]
        above = row
    return width, height, bytes(reds)


class Browser:
    def __init__(self, width=1280, height=800, scale=1):
        self.profile = tempfile.mkdtemp(prefix='pellinscr-chromium-')
        # The browser reads commands on its descriptor 3 and writes answers on 4, each message
        # ending in a zero byte.
        commands_read, commands_write = os.pipe()
        answers_read, answers_write = os.pipe()
        # Above every descriptor the child starts with, so that moving them to 3 and 4 clobbers none.
        child_in = fcntl.fcntl(commands_read, fcntl.F_DUPFD, 10)
        child_out = fcntl.fcntl(answers_write, fcntl.F_DUPFD, 10)
        for fd in (commands_read, answers_write):
            os.close(fd)

        def give_pipes():
            os.dup2(child_in, 3)
            os.dup2(child_out, 4)

        args = [
            'chromium', '--headless', '--remote-debugging-pipe', '--no-first-run',
            '--no-default-browser-check', '--disable-background-networking', '--disable-sync',
            '--disable-extensions', '--disable-gpu', '--mute-audio', f'--force-device-scale-factor={scale}',
            f'--user-data-dir={self.profile}', f'--window-size={width},{height}', 'about:blank',
        ]
        if os.geteuid() == 0:
            args.insert(1, '--no-sandbox')  # the sandbox refuses to run as root
        self.log = open(os.path.join(self.profile, 'browser.log'), 'w')
        self.process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=self.log,
                                        stderr=self.log, preexec_fn=give_pipes, pass_fds=(3, 4))
        os.close(child_in)
        os.close(child_out)
        self._commands = commands_write
        self._answers = answers_read
        self._buffer = b''
        self._last_id = 0
        self.problems = []  # what the pages said of errors: exceptions, console errors, log errors

    def close(self):
        try:
            self.call('Browser.close', timeout=10)
        except (BrowserError, OSError):
            pass
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self._commands)
        os.close(self._answers)
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)

    def _read_message(self, deadline):
        while b'\0' not in self._buffer:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self._answers], [], [], left)[0]:
                raise BrowserError('the browser did not answer in time')
            chunk = os.read(self._answers, 1 << 20)
            if not chunk:
                raise BrowserError('the browser closed its pipe')
            self._buffer += chunk
        message, self._buffer = self._buffer.split(b'\0', 1)
        return json.loads(message)

    def _note_event(self, message):
        method, params = message.get('method'), message.get('params', {})
        if method == 'Runtime.exceptionThrown':
            details = params['exceptionDetails']
            self.problems.append(details.get('exception', {}).get('description') or details['text'])
        elif method == 'Runtime.consoleAPICalled' and params['type'] in ('error', 'warning', 'assert'):
            words = [a.get('value', a.get('description', '')) for a in params['args']]
            self.problems.append(f"console.{params['type']}: {' '.join(map(str, words))}")
        elif method == 'Log.entryAdded' and params['entry']['level'] in ('error', 'warning'):
            entry = params['entry']
            self.problems.append(f"{entry['source']}: {entry['text']} {entry.get('url', '')}")

    def call(self, method, params=None, session=None, timeout=30):
        """Sends one command and returns its result, keeping the events that come meanwhile."""
        self._last_id += 1
        message = {'id': self._last_id, 'method': method, 'params': params or {}}
        if session:
            message['sessionId'] = session
        os.write(self._commands, json.dumps(message).encode() + b'\0')
        deadline = time.monotonic() + timeout
        while True:
            answer = self._read_message(deadline)
            if answer.get('id') == self._last_id:
                if 'error' in answer:
                    raise BrowserError(f"{method}: {answer['error'].get('message')}")
                return answer.get('result', {})
            self._note_event(answer)

    def open(self, url):
        """A new tab showing url, once its document has loaded."""
        target = self.call('Target.createTarget', {'url': 'about:blank'})['targetId']
        session = self.call('Target.attachToTarget', {'targetId': target, 'flatten': True})['sessionId']
        page = Page(self, target, session)
        for domain in ('Runtime', 'Log', 'Page'):
            self.call(f'{domain}.enable', session=session)
        self.call('Page.navigate', {'url': url}, session=session)
        page.wait_for("document.readyState === 'complete'")
        return page


class Page:
    def __init__(self, browser, target, session):
        self.browser = browser
        self.target = target
        self.session = session

    def call(self, method, params=None, timeout=30):
        return self.browser.call(method, params, self.session, timeout)

    def evaluate(self, expression, timeout=30):
        """The value of a script expression, promises awaited."""
        result = self.call('Runtime.evaluate', {'expression': expression, 'returnByValue': True,
                                                'awaitPromise': True, 'userGesture': False},
                           timeout)
        if 'exceptionDetails' in result:
            details = result['exceptionDetails']
            raise BrowserError(details.get('exception', {}).get('description') or details['text'])
        return result['result'].get('value')

    def wait_for(self, expression, timeout=20):
        """Waits until the expression is true; False if it never is within timeout seconds."""
        deadline = time.monotonic() + timeout
        while True:
            if self.evaluate(expression):
                return True
            if time.monotonic() > deadline:
                return False
            time.sleep(0.05)

    def centre_of(self, selector):
        rect = self.evaluate(f"(() => {{ const r = document.querySelector('{selector}')"
                             ".getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()")
        return rect

    def screenshot_reds(self, selector):
        """What the screen shows of the element: its width and height in the screen's pixels and
        the red byte of each of them, from a screenshot of its box."""
        box = self.evaluate(f"(() => {{ const r = document.querySelector('{selector}')"
                            ".getBoundingClientRect(); return [r.x, r.y, r.width, r.height]; })()")
        clip = dict(zip(('x', 'y', 'width', 'height'), box), scale=1)
        shot = self.call('Page.captureScreenshot', {'format': 'png', 'clip': clip})
        return png_reds(base64.b64decode(shot['data']))

    def move_mouse(self, x, y):
        self.call('Input.dispatchMouseEvent', {'type': 'mouseMoved', 'x': x, 'y': y})

    def click(self, x, y):
        self.move_mouse(x, y)
        for kind in ('mousePressed', 'mouseReleased'):
            self.call('Input.dispatchMouseEvent',
                      {'type': kind, 'x': x, 'y': y, 'button': 'left', 'clickCount': 1})

    def press(self, key, code, key_code):
        """A key pressed and let go: its name (key), its place on the keyboard (code) and the
        Windows virtual-key code, as a real keyboard's event carries them."""
        for kind in ('rawKeyDown', 'keyUp'):
            self.call('Input.dispatchKeyEvent', {'type': kind, 'key': key, 'code': code,
                                                 'windowsVirtualKeyCode': key_code})

    def close(self):
        self.browser.call('Target.closeTarget', {'targetId': self.target})
