#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Opens the browser build in headless Chromium and checks what it does.

Serves the site (build/web) from 127.0.0.1 on a free port, starts Chromium headless with
SwiftShader's WebGL 2, and drives the page over the DevTools protocol (a websocket, spoken with
the standard library only), printing every console line the page writes. The checks:

  menu      the page without options draws the menu: a screenshot neither blank nor one colour,
            and no WebGL error on the console;
  autoplay  ?level=1&autoplay=1&seed=1 prints "level 1: finished in ..." on the console;
  save      the coins that run earned are there after a reload (the "save: N coins" line);
  full      the menu again on the full tier with 4 x multisampling, as a phone's GPU gets it:
            drawn, and no WebGL error on the console;
  denied    with IndexedDB refusing to open, the game plays on and says so once;
  touch     a tap on the menu's PLAY reaches the game (the garage replaces the menu), asks
            for full screen, and lets the sound start (the browser holds it until a gesture);
  keys      the keyboard, as the browser delivers it: the arrows move the menu's focus off PLAY
            and back, Return opens the garage, Escape closes it; in level 1 the held up arrow
            drives the car off the start;
  mouse     the mouse: hovering a button focuses it, a click on PLAY opens the garage; in level
            1 a press on the 3-D view brings the driving pads and one held on the gas pad drives;
  pad       a gamepad, faked in the page (headless Chromium has none) as the browser's Gamepad
            API shows one: present from the start, the game does not say it has none, its
            d-pad moves the focus and A opens the garage; plugged in later, it is taken too;
  readpixels  a screenshot the game takes of itself on WebGL 2 (RGBA read back as RGB): the
            menu's colours, the right way up, as the browser's own screenshot shows them;
  nowebgl   a browser without WebGL 2 gets plain words on the page and no game;
  badurl    options out of range or unknown are ignored, one console line each, and the rest count;
  quota     storage that fills up during play (every IndexedDB write refused): the game plays on
            and says so once, on the console and on the page;
  fps       frames per second on level 2 at the window's size, over --fps-seconds.

The game is read through Module.ask(LINE): one scenario line that only looks (expect ...,
print ...), answered as a scenario run on the desktop answers it, so every check reads the
same words the desktop's scenarios do.

Exit 0 when every check asked for held, 1 when one failed, 77 (a skip for ctest) when the site
or Chromium is missing, with one line saying how to get it.

  tools/web-page-test.py [--site DIR] [--checks menu,keys,fps,...] [--size 1280x720]
