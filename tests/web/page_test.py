#!/usr/bin/python3
"""The web build played in a real browser: Debian's chromium, headless, driven over its DevTools protocol.

  page_test.py BUILD_WEB_DIR [--shots DIR]

Serves BUILD_WEB_DIR on a free port of 127.0.0.1 and, in a browser profile of its own (a scratch folder
removed afterwards):
  1. opens the page and waits for its first frame: the splash (its title's yellow), then the first-run
     question, answered with Enter, then the main menu (its green and blue buttons); screenshots of each;
  2. opens it with ?autoplay&level=1 and waits for the autopilot's line that level 1 is complete;
  3. opens it again and finds the progress kept: the game says it loaded saves from this browser, and the
     store in IndexedDB holds level 2 unlocked;
  A page built without navigation (scripts/web leaves without-navigation.txt beside it) plays no level: there
  step 2 is left out, saying so, and step 3 finds the first-run answer kept instead ("IsFirstTime" in the
  store, and the menu comes without the question).
  4. checks that the console had no error and no uncaught exception, and that the first visit said once
     that it started fresh.
Prints the first-frame time and the level's play time. Exit 0 when every check passed.
"""
import argparse
import base64
import functools
import http.server
import json
import os
import shutil
import signal
import sqlite3
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request
import zlib

try:
    import websocket  # Debian's python3-websocket
except ImportError:
    sys.exit("page_test: needs Debian's python3-websocket (apt-get install python3-websocket)")

VIEW_W, VIEW_H = 1280, 720


def fail(message):
    raise AssertionError(message)


# --- pictures ----------------------------------------------------------------------------------------

