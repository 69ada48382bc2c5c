"""Window tests of a plug-in's editor: `zhost edit` in the build's Wine
prefix on an X display of its own (Xvfb, 24-bit, so screenshots match the
bitmaps' pixels exactly), real input through xdotool, and the host's log.

    from editsession import EditSession, read_bmp

    with EditSession(zhost, dll, prefix, args=["--param", "3=0.5"]) as s:
        shot = s.screenshot()                     # a Picture of the editor
        mark = s.mark()
        s.click(120, 140)                         # editor pixels
        s.wait_for(r"host: endEdit 0", since=mark)
        s.send("automate 3 0.25")                 # a zhost edit command, done when it returns
    # here zhost has quit (or was killed) and the display is gone

Every wait has a timeout and fails with the log's tail. The session stops
everything it started, also when the test fails or is terminated.
"""

import os
import re
import secrets
import shutil
import signal
import subprocess
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
WINE_RUN = os.path.join(HERE, "..", "..", "tools", "wine-run")
WINDOW_NAME = "^zhost edit$"
DOUBLE_CLICK_GAP = 0.6  # s; two presses closer than Windows' 500 ms are a double-click
# Wine's words when a desktop's window did not come up: programs that start
# at the same moment in one prefix race for it now and then.
WINE_DESKTOP_FAILED = "The explorer process failed to start"


class Picture:
    """RGB pixels, top row first."""

    def __init__(self, width, height, data):
        assert len(data) == width * height * 3, "picture size"
        self.width, self.height, self.data = width, height, bytes(data)

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def differences(self, other, rect=None, ignore=None):
        """Pixels of rect (left, top, right, bottom; default: all) that
        differ; ignore: rectangles left out (where controls are)."""
        x0, y0, x1, y1 = rect or (0, 0, min(self.width, other.width), min(self.height, other.height))
        ignore = ignore or []
        count = 0
        for y in range(y0, y1):
            for x in range(x0, x1):
                if any(a <= x < c and b <= y < d for a, b, c, d in ignore):
                    continue
                if self.pixel(x, y) != other.pixel(x, y):
                    count += 1
        return count

    def crop(self, rect):
        x0, y0, x1, y1 = rect
        rows = [self.data[(y * self.width + x0) * 3:(y * self.width + x1) * 3] for y in range(y0, y1)]
        return Picture(x1 - x0, y1 - y0, b"".join(rows))

    def save_ppm(self, path):
        with open(path, "wb") as f:
            f.write(b"P6 %d %d 255\n" % (self.width, self.height) + self.data)


def read_bmp(path):
    """A 24-bit uncompressed bitmap as a Picture."""
    with open(path, "rb") as f:
        d = f.read()
    offset = int.from_bytes(d[10:14], "little")
    width = int.from_bytes(d[18:22], "little", signed=True)
    height = int.from_bytes(d[22:26], "little", signed=True)
    assert int.from_bytes(d[28:30], "little") == 24, path
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(abs(height)):
        src = height - 1 - y if height > 0 else y
        row = d[offset + src * stride:offset + src * stride + width * 3]
        rows.append(bytes(b for i in range(0, len(row), 3) for b in (row[i + 2], row[i + 1], row[i])))
    return Picture(width, abs(height), b"".join(rows))