"""
import argparse
import base64
import contextlib
import functools
import http.server
import json
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_read import decode_png  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


class Socket:
    """The client side of a websocket (RFC 6455): text frames out (masked), frames in."""

    def __init__(self, url):
        m = re.match(r"ws://([^/:]+):(\d+)(/.*)", url)
        self.sock = socket.create_connection((m.group(1), int(m.group(2))))
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall(
            (f"GET {m.group(3)} HTTP/1.1\r\nHost: {m.group(1)}:{m.group(2)}\r\n"
             "Upgrade: websocket\r\nConnection: Upgrade\r\n"
             f"Sec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n").encode())
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = self.sock.recv(1)
            if not chunk:
                raise ConnectionError("the browser closed the websocket during its handshake")
            head += chunk
        if b" 101 " not in head.split(b"\r\n")[0]:
            raise ConnectionError("the browser refused the websocket: " + head.decode(errors="replace"))

    def _read(self, n):
        out = b""
        while len(out) < n:
            chunk = self.sock.recv(n - len(out))
            if not chunk:
                raise ConnectionError("the browser closed the websocket")
            out += chunk
        return out

    def send(self, text):
        data = text.encode()
        head = bytes([0x81])
        n = len(data)
        if n < 126:
            head += bytes([0x80 | n])
        elif n < 65536:
            head += bytes([0x80 | 126]) + struct.pack(">H", n)
        else:
            head += bytes([0x80 | 127]) + struct.pack(">Q", n)
        mask = os.urandom(4)
        self.sock.sendall(head + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(data)))

    def receive(self, timeout):
        """One whole message (fragments joined), or None when none came within `timeout`."""
        self.sock.settimeout(timeout)
        try:
            first = self._read(2)
        except socket.timeout:
            return None
        self.sock.settimeout(None)
        message = b""
        while True:
            fin, opcode, n = first[0] & 0x80, first[0] & 0x0F, first[1] & 0x7F
            if n == 126:
                n = struct.unpack(">H", self._read(2))[0]
            elif n == 127:
                n = struct.unpack(">Q", self._read(8))[0]
            payload = self._read(n)
            if opcode == 8:
                raise ConnectionError("the browser closed the websocket")
            if opcode in (0, 1, 2):
                message += payload
            if fin and opcode in (0, 1, 2):
                return message.decode(errors="replace")
            first = self._read(2)


class Page:
    """One browser tab over the DevTools protocol, collecting the console's lines."""

    def __init__(self, ws_url):
        self.ws = Socket(ws_url)
        self.next_id = 0
        self.lines = []
        self.last_printed, self.repeats = None, 0
        for method in ("Runtime.enable", "Page.enable", "Log.enable"):
            self.call(method)

    def size(self, width, height):
        # The page's inner size, whatever the headless window's frame takes.
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=1, mobile=False)

    def call(self, method, **params):
        self.next_id += 1
        wanted = self.next_id
        self.ws.send(json.dumps({"id": wanted, "method": method, "params": params}))
        while True:
            message = self._event(30.0)
            if message is None:
                raise TimeoutError(f"no answer from the browser to {method}")
            if message.get("id") == wanted:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message.get("result", {})

    def _event(self, timeout):
        text = self.ws.receive(timeout)
        if text is None:
            return None
        message = json.loads(text)
        if message.get("method") == "Runtime.consoleAPICalled":
            args = message["params"].get("args", [])
            line = " ".join(str(a.get("value", a.get("description", ""))) for a in args)
            self._line(line)
        elif message.get("method") == "Runtime.exceptionThrown":
            d = message["params"]["exceptionDetails"]
            self._line("uncaught: " + d.get("exception", {}).get("description", d.get("text", "")))
        elif message.get("method") == "Log.entryAdded":
            e = message["params"]["entry"]
            self._line(f"[browser {e.get('level')}] {e.get('text')}")
        return message

    def _line(self, line):
        self.lines.append(line)
        # A line asked again and again while a check waits is printed once, with its count.
        if line == self.last_printed:
            self.repeats += 1
            return
        if self.repeats:
            print(f"  page: (the line above {self.repeats} more times)")
        self.last_printed, self.repeats = line, 0
        print("  page: " + line, flush=True)

    def evaluate(self, expression):
        r = self.call("Runtime.evaluate", expression=expression, returnByValue=True)
        return r.get("result", {}).get("value")

    def open(self, url):
        self.lines = []
        self.call("Page.navigate", url=url)

    def wait_for(self, pattern, timeout):
        """The first console line (since the page was opened) matching `pattern`, or None."""
        regex = re.compile(pattern)
        deadline = time.monotonic() + timeout
        seen = 0
        while True:
            for line in self.lines[seen:]:
                if regex.search(line):
                    return line
            seen = len(self.lines)
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            self._event(min(left, 1.0))

    def pump(self, seconds):
        deadline = time.monotonic() + seconds
        while (left := deadline - time.monotonic()) > 0:
            self._event(min(left, 1.0))


def serve(site):
    handler = functools.partial(Quiet, directory=site)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


class Quiet(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".data": "application/octet-stream"}

    def log_message(self, *args):
        pass


def start_chromium(chromium, profile, size, extra=()):
    args = [chromium, "--headless=new", "--no-sandbox", "--no-first-run",
            "--no-default-browser-check", "--disable-gpu-sandbox",
            "--use-angle=swiftshader", "--use-gl=angle", "--enable-unsafe-swiftshader",
            "--ignore-gpu-blocklist", "--enable-webgl", "--disable-background-timer-throttling",
            "--disable-renderer-backgrounding",
            f"--window-size={size[0]},{size[1]}", f"--user-data-dir={profile}",
            "--remote-debugging-port=0", *extra, "about:blank"]
    proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    port_file = os.path.join(profile, "DevToolsActivePort")
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        if os.path.exists(port_file):
            with open(port_file) as f:
                first = f.readline().strip()
            if first:
                return proc, int(first)
        if proc.poll() is not None:
            break
        time.sleep(0.1)
    proc.kill()
    raise RuntimeError("Chromium did not open its DevTools port")


def page_socket(port):
    for _ in range(100):
        with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list") as r:
            for target in json.load(r):
                if target.get("type") == "page":
                    return target["webSocketDebuggerUrl"]
        time.sleep(0.1)
    raise RuntimeError("Chromium has no page to drive")


def scene_loaded(page, index, timeout):
    """The line the page prints when scene `index` (0 boot, 1 menu, 2 level) has loaded."""
    return page.wait_for(rf"^\[ *[0-9.]+ s\] scene {index} ", timeout)