def decode_png(data):
    """(width, height, rows of RGB tuples) of an 8-bit RGB or RGBA, non-interlaced PNG, as browsers write."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("the screenshot is not a PNG")
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                fail("unexpected PNG layout (depth %d, colour %d, interlace %d)" % (depth, colour, interlace))
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, rows, channels


class Picture:
    def __init__(self, png):
        self.png = png
        self.width, self.height, self.rows, self.channels = decode_png(png)

    def pixel(self, x, y):
        at = x * self.channels
        return tuple(self.rows[y][at:at + 3])

    def share(self, box, test, step=4):
        """Share of the pixels in `box` (fractions of the picture: x0, y0, x1, y1) for which test(r, g, b)."""
        x0, y0, x1, y1 = (int(box[0] * self.width), int(box[1] * self.height),
                          int(box[2] * self.width), int(box[3] * self.height))
        hits = total = 0
        for y in range(y0, y1, step):
            for x in range(x0, x1, step):
                total += 1
                hits += bool(test(*self.pixel(x, y)))
        return hits / max(total, 1)

    def colours(self):
        return len({self.pixel(x, y) for y in range(0, self.height, 16) for x in range(0, self.width, 16)})


def title_yellow(r, g, b):
    return r > 200 and 150 < g < 235 and b < 120


def button_green(r, g, b):
    return g > r + 50 and g > b + 30 and r < 90


def button_blue(r, g, b):
    return b > r + 80 and b > g + 40


# The splash: the title's yellow at the top middle, no menu buttons at the left.
SPLASH_TITLE = (0.34, 0.07, 0.66, 0.15)
# The menu: the green Play button and the blue buttons under it, in the left column.
MENU_PLAY = (0.06, 0.27, 0.30, 0.36)
MENU_MORE = (0.06, 0.42, 0.30, 0.48)


def is_splash(p):
    return p.share(SPLASH_TITLE, title_yellow) > 0.15 and p.share(MENU_PLAY, button_green) < 0.2


def is_menu(p):
    return p.share(MENU_PLAY, button_green) > 0.6 and p.share(MENU_MORE, button_blue) > 0.6


# --- the browser ---------------------------------------------------------------------------------------

class DevTools:
    """One page of the browser over the DevTools protocol; every event is kept, in order."""

    def __init__(self, ws_url):
        self.ws = websocket.create_connection(ws_url, timeout=60, suppress_origin=True)
        self.next_id = 0
        self.events = []

    def close(self):
        self.ws.close()

    def _read(self, timeout):
        self.ws.settimeout(timeout)
        try:
            message = json.loads(self.ws.recv())
        except websocket.WebSocketTimeoutException:
            return None
        if "method" in message:
            self.events.append(message)
        return message

    def call(self, method, timeout=60, **params):
        self.next_id += 1
        mine = self.next_id
        self.ws.send(json.dumps({"id": mine, "method": method, "params": params}))
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            message = self._read(max(0.05, deadline - time.monotonic()))
            if message and message.get("id") == mine:
                if "error" in message:
                    fail("%s: %s" % (method, message["error"]))
                return message.get("result", {})
        fail("%s: no answer in %d s" % (method, timeout))

    def pump(self, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self._read(max(0.01, deadline - time.monotonic()))

    def evaluate(self, expression, timeout=60):
        r = self.call("Runtime.evaluate", timeout=timeout, expression=expression, awaitPromise=True,
                      returnByValue=True)
        if "exceptionDetails" in r:
            fail("page script failed: %s" % r["exceptionDetails"].get("text"))
        return r["result"].get("value")

    def screenshot(self):
        return Picture(base64.b64decode(self.call("Page.captureScreenshot", format="png")["data"]))

    def key(self, code, key, vk):
        for kind in ("keyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", type=kind, code=code, key=key, windowsVirtualKeyCode=vk,
                      nativeVirtualKeyCode=vk)

    def console_lines(self, since=0):
        """(kind, text) of each console call and log entry from event `since` on."""
        out = []
        for e in self.events[since:]:
            if e["method"] == "Runtime.consoleAPICalled":
                args = e["params"].get("args", [])
                out.append((e["params"]["type"], " ".join(str(a.get("value", a.get("description", ""))) for a in args)))
            elif e["method"] == "Runtime.exceptionThrown":
                d = e["params"]["exceptionDetails"]
                out.append(("exception", d.get("exception", {}).get("description", d.get("text", ""))))
            elif e["method"] == "Log.entryAdded":
                entry = e["params"]["entry"]
                out.append(("log-" + entry["level"], entry.get("text", "") + " " + entry.get("url", "")))
        return out


def serve(folder):
    handler = functools.partial(Quiet, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


class Quiet(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".js": "text/javascript", ".data": "application/octet-stream"}

    def log_message(self, *args):
        pass

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()


def start_browser(profile):
    browser = shutil.which("chromium")
    if not browser:
        fail("no chromium (Debian package chromium)")
    # Software drawing: WebGL 2 through ANGLE on SwiftShader, as on a machine without a GPU.
    args = [browser, "--headless=new", "--no-sandbox", "--remote-debugging-port=0", "--user-data-dir=" + profile,
            "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
            "--no-first-run", "--no-default-browser-check", "--disable-extensions", "--mute-audio",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--window-size=%d,%d" % (VIEW_W, VIEW_H), "about:blank"]
    proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=open(os.path.join(profile, "..", "browser.log"), "w"), start_new_session=True)
    port_file = os.path.join(profile, "DevToolsActivePort")
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        if proc.poll() is not None:
            fail("chromium exited at start (code %s)" % proc.returncode)
        if os.path.exists(port_file):
            lines = open(port_file).read().split()
            if len(lines) >= 2:
                return proc, int(lines[0])
        time.sleep(0.1)
    fail("chromium gave no DevTools port in 30 s")


def page_target(port):
    """A new tab of its own, so no start-up page of the browser stands in the way."""
    request = urllib.request.Request("http://127.0.0.1:%d/json/new?about:blank" % port, method="PUT")
    with urllib.request.urlopen(request, timeout=30) as r:
        return json.load(r)["webSocketDebuggerUrl"]


# --- the checks ----------------------------------------------------------------------------------------

def wait_for(dev, what, check, timeout, every=0.25):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        result = check()
        if result:
            return result
        dev.pump(every)
    fail("%s: not seen within %d s" % (what, timeout))


def console_has(dev, since, text):
    return any(text in line for _, line in dev.console_lines(since))


def open_page(dev, url):
    """Opens `url` and waits for its load event; the index of its first event and when it was asked for."""
    mark = len(dev.events)
    asked = time.monotonic()
    result = dev.call("Page.navigate", url=url)
    if result.get("errorText"):
        fail("%s: %s" % (url, result["errorText"]))
    wait_for(dev, url + " loaded", lambda: any(e["method"] == "Page.loadEventFired" for e in dev.events[mark:]), 60,
             every=0.05)
    return mark, asked


# IDBFS keeps each file of the folder as a record of the database named after the folder; the store is
# its database file and, between checkpoints, its write-ahead journal.
READ_STORE_JS = """
(async () => {
  const out = {};
  for (const info of await indexedDB.databases()) {
    const db = await new Promise((ok, no) => { const r = indexedDB.open(info.name); r.onsuccess = () => ok(r.result); r.onerror = () => no(r.error); });
    if (!db.objectStoreNames.contains("FILE_DATA")) { db.close(); continue; }
    const all = await new Promise((ok, no) => {
      const tx = db.transaction("FILE_DATA", "readonly"), s = tx.objectStore("FILE_DATA");
      const keys = s.getAllKeys(), values = s.getAll();
      tx.oncomplete = () => ok([keys.result, values.result]); tx.onerror = () => no(tx.error);
    });
    db.close();
    all[0].forEach((key, i) => {
      const name = String(key).split("/").pop();
      const bytes = all[1][i].contents;
      if ((name === "settings.db" || name === "settings.db-wal") && bytes) {
        let text = ""; for (let j = 0; j < bytes.length; j++) text += String.fromCharCode(bytes[j]);
        out[name] = btoa(text);
      }
    });
  }
  return out;
})()
"""


def saved_keys(dev, scratch):
    files = dev.evaluate(READ_STORE_JS)
    if "settings.db" not in files:
        fail("IndexedDB holds no settings store (files: %s)" % sorted(files))
    folder = tempfile.mkdtemp(dir=scratch)
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(base64.b64decode(data))
    db = sqlite3.connect(os.path.join(folder, "settings.db"))
    try:
        return dict(db.execute("SELECT key, value FROM settings"))
    finally:
        db.close()


def check_console(dev):
    # The browser asks for /favicon.ico on its own when a page names no icon; that is not the game's.
    errors = [(kind, line) for kind, line in dev.console_lines()
              if kind in ("error", "assert", "exception", "log-error") and not line.endswith("/favicon.ico")]
    if errors:
        fail("the console had errors:\n  " + "\n  ".join("%s: %s" % e for e in errors[:20]))


def run(web_dir, shots):
    if not os.path.isfile(os.path.join(web_dir, "index.html")):
        fail("%s has no index.html: build the page with scripts/web first" % web_dir)
    marker = os.path.join(web_dir, "without-navigation.txt")
    playable = not os.path.exists(marker)
    without_navigation = "" if playable else open(marker).read()
    scratch = tempfile.mkdtemp(prefix="mallcart-page-test-")
    server = proc = dev = None
    started = time.monotonic()
    try:
        server = serve(web_dir)
        base = "http://127.0.0.1:%d/index.html" % server.server_address[1]
        profile = os.path.join(scratch, "profile")
        os.mkdir(profile)
        proc, port = start_browser(profile)
        dev = DevTools(page_target(port))
        for domain in ("Page.enable", "Runtime.enable", "Log.enable"):
            dev.call(domain)
        dev.call("Emulation.setDeviceMetricsOverride", width=VIEW_W, height=VIEW_H, deviceScaleFactor=1, mobile=False)

        def keep(picture, name):
            if shots:
                with open(os.path.join(shots, name), "wb") as f:
                    f.write(picture.png)

        # 1. First frame, splash, the first-run question, the menu.
        first_visit, t0 = open_page(dev, base)
        first = wait_for(dev, "the first frame", lambda: (lambda p: p if p.colours() > 8 else None)(dev.screenshot()), 60)
        first_frame = time.monotonic() - t0
        keep(first, "first_frame.png")
        splash = first if is_splash(first) else wait_for(
            dev, "the splash", lambda: (lambda p: p if is_splash(p) else None)(dev.screenshot()), 30)
        keep(splash, "splash.png")

        def menu_or_answer():
            p = dev.screenshot()
            if is_menu(p):
                return p
            if not is_splash(p):
                dev.key("Enter", "Enter", 13)  # the first-run question's focused "yes"
            return None
        menu = wait_for(dev, "the main menu", menu_or_answer, 60, every=1.0)
        keep(menu, "menu.png")
        if not console_has(dev, first_visit, "saves: none in this browser yet, starting fresh"):
            fail("the first visit did not say that it started without saves")

        if not playable:
            print("page test: %s holds without-navigation.txt (%s): no level is played; the saves are "
                  "checked by the first-run answer" % (web_dir, without_navigation.strip()))
            again, _ = open_page(dev, base)
            wait_for(dev, "the saves loaded again",
                     lambda: console_has(dev, again, "saves: loaded from this browser"), 60)
            # No key is pressed now: a kept answer means the menu comes by itself.
            wait_for(dev, "the main menu without the first-run question",
                     lambda: is_menu(dev.screenshot()), 60, every=1.0)
            keys = saved_keys(dev, scratch)
            if keys.get("IsFirstTime") != 1:
                fail("the first-run answer is not in the kept store: %s" % keys)
            check_console(dev)
            print("page test: first frame %.2f s after opening; first-run answer kept; whole test %.1f s"
                  % (first_frame, time.monotonic() - started))
            return

        # 2. Level 1 played by the autopilot to its end.
        level_visit, t1 = open_page(dev, base + "?autoplay&level=1")

        def level_done():
            if console_has(dev, level_visit, "autopilot: level 1 complete"):
                return True
            # The game's own failures ("mallcart: ..." on its error output) and the end of its run: no use
            # waiting on.
            stopped = [line for kind, line in dev.console_lines(level_visit)
                       if kind in ("error", "exception") or "the run ended" in line]
            if stopped:
                fail("level 1 stopped before it was complete:\n  " + "\n  ".join(stopped[:10]))
            return False
        wait_for(dev, "level 1 complete", level_done, 300, every=1.0)
        level_time = time.monotonic() - t1
        keep(dev.screenshot(), "level1_complete.png")
        lines = [line for _, line in dev.console_lines(level_visit)]
        if any("could not save" in line for line in lines):
            fail("a write was not kept: " + next(line for line in lines if "could not save" in line))

        # 3. Opened again: the saves come back.
        again, _ = open_page(dev, base)
        wait_for(dev, "the saves loaded again", lambda: console_has(dev, again, "saves: loaded from this browser"), 60)
        keys = saved_keys(dev, scratch)
        if keys.get("UnlockLevels", 0) < 2:
            fail("level 2 is not unlocked in the kept store: %s" % keys)
        if console_has(dev, again, "starting fresh"):
            fail("the page started fresh although saves were kept")

        # 4. A clean console.
        check_console(dev)
        print("page test: first frame %.2f s after opening; level 1 complete %.1f s after opening; "
              "UnlockLevels %d; whole test %.1f s" % (first_frame, level_time, keys["UnlockLevels"],
                                                       time.monotonic() - started))
    finally:
        if dev:
            try:
                dev.call("Browser.close", timeout=10)
            except Exception:
                pass
            dev.close()
        if proc:
            try:
                proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                pass
            # The browser's helpers share its process group (its own session); none outlives the test.
            try:
                os.killpg(proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            proc.wait()
        if server:
            server.shutdown()
            server.server_close()
        shutil.rmtree(scratch, ignore_errors=True)


def main():
    # A test runner's time-out ends the test with SIGTERM: the browser and the scratch folder still go.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("page test: stopped from outside"))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("web_dir")
    parser.add_argument("--shots", help="keep the screenshots in this folder")
    args = parser.parse_args()
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)
    try:
        run(os.path.abspath(args.web_dir), args.shots)
    except AssertionError as e:
        print("page test FAILED: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