class Display:
    """An Xvfb of its own: a free display number, a private cookie."""

    def __init__(self, screen="1280x1024x24"):
        self.screen = screen
        self.process = None
        self.folder = None
        self.env = None

    def start(self):
        self.folder = tempfile.mkdtemp(prefix="zhost-xvfb-")
        auth = os.path.join(self.folder, "xauth")
        cookie = secrets.token_hex(16)
        # The server takes every cookie of its file; the client looks its
        # display up, added once the display is known.
        open(auth, "wb").close()
        subprocess.run(["xauth", "-q", "-f", auth, "add", ":65000", ".", cookie], check=True)
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", self.screen, "-nolisten", "tcp", "-auth", auth],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        deadline = time.monotonic() + 30
        while not number.endswith(b"\n"):
            if time.monotonic() > deadline or self.process.poll() is not None:
                raise RuntimeError("Xvfb did not start")
            chunk = os.read(read, 16)
            if not chunk:
                raise RuntimeError("Xvfb did not say its display")
            number += chunk
        os.close(read)
        display = ":" + number.decode().strip()
        subprocess.run(["xauth", "-q", "-f", auth, "add", display, ".", cookie], check=True)
        self.env = dict(os.environ, DISPLAY=display, XAUTHORITY=auth)
        return self

    def stop(self):
        if self.process is not None and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if self.folder:
            shutil.rmtree(self.folder, ignore_errors=True)


