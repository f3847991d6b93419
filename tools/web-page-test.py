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
  fps       frames per second on level 2 at the window's size, over --fps-seconds.

Exit 0 when every check asked for held, 1 when one failed, 77 (a skip for ctest) when the site
or Chromium is missing, with one line saying how to get it.

  tools/web-page-test.py [--site DIR] [--checks menu,autoplay,save,fps] [--size 1280x720]
"""
import argparse
import base64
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


def start_chromium(chromium, profile, size):
    args = [chromium, "--headless=new", "--no-sandbox", "--no-first-run",
            "--no-default-browser-check", "--disable-gpu-sandbox",
            "--use-angle=swiftshader", "--use-gl=angle", "--enable-unsafe-swiftshader",
            "--ignore-gpu-blocklist", "--enable-webgl", "--disable-background-timer-throttling",
            "--disable-renderer-backgrounding",
            f"--window-size={size[0]},{size[1]}", f"--user-data-dir={profile}",
            "--remote-debugging-port=0", "about:blank"]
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


def check_menu(page, base, args, shot_file=None):
    t0 = time.monotonic()
    page.open(base + "index.html")
    while not page.evaluate("typeof Module !== 'undefined' && Module.framesDrawn ? 1 : 0"):
        if time.monotonic() - t0 > args.timeout:
            return "no frame was drawn"
        page.pump(0.05)
    print(f"  menu: first frame {time.monotonic() - t0:.2f} s after the page was asked for")
    if not page.wait_for(r"^\[ *[0-9.]+ s\] scene 1 ", args.timeout):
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
    import zlib
    pos, idat, width, height, kind = 8, b"", 0, 0, 0
    while pos < len(data):
        n, tag = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if tag == b"IHDR":
            width, height, depth, kind = struct.unpack(">IIBB", body[:10])
            if depth != 8 or kind not in (2, 6) or body[12] != 0:
                raise ValueError("not an 8-bit, non-interlaced RGB(A) PNG")
        elif tag == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    bpp = 3 if kind == 2 else 4
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(width)])
        prev = line
    return width, height, rows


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
    if not page.wait_for(r"^\[ *[0-9.]+ s\] scene 1 ", args.timeout):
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


def check_full(page, base, args):
    # A phone's GPU gets the full tier with multisampling, which SwiftShader would not: asked
    # for through the game's environment (the variables the desktop reads too), set before main.
    script = page.call("Page.addScriptToEvaluateOnNewDocument", source="""
        Object.defineProperty(window, 'Module', { configurable: true,
            get() { return this.sdModule; },
            set(m) { m.preRun = [function () { ENV.STUNTDRIVE_MSAA = '4'; ENV.STUNTDRIVE_QUALITY = 'full'; }];
                     this.sdModule = m; } });""")
    try:
        return check_menu(page, base, args, shot_file=args.full_screenshot)
    finally:
        page.call("Page.removeScriptToEvaluateOnNewDocument", identifier=script["identifier"])


def check_denied(page, base, args):
    # Storage as a private window may refuse it: IndexedDB there, but opening it fails.
    script = page.call("Page.addScriptToEvaluateOnNewDocument", source="""
        Object.defineProperty(window, 'indexedDB', { value: { open() {
            throw new DOMException('The user denied permission to access the database.', 'SecurityError'); } } });""")
    try:
        page.open(base + "index.html?level=1")
        if not page.wait_for(r"^\[ *[0-9.]+ s\] scene 2 ", args.timeout):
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
    finally:
        page.call("Page.removeScriptToEvaluateOnNewDocument", identifier=script["identifier"])


def check_fps(page, base, args):
    page.open(base + "index.html?level=2&autoplay=1&seed=1")
    if not page.wait_for(r"^level 2 started", args.timeout):
        return "level 2 never started"
    page.pump(2.0)  # past the first frames, which make the scene's textures
    f0, w0 = page.evaluate("[Module.framesDrawn, Module.frameWorkMs]")
    t0 = time.monotonic()
    page.pump(args.fps_seconds)
    f1, w1 = page.evaluate("[Module.framesDrawn, Module.frameWorkMs]")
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
          f"{work:.1f} ms of each in the game's step and draw calls)")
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
    ap.add_argument("--checks", default="menu,full,autoplay,save,denied,touch")
    ap.add_argument("--size", default="1280x720")
    ap.add_argument("--timeout", type=float, default=60.0, help="seconds for a page to start")
    ap.add_argument("--level-timeout", type=float, default=400.0)
    ap.add_argument("--fps-seconds", type=float, default=20.0)
    ap.add_argument("--min-fps", type=float, default=0.0)
    ap.add_argument("--screenshot", default="", help="the menu check's screenshot, kept")
    ap.add_argument("--full-screenshot", default="", help="the full check's menu, kept")
    ap.add_argument("--level-screenshot", default="", help="the fps check's, at its end")
    args = ap.parse_args()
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
        proc, port = start_chromium(args.chromium, profile, size)
        page = Page(page_socket(port))
        page.size(*size)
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