def check_menu(page, base, args, shot_file=None):
    t0 = time.monotonic()
    page.open(base + "index.html")
    while not page.evaluate("typeof Module !== 'undefined' && Module.framesDrawn ? 1 : 0"):
        if time.monotonic() - t0 > args.timeout:
            return "no frame was drawn"
        page.pump(0.05)
    print(f"  menu: first frame {time.monotonic() - t0:.2f} s after the page was asked for")
    if not scene_loaded(page, 1, args.timeout):
        return "the menu scene never loaded"
    page.pump(3.0)  # a few frames of it drawn
    shot = page.call("Page.captureScreenshot", format="png")["data"]
    png = base64.b64decode(shot)
    shot_file = args.screenshot if shot_file is None else shot_file
    if shot_file:
        with open(shot_file, "wb") as f:
            f.write(png)
        print(f"  menu screenshot: {shot_file}")
    width, height, pixels = png_pixels(png)
    # Colours told apart at 5 bits a channel, over every 4th pixel of every 4th row.
    colours = {tuple(c >> 3 for c in pixels[y][x]) for y in range(0, height, 4) for x in range(0, width, 4)}
    print(f"  menu: {width} x {height} screenshot, {len(colours)} distinct colours")
    if len(colours) < 16:
        return f"the menu looks blank: {len(colours)} colours in the screenshot"
    # A refused call can leave the 3-D view black under a UI that still has its colours.
    errors = [l for l in page.lines if "GL_INVALID" in l or "WebGL: " in l]
    if errors:
        return f"{len(errors)} WebGL errors, the first: {errors[0]}"
    return None


def png_pixels(data):
    """Width, height and rows of (r, g, b) from an 8-bit RGB or RGBA PNG, as Chromium saves them."""
    width, height, rows = decode_png(data)
    return width, height, [[tuple(r[x * 3:x * 3 + 3]) for x in range(width)] for r in rows]


def coins_line(page, timeout):
    line = page.wait_for(r"^save: -?\d+ coins$", timeout)
    return int(line.split()[1]) if line else None


def check_autoplay(page, base, args, state):
    page.open(base + "index.html?level=1&autoplay=1&seed=1")
    state["coins_before"] = coins_line(page, args.timeout)
    line = page.wait_for(r"^level 1: (finished|failed)", args.level_timeout)
    if not line:
        return "no level 1 result line on the console"
    m = re.search(r"coins \+(\d+)", line)
    state["earned"] = int(m.group(1)) if m else None
    if not line.startswith("level 1: finished in "):
        return "level 1 was not finished: " + line
    # The run's end closes the save and copies it to the storage; wait for the copy to land.
    if not page.wait_for(r"^run ended", 30):
        return "the run did not end after its result"
    deadline = time.monotonic() + 30
    while page.evaluate("Module.storageFlushing || Module.storageFlushAgain ? 1 : 0") != 0:
        if time.monotonic() > deadline:
            return "the save never reached the storage"
        page.pump(0.2)
    return None


def check_save(page, base, args, state):
    if state.get("coins_before") is None or state.get("earned") is None:
        return "needs the autoplay check's run first"
    page.open(base + "index.html")
    after = coins_line(page, args.timeout)
    want = state["coins_before"] + state["earned"]
    print(f"  save: {state['coins_before']} coins, +{state['earned']} in level 1, {after} after a reload")
    if state["earned"] <= 0:
        return "level 1 earned no coins, so the reload shows nothing"
    if after != want:
        return f"after a reload the save holds {after} coins, not {want}"
    return None


def shot(page):
    width, height, rows = png_pixels(base64.b64decode(page.call("Page.captureScreenshot", format="png")["data"]))
    return [rows[y][x] for y in range(0, height, 8) for x in range(0, width, 8)]


def check_touch(page, base, args):
    page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
    page.open(base + "index.html")
    if not scene_loaded(page, 1, args.timeout):
        return "the menu scene never loaded"
    page.pump(2.0)
    sound = "Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'"
    before_sound, before = page.evaluate(sound), shot(page)
    # PLAY sits at the middle of the 1280 x 720 reference, 275 pixels down at that size.
    x, y = args_size(args)[0] / 2, args_size(args)[1] * 275 / 720
    page.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
    page.pump(0.3)
    page.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
    page.pump(1.5)
    after_sound, after = page.evaluate(sound), shot(page)
    full = page.evaluate("document.fullscreenElement ? 'yes' : 'no'")
    changed = sum(1 for a, b in zip(before, after) if max(abs(p - q) for p, q in zip(a, b)) > 24)
    share = changed / len(before)
    print(f"  touch: sound {before_sound} -> {after_sound}, full screen {full}, "
          f"{share:.0%} of the picture changed")
    page.call("Emulation.setTouchEmulationEnabled", enabled=False)
    if share < 0.3:
        return "the tap on PLAY changed little of the picture: it did not reach the menu"
    if full != "yes":
        return "the first touch did not ask for full screen"
    if after_sound != "running":
        return f"the sound is {after_sound} after the first touch"
    return None


def args_size(args):
    return tuple(int(v) for v in args.size.split("x"))