class EditSession:
    _count = 0

    def __init__(self, zhost, dll, prefix, args=(), timeout=30.0, failure_folder=None):
        """zhost, dll: Linux paths; prefix: the build's Wine prefix; args:
        more zhost edit options; failure_folder: where a failing test leaves
        its last screenshot and log."""
        # A desktop of its own: keys go to a desktop's foreground window, and
        # sessions of one Wine prefix that run side by side would take them
        # from each other.
        EditSession._count += 1
        desktop = "zhost-%d-%d" % (os.getpid(), EditSession._count)
        self.command = [WINE_RUN, prefix, zhost, "edit", dll, "--stdin", "--desktop", desktop, *args]
        self.timeout = timeout
        self.failure_folder = failure_folder
        self.display = Display()
        self.process = None
        self.lines = []
        self._changed = threading.Condition()
        self._reader = None
        self._last_click = 0.0
        self._exited_at = None
        self.exit_code = None

    # -- lifetime ---------------------------------------------------------
    def __enter__(self):
        _stop_on_terminate()
        try:
            self.start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, kind, error, trace):
        if kind is not None:
            self._leave_evidence()
        self.stop()
        return False

    def start(self, wait_ready=True):
        try:
            self._start(wait_ready)
        except AssertionError:
            if not any(WINE_DESKTOP_FAILED in line for line in self.lines):
                raise
            # Wine's start-up race, not the editor's: once more, afresh.
            self.stop()
            with self._changed:
                self.lines = []
            self._exited_at = None
            self.exit_code = None
            self._start(wait_ready)

    def _start(self, wait_ready):
        self.display.start()
        self.process = subprocess.Popen(self.command, env=self.display.env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, bufsize=1)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        if wait_ready:
            self.wait_for(r"^edit: ready$")
            self.window()

    def _read(self):
        for line in self.process.stdout:
            with self._changed:
                self.lines.append(line.rstrip("\r\n"))
                self._changed.notify_all()
        with self._changed:
            self._changed.notify_all()

    def finish(self, timeout=None):
        """Quits zhost (if it still runs) and returns its exit code."""
        if self.process is None:
            return self.exit_code
        if self.process.poll() is None:
            try:
                self.process.stdin.write("quit\n")
                self.process.stdin.flush()
            except (BrokenPipeError, OSError):
                pass
        try:
            self.exit_code = self.process.wait(timeout or self.timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.exit_code = self.process.wait()
            raise AssertionError("zhost did not quit\n" + self.tail())
        self._wait(lambda: None, 2.0)  # until the output is read (see _ended)
        return self.exit_code

    def stop(self):
        try:
            if self.process is not None and self.process.poll() is None:
                self.finish(timeout=10)
        except AssertionError:
            pass
        finally:
            self.display.stop()

    def _leave_evidence(self):
        if not self.failure_folder:
            return
        os.makedirs(self.failure_folder, exist_ok=True)
        with open(os.path.join(self.failure_folder, "zhost.log"), "w") as f:
            f.write("\n".join(self.lines) + "\n")
        try:
            self.screenshot(settle=False).save_ppm(os.path.join(self.failure_folder, "last.ppm"))
        except Exception:  # the window may be gone; the log is what matters
            pass

    # -- the log ----------------------------------------------------------
    def mark(self):
        """A place in the log; wait_for(..., since=mark) sees only later lines."""
        with self._changed:
            return len(self.lines)

    def tail(self, count=40):
        with self._changed:
            return "\n".join(self.lines[-count:])

    def wait_for(self, pattern, since=0, timeout=None):
        """The first line from since on that matches pattern (a regular
        expression), waiting for it; returns its match."""
        found = self._wait(lambda: self._search(re.compile(pattern), since), timeout)
        if found is None:
            raise AssertionError("no log line matches %r\n%s" % (pattern, self.tail()))
        return found[0]

    def wait_for_sequence(self, patterns, since=0, timeout=None):
        """Lines matching the patterns in this order (others may come between)."""
        matches = []
        for pattern in patterns:
            regex = re.compile(pattern)
            found = self._wait(lambda: self._search(regex, since), timeout)
            if found is None:
                raise AssertionError("no log line matches %r after %r\n%s" % (pattern, matches, self.tail()))
            matches.append(found[0])
            since = found[1] + 1
        return matches

    def lines_since(self, mark):
        with self._changed:
            return list(self.lines[mark:])

    def _search(self, regex, since):
        for i in range(since, len(self.lines)):
            m = regex.search(self.lines[i])
            if m:
                return m, i
        return None

    def _ended(self):
        """No more lines will come: zhost has exited and its output is read.
        Wine's helper processes may hold the pipe open after zhost has gone,
        so a second after the exit counts as the end too."""
        if self.process.poll() is None:
            return False
        if self._exited_at is None:
            self._exited_at = time.monotonic()
        return not self._reader.is_alive() or time.monotonic() - self._exited_at > 1.0

    def _wait(self, probe, timeout):
        deadline = time.monotonic() + (timeout or self.timeout)
        with self._changed:
            while True:
                result = probe()
                if result is not None:
                    return result
                left = deadline - time.monotonic()
                if self._ended() or left <= 0:
                    return None
                self._changed.wait(min(left, 0.5))

    # -- commands ---------------------------------------------------------
    def send(self, command, wait=True):
        """Gives zhost a command line (see host/EditScript.h); with wait,
        returns once zhost has run it. Returns the mark before it."""
        mark = self.mark()
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        if wait and not re.match(r"^\s*[0-9.]", command):
            self.wait_for("^edit: done " + re.escape(" ".join(command.split())) + "$", since=mark)
        return mark

    def params(self):
        """The plug-in's parameter values, read through zhost."""
        mark = self.send("params")
        line = self.wait_for(r"^params:(.*)$", since=mark)
        return [float(v) for v in line.group(1).split()]

    # -- the window -------------------------------------------------------
    def xdotool(self, *args, timeout=None):
        return subprocess.run(["xdotool", *map(str, args)], env=self.display.env, check=True,
                              capture_output=True, text=True, timeout=timeout or self.timeout).stdout

    def window(self):
        """The X window of the host's editor window (found again after a reopen)."""
        ids = self.xdotool("search", "--sync", "--onlyvisible", "--name", WINDOW_NAME).split()
        return ids[-1]

    def screenshot(self, settle=True):
        """The editor window's pixels; with settle, once two shots agree
        (the editor has finished painting)."""
        previous = None
        deadline = time.monotonic() + 5.0
        while True:
            shot = self._grab()
            if not settle or (previous is not None and shot.data == previous.data) or time.monotonic() > deadline:
                return shot
            previous = shot
            time.sleep(0.1)

    def save_png(self, path):
        """The editor window as a PNG file (for people; tests compare Pictures)."""
        self.screenshot()  # once it has settled
        subprocess.run(["import", "-window", self.window(), "-depth", "8", "png:" + path], env=self.display.env,
                       check=True, capture_output=True, timeout=self.timeout)

    def _grab(self):
        window = self.window()
        geometry = dict(line.split("=", 1) for line in self.xdotool("getwindowgeometry", "--shell", window).split())
        width, height = int(geometry["WIDTH"]), int(geometry["HEIGHT"])
        raw = subprocess.run(["import", "-window", window, "-depth", "8", "rgb:-"], env=self.display.env,
                             check=True, capture_output=True, timeout=self.timeout).stdout
        return Picture(width, height, raw)

    # -- input, in editor pixels -----------------------------------------
    def _single_click_gap(self):
        wait = self._last_click + DOUBLE_CLICK_GAP - time.monotonic()
        if wait > 0:
            time.sleep(wait)

    def click(self, x, y, button=1, modifiers=()):
        """One press and release; never joins an earlier click into a
        double-click. modifiers: key names such as "ctrl", "shift"."""
        self._single_click_gap()
        window = self.window()
        down = [a for m in modifiers for a in ("keydown", "--clearmodifiers", m)]
        up = [a for m in modifiers for a in ("keyup", m)]
        self.xdotool("mousemove", "--window", window, x, y, "sleep", "0.05", *down, "click", button, *up)
        self._last_click = time.monotonic()

    def double_click(self, x, y, button=1):
        """Two clicks 80 ms apart: Windows makes the second a double-click."""
        self._single_click_gap()
        self.xdotool("mousemove", "--window", self.window(), x, y, "sleep", "0.05",
                     "click", "--repeat", 2, "--delay", 80, button)
        self._last_click = time.monotonic()

    def press(self, x, y, button=1):
        self._single_click_gap()
        self.xdotool("mousemove", "--window", self.window(), x, y, "sleep", "0.05", "mousedown", button)

    def move(self, x, y):
        self.xdotool("mousemove", "--window", self.window(), x, y)

    def release(self, x, y, button=1):
        self.xdotool("mousemove", "--window", self.window(), x, y, "sleep", "0.05", "mouseup", button)
        self._last_click = time.monotonic()

    def drag(self, points, button=1, pause=0.03):
        """Press at the first point, move through the others, release at the last."""
        self.press(*points[0], button=button)
        for x, y in points[1:]:
            time.sleep(pause)
            self.move(x, y)
        time.sleep(pause)
        self.release(*points[-1], button=button)

    def wheel(self, x, y, notches):
        """Wheel notches over (x, y): positive away from the user (button 4)."""
        button = 4 if notches > 0 else 5
        self.xdotool("mousemove", "--window", self.window(), x, y, "sleep", "0.05",
                     "click", "--repeat", abs(notches), "--delay", 30, button)

    def key(self, *keys):
        """Key presses (xdotool names: "Up", "ctrl+z") to the focused window,
        after focusing the editor's."""
        window = self.window()
        self.xdotool("windowfocus", "--sync", window)
        self.xdotool("key", "--clearmodifiers", *keys)


_terminate_installed = False


def _stop_on_terminate():
    """ctest ends a test that runs too long with SIGTERM: unwind, so that
    every session stops what it started."""
    global _terminate_installed
    if _terminate_installed or threading.current_thread() is not threading.main_thread():
        return
    _terminate_installed = True

    def handler(number, frame):
        raise SystemExit("terminated")

    signal.signal(signal.SIGTERM, handler)


def main():
    """Shows an editor and keeps its picture, taken once it is ready (with
    --after, that many seconds later):
    editsession.py ZHOST DLL PREFIX OUT.png [--after SECONDS] [zhost edit options...]"""
    import sys
    if len(sys.argv) < 5:
        sys.exit(main.__doc__)
    zhost, dll, prefix, png = sys.argv[1:5]
    options = sys.argv[5:]
    after = 0.0
    if options[:1] == ["--after"] and len(options) >= 2:
        after = float(options[1])
        options = options[2:]
    with EditSession(zhost, dll, prefix, args=options) as session:
        time.sleep(after)
        session.save_png(png)
        code = session.finish()
    sys.exit(code)


if __name__ == "__main__":
    main()
