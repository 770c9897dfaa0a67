"""End-to-end helpers: the real zedix binary in a real window, driven from outside.

Run the test scripts with the system python (/usr/bin/python3: pyatspi and Xlib
are Debian packages) inside an X server and a D-Bus session, for example:

    xvfb-run -a -s '-screen 0 1024x768x24 -noreset' dbus-run-session -- \
        /usr/bin/python3 tests/e2e/test_window.py

The program has no test switches, so everything here works as a pupil or the
window system would: X input through xdotool, pixels from screenshots, texts and
states through the accessibility bus, closing through WM_DELETE_WINDOW.

Environment: ZEDIX_BINARY (default build/zedix) and ZEDIX_E2E_ARTIFACTS (default
build/e2e-artifacts), where screenshots and the program's output are kept.
"""

import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import traceback
import zlib
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
BINARY = Path(os.environ.get("ZEDIX_BINARY", REPO / "build" / "zedix")).resolve()
ARTIFACTS = Path(os.environ.get("ZEDIX_E2E_ARTIFACTS", REPO / "build" / "e2e-artifacts"))

# libfaketime, preloaded into the program itself. Not through the faketime command:
# it shares its start time with the program through a named semaphore and memory
# segment named by its pid, left in /dev/shm when it is stopped by a signal, and a
# later run whose pid comes round again fails with "sem_open: File exists".
FAKETIME_LIBRARIES = [Path("/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"),
                      Path("/usr/lib/faketime/libfaketime.so.1")]

MENU_HEIGHT = 25
WINDOW_SIZE = (779, 668)

# The edit boxes of the game area, (left, top, width, height) in client pixels; the
# accessibility bus gives them no names, so they are told apart by their place.
EDIT_BOXES = {
    "Edit4": (76, 341, 95, 47), "Edit9": (76, 151, 95, 50), "Edit1": (268, 493, 124, 71),
    "Edit8": (296, 392, 70, 47), "Edit7": (296, 271, 70, 47), "Edit6": (296, 170, 70, 47),
    "Edit3": (496, 194, 95, 47), "Edit5": (496, 426, 95, 50),
    "Edit2": (8 + 41, 8 + 156, 288, 37),  # inside Entree
}
GAUGE = (632 + 8, 72 + 5, 120, 418)  # the gauge label inside Panel1, client pixels


class Timeout(AssertionError):
    pass


def wait_until(predicate, timeout, what, interval=0.02):
    """Polls predicate until it returns something truthy; returns that value."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Timeout(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


def run(*args, check=True):
    result = subprocess.run([str(a) for a in args], capture_output=True, text=True)
    if check and result.returncode != 0:
        raise RuntimeError(f"{' '.join(map(str, args))} failed ({result.returncode}): {result.stderr.strip()}")
    return result.stdout


# --- pictures ----------------------------------------------------------------


class Image:
    """An RGB picture, pixels addressed (x, y) from its top-left corner."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def pixel(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise IndexError(f"pixel ({x}, {y}) outside {self.width}x{self.height}")
        i = 3 * (y * self.width + x)
        return tuple(self.rgb[i:i + 3])

    def crop(self, x, y, width, height):
        x0, y0 = max(0, x), max(0, y)
        x1, y1 = min(self.width, x + width), min(self.height, y + height)
        rows = [self.rgb[3 * (r * self.width + x0):3 * (r * self.width + x1)] for r in range(y0, y1)]
        return Image(x1 - x0, y1 - y0, b"".join(rows))

    def save_png(self, path):
        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        stride = 3 * self.width
        raw = b"".join(b"\0" + self.rgb[r * stride:(r + 1) * stride] for r in range(self.height))
        png = (b"\x89PNG\r\n\x1a\n"
               + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0))
               + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))
        Path(path).parent.mkdir(parents=True, exist_ok=True)
        Path(path).write_bytes(png)
        return Path(path)

    @staticmethod
    def from_ppm(data):
        # P6 header: magic, width, height, maxval, each separated by whitespace.
        fields, pos = [], 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos)
                continue
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        if fields[0] != b"P6" or fields[3] != b"255":
            raise ValueError(f"unexpected PPM header {fields}")
        width, height = int(fields[1]), int(fields[2])
        rgb = data[pos + 1:pos + 1 + 3 * width * height]
        return Image(width, height, rgb)

    @staticmethod
    def from_bmp(path):
        """A bottom-up 24-bit BMP, the format of the program's logo."""
        data = Path(path).read_bytes()
        offset, = struct.unpack_from("<I", data, 10)
        width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
        if bits != 24:
            raise ValueError(f"{path}: {bits}-bit BMP")
        stride = (3 * width + 3) & ~3
        rows = []
        for r in range(abs(height)):
            src = r if height < 0 else abs(height) - 1 - r
            row = data[offset + src * stride:offset + src * stride + 3 * width]
            rows.append(bytes(b for i in range(width) for b in (row[3 * i + 2], row[3 * i + 1], row[3 * i])))
        return Image(width, abs(height), b"".join(rows))