@contextlib.contextmanager
def injected(page, source):
    """`source` runs in every page opened within the block, before the page's own scripts."""
    script = page.call("Page.addScriptToEvaluateOnNewDocument", source=source)
    try:
        yield
    finally:
        page.call("Page.removeScriptToEvaluateOnNewDocument", identifier=script["identifier"])


# The keys the checks press: DOM key names and the key codes SDL's browser backend reads.
KEY_CODES = {"ArrowUp": 38, "ArrowDown": 40, "ArrowLeft": 37, "ArrowRight": 39, "Enter": 13,
             "Escape": 27}


def ask(page, line):
    """One scenario line that only looks, run in the page: 0 held, 1 failed, 2 not run."""
    return page.evaluate(f"typeof Module !== 'undefined' && Module.ask ? Module.ask({json.dumps(line)}) : 2")


def asked_line(page, line, pattern, timeout=5.0):
    """Asks `line` (a print) and returns the first console line it printed matching `pattern`."""
    seen = len(page.lines)
    if ask(page, line) != 0:
        return None
    regex = re.compile(pattern)
    deadline = time.monotonic() + timeout
    while True:
        for printed in page.lines[seen:]:
            if regex.search(printed):
                return printed
        if time.monotonic() > deadline:
            return None
        page.pump(0.05)


def where(page, path):
    """The window pixel `mouse down PATH` aims at in a scenario (the widget's centre)."""
    line = asked_line(page, f"print at {path}", "^" + re.escape(path) + r" = ")
    if not line:
        return None
    x, y = line.split(" = ")[1].split()
    return float(x), float(y)


def ask_until(page, line, timeout):
    """Asks `line` each few frames until it holds; False when it did not within `timeout`."""
    deadline = time.monotonic() + timeout
    while ask(page, line) != 0:
        if time.monotonic() > deadline:
            return False
        frames(page, 2)
    return True


def drawn(page):
    return page.evaluate("typeof Module !== 'undefined' && Module.framesDrawn ? Module.framesDrawn : 0")


def frames(page, n, timeout=30.0):
    """Pumps the page until it has drawn `n` more frames: the game has read its input then,
    however slowly this machine draws."""
    want = drawn(page) + n
    deadline = time.monotonic() + timeout
    while drawn(page) < want and time.monotonic() < deadline:
        page.pump(0.03)


def key(page, name, down):
    code = KEY_CODES[name]
    page.call("Input.dispatchKeyEvent", type="keyDown" if down else "keyUp", key=name, code=name,
              windowsVirtualKeyCode=code, nativeVirtualKeyCode=code)


def press_key(page, name):
    key(page, name, True)
    frames(page, 2)
    key(page, name, False)
    frames(page, 2)


def mouse(page, kind, x, y):
    # A hand moves the mouse to where it presses, and SDL presses where the mouse last moved.
    if kind != "mouseMoved":
        page.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)
    extra = {"button": "left", "clickCount": 1} if kind != "mouseMoved" else {}
    page.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, **extra)


def open_menu(page, base, args, query=""):
    page.open(base + "index.html" + query)
    if not scene_loaded(page, 1, args.timeout):
        return "the menu scene never loaded"
    if not ask_until(page, "expect focus Menu/MainPanel/Play", args.timeout):
        return "the menu's focus never came to PLAY"
    return None


def focus_walk(page, press, down, up, confirm, back):
    """The focus moved off PLAY and back by `down` and `up`, the garage opened by `confirm` and
    closed by `back`, each done through `press` and read through Module.ask."""
    press(down)
    if ask(page, "expect focus Menu/MainPanel/Play") != 1:
        return f"{down} left the focus on PLAY"
    press(up)
    if ask(page, "expect focus Menu/MainPanel/Play") != 0:
        return f"{up} did not bring the focus back to PLAY"
    press(confirm)
    if not ask_until(page, "expect active Menu/GaragePanel true", 10):
        return f"{confirm} on PLAY did not open the garage"
    if ask(page, "expect focus Menu/GaragePanel/Select") != 0:
        return "the garage opened without its focus on SELECT"
    press(back)
    if not ask_until(page, "expect active Menu/GaragePanel false", 10):
        return f"{back} did not close the garage"
    if ask(page, "expect active Menu/MainPanel true") != 0:
        return f"{back} did not go back to the home screen"
    return None


def open_level(page, base, args, query="?level=1&car=1"):
    """Level 1 from its address, up to the hand-over (the intro's lights done)."""
    page.open(base + "index.html" + query)
    if not scene_loaded(page, 2, args.timeout):
        return "level 1 never loaded"
    if not ask_until(page, "expect enabled @StartPointsAnim:VkCanvas true", 120):
        return "level 1's intro never handed the car over"
    return None


def held_drives(page, hold, release, what):
    """The car stands, then drives while `hold` holds its input: read as the scenarios do."""
    if ask(page, "expect speed @PlayerScript 0 1") != 0:
        return "the car was moving before " + what
    ask(page, "print pos @PlayerScript")
    hold()
    try:
        if not ask_until(page, "expect speed @PlayerScript 20 400", 60):
            return what + " did not drive the car to 20 km/h"
    finally:
        release()
    ask(page, "print pos @PlayerScript")
    if ask(page, "expect pos @PlayerScript 0 0.7 0 2") != 1:
        return "the car is still at the start after " + what
    return None


def check_keys(page, base, args):
    why = open_menu(page, base, args)
    if why:
        return why
    why = focus_walk(page, lambda k: press_key(page, k), "ArrowDown", "ArrowUp", "Enter", "Escape")
    if why:
        return why
    why = open_level(page, base, args)
    if why:
        return why
    return held_drives(page, lambda: key(page, "ArrowUp", True), lambda: key(page, "ArrowUp", False),
                       "the held up arrow")


def check_mouse(page, base, args):
    why = open_menu(page, base, args)
    if why:
        return why
    play, settings = where(page, "Menu/MainPanel/Play"), where(page, "Menu/MainPanel/Settings")
    if not play or not settings:
        return "no place for PLAY or SETTINGS"
    # Hovering SETTINGS takes the focus from PLAY; back on PLAY it returns.
    mouse(page, "mouseMoved", *settings)
    frames(page, 3)
    if ask(page, "expect focus Menu/MainPanel/Settings") != 0:
        return "hovering SETTINGS did not focus it"
    x, y = play
    mouse(page, "mouseMoved", x, y)
    frames(page, 3)
    if ask(page, "expect focus Menu/MainPanel/Play") != 0:
        return "hovering PLAY did not focus it"
    mouse(page, "mousePressed", x, y)
    frames(page, 2)
    mouse(page, "mouseReleased", x, y)
    if not ask_until(page, "expect active Menu/GaragePanel true", 10):
        return "a click on PLAY did not open the garage"
    why = open_level(page, base, args)
    if why:
        return why
    if ask(page, "expect active VkCanvas/Brake false") != 0:
        return "the driving pads showed before the mouse was used"
    w, h = args_size(args)
    mouse(page, "mousePressed", w / 2, h * 400 / 720)
    frames(page, 2)
    mouse(page, "mouseReleased", w / 2, h * 400 / 720)
    if not ask_until(page, "expect active VkCanvas/Brake true", 10):
        return "a press on the 3-D view did not bring the driving pads"
    # The level shows one of its two gas pads (the one beside the nitro button, or the other).
    shown = [p for p in ("VkCanvas/Race", "VkCanvas/WheelRace")
             if ask(page, f"expect active {p} true") == 0]
    gas = where(page, shown[0]) if shown else None
    if not gas:
        return "no place for the gas pad"
    return held_drives(page, lambda: mouse(page, "mousePressed", *gas),
                       lambda: mouse(page, "mouseReleased", *gas), "the mouse held on the gas pad")


# A pad as the browser's Gamepad API shows one (a "standard" layout: A 0, B 1, d-pad up 12 and
# down 13), in place of navigator.getGamepads before the page's scripts run. Present from the
# start, or plugged in later by window.testPad.plug(), which the browser tells with a
# gamepadconnected event.
FAKE_PAD = """
(() => {
  const pad = { id: 'Test pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard',
                timestamp: 1, axes: [0, 0, 0, 0],
                buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
  let shown = PRESENT;
  Object.defineProperty(Navigator.prototype, 'getGamepads', { configurable: true,
      value: function () { return shown ? [pad] : []; } });
  window.testPad = {
    button(i, down) {
      pad.buttons[i] = { pressed: down, touched: down, value: down ? 1 : 0 };
      pad.timestamp += 1;
    },
    plug() {
      shown = true;
      const e = new Event('gamepadconnected');
      Object.defineProperty(e, 'gamepad', { value: pad });
      window.dispatchEvent(e);
    },
  };
})();"""
PAD_BUTTONS = {"A": 0, "B": 1, "d-pad up": 12, "d-pad down": 13}


def press_pad(page, name):
    page.evaluate(f"window.testPad.button({PAD_BUTTONS[name]}, true)")
    frames(page, 2)
    page.evaluate(f"window.testPad.button({PAD_BUTTONS[name]}, false)")
    frames(page, 2)