def start_x_server(width, height):
    """An Xvfb of that size for the caller alone, on a display number it picks free
    itself (no clash with another run's): (its process, the DISPLAY value ":N").
    The caller stops it (terminate, then wait)."""
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", f"{width}x{height}x24",
                             "-nolisten", "tcp", "-noreset"], pass_fds=(write,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as pipe:
        return xvfb, ":" + pipe.readline().strip()


def screenshot():
    """The whole screen, as the X server holds it now."""
    return Image.from_ppm(subprocess.run(["import", "-silent", "-window", "root", "-depth", "8", "ppm:-"],
                                         capture_output=True, check=True).stdout)


# --- X servers of a given size ---------------------------------------------


class Screen:
    """An X server of one size, started as a context (in the child, only its size)."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.proc = None

    def __enter__(self):
        read, write = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", f"{self.width}x{self.height}x24",
             "-nolisten", "tcp", "-noreset"], pass_fds=(write,), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.saved = os.environ.get("DISPLAY")
        os.environ["DISPLAY"] = f":{number}"
        return self

    def __exit__(self, *exc):
        if self.saved is not None:
            os.environ["DISPLAY"] = self.saved
        self.proc.terminate()
        self.proc.wait(5)



# --- the program -------------------------------------------------------------


class Zedix:
    """One run of the program in a fresh, empty working directory of its own.

    speed: run the program's clocks that many times faster (libfaketime).
    lc_all: the locale the program gets (it orders the pupil list).
    binary: the program to run, BINARY unless told (an installed copy, say).
    command: the command line that starts it, when it is not just the binary
    (a launcher's); env: variables to set or change for it.
    """

    def __init__(self, speed=None, lc_all="fr_FR.UTF-8", workdir=None, name="zedix",
                 binary=None, command=None, env=None):
        self.speed, self.lc_all, self.name = speed, lc_all, name
        self.binary = Path(binary) if binary else BINARY
        self.command, self.extra_env = command, env or {}
        self.workdir = Path(workdir) if workdir else None
        self._own_workdir = workdir is None
        self.proc = None
        self._state_home = None
        self.wid = None
        self._app = None
        self._boxes = {}

    # lifecycle

    def start(self):
        if not self.binary.exists():
            raise FileNotFoundError(f"{self.binary} is not built")
        if self.workdir is None:
            self.workdir = Path(tempfile.mkdtemp(prefix="zedix-e2e-"))
        ARTIFACTS.mkdir(parents=True, exist_ok=True)
        env = dict(os.environ)
        env["GTK_MODULES"] = "gail:atk-bridge"
        env.pop("NO_AT_BRIDGE", None)
        if self.lc_all:
            env["LC_ALL"] = self.lc_all
        # Games whose save failed are kept in the user's state folder: one of the
        # run's own, unless the test shares one between runs.
        if "XDG_STATE_HOME" not in self.extra_env:
            self._state_home = tempfile.mkdtemp(prefix="zedix-e2e-state-")
            env["XDG_STATE_HOME"] = self._state_home
        env.update(self.extra_env)
        command = list(self.command) if self.command else [str(self.binary)]
        if self.speed:
            library = next((path for path in FAKETIME_LIBRARIES if path.exists()), None)
            if library is None:
                raise FileNotFoundError("libfaketime is not installed")
            env["LD_PRELOAD"] = " ".join(filter(None, [str(library), env.get("LD_PRELOAD")]))
            env["FAKETIME"] = f"+0 x{self.speed}"
        self.log_path = ARTIFACTS / f"{self.name}.log"
        self._log = open(self.log_path, "wb")
        self.proc = subprocess.Popen(command, cwd=self.workdir, env=env, stdin=subprocess.DEVNULL,
                                     stdout=self._log, stderr=subprocess.STDOUT)
        return self

    def stop(self):
        """Ends the program if it still runs and removes its working directory."""
        if self.proc and self.proc.poll() is None:
            # Under a launcher the program may be a child that outlives a signal to its parent.
            pid = self.program_pid()
            if pid and pid != self.proc.pid:
                try:
                    os.kill(pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(3)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        if self.proc:
            self._log.close()
        if self._own_workdir and self.workdir and self.workdir.exists():
            shutil.rmtree(self.workdir, ignore_errors=True)
        if self._state_home:
            shutil.rmtree(self._state_home, ignore_errors=True)

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    def running(self):
        return self.proc.poll() is None

    def program_pid(self):
        """The pid of zedix itself (under a launcher or valgrind it may be a child of the started process)."""
        pid = self.proc.pid
        for _ in range(3):
            try:
                if os.readlink(f"/proc/{pid}/exe") == str(self.binary):
                    return pid
                children = Path(f"/proc/{pid}/task/{pid}/children").read_text().split()
            except OSError:
                return None
            if not children:
                return None
            pid = int(children[0])
        return None

    def wait_exit(self, timeout=5):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Timeout(f"the program still runs {timeout} s after being asked to close")

    def output(self):
        self._log.flush()
        return self.log_path.read_text(errors="replace")

    # the window

    def window(self, timeout=15):
        """Waits for the main window to be mapped; returns its X id."""
        if self.wid:
            return self.wid

        def find():
            if not self.running():
                raise AssertionError(f"the program exited with {self.proc.returncode}: {self.output()}")
            ids = run("xdotool", "search", "--onlyvisible", "--classname", "^zedix$", check=False).split()
            pid = self.program_pid()
            if pid:  # not a window left behind by another run
                ids = [w for w in ids if run("xdotool", "getwindowpid", w, check=False).strip() in ("", str(pid))]
            best = None
            for wid in ids:
                g = window_geometry(wid)
                if g and (best is None or g[2] * g[3] > best[1]):
                    best = (wid, g[2] * g[3])
            # GTK maps a 10x10 leader window too; the main window is the big one.
            return best[0] if best and best[1] > 10000 else None

        self.wid = wait_until(find, timeout, "the main window")
        return self.wid

    def geometry(self):
        """Outer position and size of the main window: (left, top, width, height)."""
        return window_geometry(self.window())

    def capture(self, name=None):
        """A screenshot of the window (kept as ARTIFACTS/name.png when named)."""
        left, top, width, height = self.geometry()
        image = screenshot().crop(left, top, width, height)
        if name:
            image.save_png(ARTIFACTS / f"{name}.png")
        return image

    def wait_painted(self, timeout=10):
        """Waits until two captures a moment apart are the same: the window is drawn."""
        last = [None]

        def settled():
            image = self.capture()
            same = image.rgb == last[0]
            last[0] = image.rgb
            return same

        wait_until(settled, timeout, "the window to be drawn", interval=0.1)

    def client_pixel(self, image, x, y):
        """A pixel of a window capture, in client coordinates (below the menu bar)."""
        return image.pixel(x, y + MENU_HEIGHT)

    # input

    def focus(self):
        # There is no window manager under Xvfb: set the input focus ourselves.
        run("xdotool", "windowfocus", "--sync", self.window())

    def ready(self):
        """Waits until the window is up, on the accessibility bus and painted, then gives
        it the keyboard focus: where a test that drives the entry screen begins."""
        self.window()
        self.accessible()
        self.wait_painted()
        self.focus()
        return self

    def click_client(self, x, y, button=1):
        run("xdotool", "mousemove", "--window", self.window(), "--sync", x, y + MENU_HEIGHT)
        run("xdotool", "click", button)

    def click_window(self, x, y, button=1):
        run("xdotool", "mousemove", "--window", self.window(), "--sync", x, y)
        run("xdotool", "click", button)

    def type_text(self, text):
        # `xdotool type` takes every following argument as text: nothing may follow.
        run("xdotool", "type", "--delay", "30", "--", text)

    def key(self, *keys):
        run("xdotool", "key", "--delay", "30", *keys)

    def close(self):
        """Closes the window as a window manager would: WM_DELETE_WINDOW."""
        send_wm_delete(int(self.window()))

    def caption(self):
        """The window's caption, as the window system lists it."""
        return run("xdotool", "getwindowname", self.window()).rstrip("\n")

    def click_node(self, node, repeat=1):
        """Clicks the middle of an accessible (repeat 2 or 3: a double or triple click)."""
        x, y, width, height = extents(node)
        if width <= 1 or height <= 1:
            raise AssertionError(f"{node.getRoleName()} {node.name!r} is not on the screen")
        run("xdotool", "mousemove", "--sync", x + width // 2, y + height // 2)
        run("xdotool", "click", "--repeat", repeat, "--delay", 60, 1)

    def click_button(self, name, timeout=5):
        """Clicks the push button of that caption once it is showing."""
        import pyatspi

        def showing():
            button = self.find(name, "push button")
            return button if button.getState().contains(pyatspi.STATE_SHOWING) else None

        self.click_node(wait_until(showing, timeout, f"the button {name!r} to show"))

    def menu_command(self, menu, item, timeout=5):
        """Opens a menu of the menu bar with a click on its title, then clicks the entry."""
        self.click_node(self.find(menu, "menu"))

        def shown():
            # The entries of an open menu do not report the showing state; their
            # extents tell: a closed menu's entries have none.
            entry = self.find(item, "menu item")
            x, y, width, height = extents(entry)
            return entry if width > 1 and height > 1 and x >= 0 and y >= 0 else None

        self.click_node(wait_until(shown, timeout, f"the menu entry {item!r} to show"))

    def box(self, name):
        """The accessible of an edit box of EDIT_BOXES, found by its place."""
        if name not in self._boxes:
            # One walk finds them all: walking the tree is slow.
            left, top = self.geometry()[:2]
            places = {place: box for box, place in EDIT_BOXES.items()}
            for node in self.nodes("text"):
                x, y, width, height = extents(node)
                found = places.get((x - left, y - top - MENU_HEIGHT, width, height))
                if found:
                    self._boxes[found] = node
            if name not in self._boxes:
                raise AssertionError(f"no text box at the place of {name} {EDIT_BOXES[name]}")
        return self._boxes[name]

    def box_text(self, name):
        return self.text_of(self.box(name))

    def double_click_box(self, name, tries=3):
        """Double-clicks an edit box until it is ready for typing: a box of the Z or the
        name box empties itself, the answer box selects its whole text. The X server
        stamps the two presses when it handles them: on a loaded machine they may come
        further apart than the double-click time and count as two single clicks; the
        double click is then made again, after a pause that keeps it from joining
        the clicks before it."""
        node = self.box(name)

        def ready():
            text = node.queryText()
            if text.characterCount == 0:
                return True
            return text.getNSelections() > 0 and text.getSelection(0) == (0, text.characterCount)

        for attempt in range(tries):
            self.click_node(node, repeat=2)
            try:
                return wait_until(ready, 2, f"{name} to be emptied or selected by a double click")
            except Timeout:
                if attempt == tries - 1:
                    raise
                time.sleep(0.6)

    def box_colour(self, image, name):
        """The background of an edit box in a capture: a pixel near its left edge,
        inside the frame and clear of the centred text."""
        left, top, width, height = EDIT_BOXES[name]
        return self.client_pixel(image, left + 5, top + height // 2)

    def gauge_image(self, image=None):
        image = image or self.capture()
        left, top, width, height = GAUGE
        return image.crop(left, top + MENU_HEIGHT, width, height)

    def open_dialog(self):
        """The message box of the program that is showing, or None."""
        import pyatspi
        for window in self.accessible():
            try:
                if window is not None and window.getRoleName() in ("alert", "dialog") \
                        and window.getState().contains(pyatspi.STATE_SHOWING):
                    return window
            except Exception:  # a box that went away meanwhile
                continue
        return None

    def dialog(self, timeout=10):
        """Waits for a message box of the program; returns its text."""
        def shown():
            if not self.running():
                raise AssertionError(f"the program exited with {self.proc.returncode}: {self.output()}")
            return self.open_dialog()

        window = wait_until(shown, timeout, "a message box", interval=0.05)
        return "\n".join(n.name for n in _walk(window) if n.getRoleName() == "label" and n.name)

    def close_dialog(self, timeout=5):
        """Answers the open message box with Return (its default button) and waits for it
        to go. The box is modal: GTK hands it the key whichever window has the focus."""
        self.key("Return")
        wait_until(lambda: self.open_dialog() is None, timeout, "the message box to close", interval=0.05)

    # the entry panel, as a pupil works it

    def register(self, name):
        """Double-clicks the name box (which empties it), types the name, clicks "Inscrire"."""
        for attempt in range(3):  # a name mistyped, as in choose(), is typed again
            self.double_click_box("Edit2")
            self.type_text(name)
            try:
                wait_until(lambda: self.box_text("Edit2") == name, 5, f"{name!r} in the name box")
                break
            except Timeout:
                if attempt == 2:
                    raise
        self.click_button("Inscrire")
        wait_until(lambda: (self.workdir / "Eleves" / "TAVEX" / name).exists(), 5, f"the file of {name!r}")

    def choose(self, name, timeout=5):
        """Types the name into the combo box's text field. It is typed in front of the
        text there, whose rest is then selected and deleted: the field never passes
        through the empty text, which names the data directory itself. A program busy
        loading a large file does not answer the accessibility bus meanwhile.
        xdotool types a letter missing from the keyboard map (é) by binding it to a
        spare key for the time of the press; on a loaded machine the program may read
        that key before the binding reaches it. When the program answers with another
        text than the name, the name is typed again, the same way."""
        combo = self.nodes("combo box")[0]
        field = [c for c in combo if c is not None and c.getRoleName() == "text"][0]

        def chosen():
            try:
                return self.combo_text() == name
            except AssertionError:  # no answer from a busy program
                return False

        for attempt in range(3):
            self.click_node(field)
            self.key("Home")
            self.type_text(name)
            self.key("shift+End", "Delete")
            try:
                return wait_until(chosen, timeout, f"{name!r} in the combo box")
            except Timeout:
                shown = self.combo_text()  # raises when the program does not answer
                if attempt == 2:
                    raise Timeout(f"{name!r} typed three times, the combo box shows {shown!r}") from None

    # accessibility (AT-SPI)

    def accessible(self, timeout=15):
        """The program's accessible application object."""
        import pyatspi

        def find():
            pid = self.program_pid()
            for app in pyatspi.Registry.getDesktop(0):
                try:
                    if app is None or app.name != "zedix":
                        continue
                    if pid is None or app.get_process_id() == pid:
                        return app
                except Exception:  # a vanished application
                    continue
            return None

        if self._app is None:
            self._app = wait_until(find, timeout, "the program on the accessibility bus", interval=0.1)
        return self._app

    def nodes(self, role=None, showing_only=False):
        """Every accessible below the application, depth first, in creation order."""
        import pyatspi

        def walk(node):
            for child in node:
                if child is None:
                    continue
                try:
                    if showing_only and not child.getState().contains(pyatspi.STATE_SHOWING):
                        continue
                    if role is None or child.getRoleName() == role:
                        yield child
                except Exception:
                    continue
                yield from walk(child)

        return list(walk(self.accessible()))

    def find(self, name, role=None, showing_only=False):
        matches = [n for n in self.nodes(role, showing_only) if n.name == name]
        if not matches:
            raise AssertionError(f"no accessible {role or 'control'} named {name!r}")
        return matches[0]

    @staticmethod
    def text_of(node):
        text = node.queryText()
        return text.getText(0, text.characterCount)

    def find_text_boxes(self, showing_only=False):
        """(accessible, text) of every edit box, combo box text field included."""
        return [(n, self.text_of(n)) for n in self.nodes("text", showing_only)]

    def label_texts(self, showing_only=False):
        return [n.name for n in self.nodes("label", showing_only)]

    def combo_text(self):
        combo = self.nodes("combo box")
        if not combo:
            raise AssertionError("no combo box")
        fields = [c for c in combo[0] if c is not None and c.getRoleName() == "text"]
        return self.text_of(fields[0])

    def is_sensitive(self, name, role=None):
        import pyatspi
        return self.find(name, role).getState().contains(pyatspi.STATE_SENSITIVE)

    def is_showing(self, name, role=None):
        """False also for a control that is not on the bus at all: a hidden control
        may get its widget only when it is first shown."""
        import pyatspi
        matches = [n for n in self.nodes(role) if n.name == name]
        return bool(matches) and matches[0].getState().contains(pyatspi.STATE_SHOWING)


def window_geometry(wid):
    out = run("xdotool", "getwindowgeometry", "--shell", wid, check=False)
    values = dict(line.split("=", 1) for line in out.split() if "=" in line)
    try:
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])
    except KeyError:
        return None


def extents(node):
    """(x, y, width, height) of an accessible on the screen."""
    import pyatspi
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def _walk(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from _walk(child)


def window_class(wid):
    """The window's WM_CLASS: (instance name, class name)."""
    from Xlib import display

    d = display.Display()
    try:
        return d.create_resource_object("window", int(wid)).get_wm_class()
    finally:
        d.close()


def window_icon(wid):
    """The first picture of the window's _NET_WM_ICON as (width, height, ARGB
    pixels), or None when the window has none."""
    from Xlib import X, display

    d = display.Display()
    try:
        window = d.create_resource_object("window", int(wid))
        prop = window.get_full_property(d.intern_atom("_NET_WM_ICON"), X.AnyPropertyType)
        if prop is None or len(prop.value) < 2:
            return None
        width, height = prop.value[0], prop.value[1]
        return width, height, list(prop.value[2:2 + width * height])
    finally:
        d.close()


def desktop_entry(path):
    """The [Desktop Entry] group of a desktop file, keys as written."""
    import configparser

    parser = configparser.ConfigParser(interpolation=None, strict=True)
    parser.optionxform = str
    parser.read(path, encoding="utf-8")
    return parser["Desktop Entry"]


def launcher_command(entry):
    """A desktop entry's Exec line as the argument list a desktop runs. Ours
    have no field codes (%f, %u...), so quoting is all there is to undo."""
    import re
    import shlex

    if re.search(r"%[a-zA-Z]", entry["Exec"]):
        raise AssertionError(f"Exec={entry['Exec']}: field codes are not expected")
    return shlex.split(entry["Exec"])


def send_wm_delete(wid):
    """What a window manager sends for a close click; GTK turns it into delete-event."""
    from Xlib import X, display
    from Xlib.protocol import event

    d = display.Display()
    try:
        window = d.create_resource_object("window", wid)
        protocols = d.intern_atom("WM_PROTOCOLS")
        delete = d.intern_atom("WM_DELETE_WINDOW")
        message = event.ClientMessage(window=window, client_type=protocols,
                                      data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(message, event_mask=X.NoEventMask)
        # A round trip, not a flush: closing the connection right after a flush
        # now and then loses the message.
        d.sync()
    finally:
        d.close()


# --- a small test runner -----------------------------------------------------


class Skipped(Exception):
    pass


def skip(reason):
    raise Skipped(reason)


_tests = []


def test(function):
    """Marks a test; tests run in the order they are written."""
    _tests.append(function)
    return function


def main(fixture=None):
    """Runs the marked tests and ends with the line 'N passed, N failed, N skipped'.

    fixture: a context manager whose value is handed to every test (one program
    run shared by the tests of a script); when it cannot be entered, every test fails.
    """
    passed = failed = skipped = 0
    name = Path(sys.argv[0]).stem

    def run_all(argument):
        nonlocal passed, failed, skipped
        for function in _tests:
            label = f"{name}::{function.__name__}"
            try:
                function(argument) if fixture is not None else function()
                passed += 1
                print(f"PASS {label}", flush=True)
            except Skipped as why:
                skipped += 1
                print(f"SKIP {label}: {why}", flush=True)
            except Exception as error:
                failed += 1
                print(f"FAIL {label}: {type(error).__name__}: {error}", flush=True)
                traceback.print_exc(file=sys.stdout)

    try:
        if fixture is None:
            run_all(None)
        else:
            with fixture as value:
                run_all(value)
    except Exception as error:
        print(f"FAIL {name}: setting up or tearing down: {type(error).__name__}: {error}", flush=True)
        traceback.print_exc(file=sys.stdout)
        unrun = len(_tests) - passed - failed - skipped
        failed += max(unrun, 1)
    print(f"{passed} passed, {failed} failed, {skipped} skipped", flush=True)
    return 1 if failed else 0