def check_pad(page, base, args):
    for present in (True, False):
        with injected(page, FAKE_PAD.replace("PRESENT", "true" if present else "false")):
            why = open_menu(page, base, args)
            if why:
                return why
            frames(page, 3)
            said_none = any("no gamepad" in l for l in page.lines)
            print(f"  pad {'from the start' if present else 'plugged in later'}: "
                  f"the game {'said' if said_none else 'did not say'} it had none")
            if present and said_none:
                return "the game did not see the pad there from the start"
            if not present:
                if not said_none:
                    return "the game did not say it had no pad"
                page.evaluate("window.testPad.plug()")
                frames(page, 3)
            why = focus_walk(page, lambda b: press_pad(page, b), "d-pad down", "d-pad up", "A", "B")
            if why:
                return ("" if present else "plugged in later: ") + why
    return None


def grid(width, height, rows, n=8):
    """Mean colours of an n x n grid over the picture."""
    out = []
    for gy in range(n):
        for gx in range(n):
            ys = range(gy * height // n, (gy + 1) * height // n, 6)
            xs = range(gx * width // n, (gx + 1) * width // n, 6)
            cells = [rows[y][x] for y in ys for x in xs]
            out.append(tuple(sum(c[i] for c in cells) / len(cells) for i in range(3)))
    return out


def grid_gap(a, b):
    return sum(abs(p - q) for ca, cb in zip(a, b) for p, q in zip(ca, cb)) / (3 * len(a))


def check_readpixels(page, base, args):
    why = open_menu(page, base, args)
    if why:
        return why
    page.pump(2.0)
    if ask(page, "screenshot /tmp/menu.png") != 0:
        return "the game could not take a screenshot of itself"
    game_png = base64.b64decode(page.evaluate(
        "(() => { const b = Module.FS.readFile('/tmp/menu.png'); let s = '';"
        " for (let i = 0; i < b.length; i += 8192) s += String.fromCharCode.apply(null, b.subarray(i, i + 8192));"
        " return btoa(s); })()"))
    browser_png = base64.b64decode(page.call("Page.captureScreenshot", format="png")["data"])
    gw, gh, game = png_pixels(game_png)
    bw, bh, browser = png_pixels(browser_png)
    if args.readpixels_screenshot:
        with open(args.readpixels_screenshot, "wb") as f:
            f.write(game_png)
    if (gw, gh) != (bw, bh):
        return f"the game's screenshot is {gw} x {gh}, the page {bw} x {bh}"
    colours = {tuple(c >> 3 for c in game[y][x]) for y in range(0, gh, 4) for x in range(0, gw, 4)}
    a, b = grid(gw, gh, game), grid(bw, bh, browser)
    gap = grid_gap(a, b)
    flipped = grid_gap(grid(gw, gh, game[::-1]), b)
    swapped = grid_gap([(c[2], c[1], c[0]) for c in a], b)
    print(f"  readpixels: {gw} x {gh}, {len(colours)} colours; off the browser's picture by "
          f"{gap:.1f} a channel (upside down {flipped:.1f}, red and blue swapped {swapped:.1f})")
    if len(colours) < 16:
        return f"the game's screenshot looks blank: {len(colours)} colours"
    if gap > 12 or gap >= min(flipped, swapped):
        return "the game's screenshot is not the picture the browser shows"
    return None


def check_nowebgl(page, base, args):
    # A browser with WebGL 2 turned off: asked for a webgl2 context, the canvas gives none.
    with injected(page, """
        const real = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
            return kind === 'webgl2' ? null : real.call(this, kind, ...rest); };"""):
        page.open(base + "index.html")
        if not page.wait_for(r"needs WebGL 2", args.timeout):
            return "the page did not say it needs WebGL 2"
        page.pump(3.0)
        shown = page.evaluate("(() => { const m = document.getElementById('message');"
                              " return m.style.display === 'block' ? m.textContent : ''; })()")
        started = page.evaluate("typeof Module !== 'undefined' && Module.framesDrawn ? 1 : 0")
        print(f"  nowebgl: the page shows \"{shown}\"")
        if "WebGL 2" not in shown:
            return "the words are not shown on the page"
        if started:
            return "the game drew frames without WebGL 2"
        return None


def check_badurl(page, base, args):
    page.open(base + "index.html?car=9&seed=x&speed=9&level=3")
    if not scene_loaded(page, 2, args.timeout):
        return "level=3 did not start the level beside the ignored options"
    ignored = [l for l in page.lines if l.startswith("stuntdrive: ignored ?")]
    print(f"  badurl: {len(ignored)} options ignored")
    want = ["?car=9: --car needs a car number from 1 to 4, found 9",
            "?seed=x: --seed needs a whole number", "?speed=9: the page knows"]
    for w in want:
        if not any(w in l for l in ignored):
            return f"no console line saying it ignored {w.split(':')[0]}"
    if len(ignored) != len(want):
        return f"{len(ignored)} lines about ignored options, not {len(want)}"
    if ask(page, "expect static MainMenu levelNo 3") != 0:
        return "level=3 did not count beside the ignored options"
    # The car the menu's start gives a level started without it, as on the desktop.
    if ask(page, "expect static MainMenu carNumber 1") != 0:
        return "car=9 was not ignored"
    return None


def game_env(values):
    """A script setting the game's environment (the variables the desktop reads too) before main."""
    sets = "; ".join(f"ENV[{json.dumps(k)}] = {json.dumps(v)}" for k, v in values.items())
    return """
        Object.defineProperty(window, 'Module', { configurable: true,
            get() { return this.sdModule; },
            set(m) { m.preRun = [function () { SETS; }]; this.sdModule = m; } });""".replace("SETS", sets)


def check_full(page, base, args):
    # A phone's GPU gets the full tier with multisampling, which SwiftShader would not: asked
    # for through the game's environment.
    with injected(page, game_env({**args.env, "STUNTDRIVE_MSAA": "4", "STUNTDRIVE_QUALITY": "full"})):
        return check_menu(page, base, args, shot_file=args.full_screenshot)


def check_denied(page, base, args):
    # Storage as a private window may refuse it: IndexedDB there, but opening it fails.
    with injected(page, """
        Object.defineProperty(window, 'indexedDB', { value: { open() {
            throw new DOMException('The user denied permission to access the database.', 'SecurityError'); } } });"""):
        page.open(base + "index.html?level=1")
        if not scene_loaded(page, 2, args.timeout):
            return "the game did not play on without storage"
        page.pump(3.0)
        said = [l for l in page.lines if "progress will be gone" in l]
        notice = page.evaluate("document.getElementById('notice').style.display")
        print(f"  denied: {len(said)} console line(s) about it, notice {notice}")
        if len(said) != 1:
            return f"{len(said)} lines about the missing storage, not one"
        if notice != "block":
            return "the page does not tell the player"
        return None


def load_average():
    """The last minute's load average, as uptime shows it ('?' where the system has none)."""
    try:
        with open("/proc/loadavg") as f:
            return f.read().split()[0]
    except OSError:
        return "?"


def check_quota(page, base, args):
    # Storage that fills up during play: IndexedDB opened and read, then every write refused.
    page.open(base + "index.html?level=1&autoplay=1&seed=1")
    if not page.wait_for(r"^level 1 started", args.timeout):
        return "level 1 never started"
    before = page.evaluate("Module.storageFlushes || 0")
    page.evaluate("""IDBObjectStore.prototype.put = function () {
        throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); }""")
    # Each save point the autopilot passes is a commit and a copy.
    if not page.wait_for(r"would not keep the progress", 120):
        return "a copy refused was not told on the console"
    notice = page.evaluate("document.getElementById('notice').style.display")
    deadline = time.monotonic() + 120
    while page.evaluate("Module.storageFlushes || 0") < before + 2 and time.monotonic() < deadline:
        page.pump(0.5)
    copies = page.evaluate("Module.storageFlushes || 0") - before
    said = [l for l in page.lines if "would not keep the progress" in l]
    f0 = drawn(page)
    frames(page, 5)
    print(f"  quota: {copies} copies refused, {len(said)} console line(s) about it, notice {notice}")
    if notice != "block":
        return "the page does not tell the player"
    if copies < 2:
        return f"only {copies} copies were tried after the storage filled up"
    if len(said) != 1:
        return f"{len(said)} lines about the full storage, not one"
    if drawn(page) < f0 + 5:
        return "the game stopped with the storage full"
    return None


def usable_cores():
    """The cores this process may run on (a container's share, not the machine's count)."""
    return len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count()


def check_fps(page, base, args):
    page.open(base + "index.html?level=2&autoplay=1&seed=1")
    if not page.wait_for(r"^level 2 started", args.timeout):
        return "level 2 never started"
    page.pump(2.0)  # past the first frames, which make the scene's textures
    f0, w0 = page.evaluate("[Module.framesDrawn, Module.frameWorkMs]")
    t0, load0 = time.monotonic(), load_average()
    page.pump(args.fps_seconds)
    f1, w1 = page.evaluate("[Module.framesDrawn, Module.frameWorkMs]")
    load1 = load_average()
    fps = (f1 - f0) / (time.monotonic() - t0)
    size = page.evaluate("[Module.canvas.width, Module.canvas.height].join(' x ')")
    work = (w1 - w0) / max(f1 - f0, 1)
    memory = page.evaluate("typeof HEAP8 !== 'undefined' ? HEAP8.length : 0")
    print(f"  memory: the game's WebAssembly heap is {memory / 2**20:.0f} MiB")
    gpu = page.evaluate("""(() => { const g = document.createElement('canvas').getContext('webgl2');
        const e = g && g.getExtension('WEBGL_debug_renderer_info');
        return e ? g.getParameter(e.UNMASKED_RENDERER_WEBGL) : '?'; })()""")
    print(f"  WebGL 2 renderer: {gpu}")
    print(f"  fps: {fps:.1f} on level 2 at {size} over {args.fps_seconds:.0f} s ({f1 - f0} frames, "
          f"{work:.1f} ms of each in the game's step and draw calls); the machine's load average "
          f"{load0} at the start, {load1} at the end, with {usable_cores()} cores to run on")
    if args.level_screenshot:
        with open(args.level_screenshot, "wb") as f:
            f.write(base64.b64decode(page.call("Page.captureScreenshot", format="png")["data"]))
        print(f"  level 2 screenshot: {args.level_screenshot}")
    if args.min_fps and fps < args.min_fps:
        return f"{fps:.1f} fps is under {args.min_fps}"
    return None


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--site", default=os.path.join(ROOT, "build", "web"))
    ap.add_argument("--chromium", default=shutil.which("chromium") or "")
    ap.add_argument("--checks", default="menu,full,autoplay,save,denied,touch,keys,mouse,pad,"
                    "readpixels,nowebgl,badurl,quota")
    ap.add_argument("--size", default="1280x720")
    ap.add_argument("--timeout", type=float, default=60.0, help="seconds for a page to start")
    ap.add_argument("--level-timeout", type=float, default=400.0)
    ap.add_argument("--fps-seconds", type=float, default=20.0)
    ap.add_argument("--min-fps", type=float, default=0.0)
    ap.add_argument("--screenshot", default="", help="the menu check's screenshot, kept")
    ap.add_argument("--full-screenshot", default="", help="the full check's menu, kept")
    ap.add_argument("--level-screenshot", default="", help="the fps check's, at its end")
    ap.add_argument("--readpixels-screenshot", default="", help="the game's own, kept")
    ap.add_argument("--game-env", action="append", default=[], metavar="NAME=VALUE",
                    help="the game's environment in every page (STUNTDRIVE_RENDER_SCALE=0.5)")
    ap.add_argument("--chromium-flag", action="append", default=[], metavar="FLAG",
                    help="one more flag for Chromium, after the test's own (to measure with)")
    args = ap.parse_args()
    args.env = dict(v.split("=", 1) for v in args.game_env if "=" in v)
    if not os.path.exists(os.path.join(args.site, "stuntdrive.wasm")):
        print(f"skipped: no browser build in {args.site}; tools/build-web.sh makes it")
        return 77
    if not args.chromium:
        print("skipped: no chromium to run the page in (apt-get install chromium)")
        return 77
    size = args_size(args)
    server = serve(args.site)
    base = f"http://127.0.0.1:{server.server_address[1]}/"
    profile = tempfile.mkdtemp(prefix="stuntdrive-web-")
    proc = None
    failed = []
    try:
        proc, port = start_chromium(args.chromium, profile, size, args.chromium_flag)
        page = Page(page_socket(port))
        page.size(*size)
        if args.env:
            page.call("Page.addScriptToEvaluateOnNewDocument", source=game_env(args.env))
        state = {}
        for name in args.checks.split(","):
            print(f"== {name}", flush=True)
            t0 = time.monotonic()
            if name == "menu":
                why = check_menu(page, base, args)
            elif name == "autoplay":
                why = check_autoplay(page, base, args, state)
            elif name == "save":
                why = check_save(page, base, args, state)
            elif name == "full":
                why = check_full(page, base, args)
            elif name == "denied":
                why = check_denied(page, base, args)
            elif name == "touch":
                why = check_touch(page, base, args)
            elif name == "fps":
                why = check_fps(page, base, args)
            elif name == "keys":
                why = check_keys(page, base, args)
            elif name == "mouse":
                why = check_mouse(page, base, args)
            elif name == "pad":
                why = check_pad(page, base, args)
            elif name == "readpixels":
                why = check_readpixels(page, base, args)
            elif name == "nowebgl":
                why = check_nowebgl(page, base, args)
            elif name == "badurl":
                why = check_badurl(page, base, args)
            elif name == "quota":
                why = check_quota(page, base, args)
            else:
                why = "no such check"
            took = time.monotonic() - t0
            print(f"== {name}: {'FAILED: ' + why if why else 'passed'} ({took:.0f} s)", flush=True)
            if why:
                failed.append(name)
    finally:
        if proc:
            proc.terminate()
            try:
                proc.wait(10)
            except subprocess.TimeoutExpired:
                proc.kill()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
    if failed:
        print("failed: " + ", ".join(failed))
        return 1
    print("every check passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
