"""Drives the real program through the accessibility bus, as a screen reader or a tester would.

Run under run-under-display.sh, with /usr/bin/python3 (which has the pyatspi binding).
"""

import pathlib
import subprocess
import sys
import time

import pyatspi


class AcceptanceFailure(Exception):
    pass


def wait_for(what, find, timeout=20.0):
    """Polls find() until it returns something, or fails naming `what`."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = find()
        if found:
            return found
        time.sleep(0.1)
    raise AcceptanceFailure(f"timed out waiting for {what}")


def walk(node, depth=0):
    """Every accessible below node (node included), depth first."""
    yield node
    if depth > 40:
        return
    try:
        children = [node.getChildAtIndex(i) for i in range(node.childCount)]
    except Exception:  # a node that vanished while we walked
        return
    for child in children:
        if child is not None:
            yield from walk(child, depth + 1)


def find_all(root, role=None, name=None):
    found = []
    for node in walk(root):
        try:
            if role is not None and node.getRoleName() != role:
                continue
            if name is not None and node.name != name:
                continue
        except Exception:
            continue
        found.append(node)
    return found


def find_one(root, role=None, name=None, timeout=20.0):
    return wait_for(f"{role or 'any'} '{name}'", lambda: (find_all(root, role, name) or [None])[0], timeout)


class Program:
    """The program under test, started with args, found on the accessibility bus by its name."""

    def __init__(self, executable, *args, app_name="velmoz-image-resizer"):
        self.process = subprocess.Popen([executable, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        text=True)
        self.app = wait_for(f"the program '{app_name}' on the accessibility bus",
                            lambda: self._application(app_name))

    def _application(self, app_name):
        if self.process.poll() is not None:
            raise AcceptanceFailure(f"the program ended early: {self.process.returncode}\n"
                                    f"{self.process.stderr.read()}")
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == app_name:
                return app
        return None

    def window(self, title, timeout=20.0):
        """The top-level window (frame or dialog) of that title."""
        def find():
            for node in find_all(self.app):
                try:
                    if node.getRoleName() in ("frame", "dialog", "window", "alert") and node.name == title:
                        return node
                except Exception:
                    pass
            return None
        return wait_for(f"window '{title}'", find, timeout)

    def finish(self, timeout=20.0):
        """Waits for the program's end; returns its standard output."""
        try:
            out, err = self.process.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise AcceptanceFailure("the program did not end")
        if self.process.returncode != 0:
            raise AcceptanceFailure(f"the program ended with {self.process.returncode}:\n{err}")
        return out


def press(node):
    node.queryAction().doAction(0)


def check(condition, message):
    if not condition:
        raise AcceptanceFailure(message)


def main(run):
    """Runs run(argv) and turns a failure into exit status 1 with its reason."""
    try:
        run(sys.argv[1:])
    except AcceptanceFailure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        sys.exit(1)
    print("passed")


# Helpers for the longer scripts: controls by name, values, answers to dialogs, files on disk.

def control(root, name, roles=None, timeout=20.0):
    """The control of that accessible name (menu items compared without their trailing blanks),
    optionally of one of the roles given."""
    def find():
        for node in find_all(root, role=None):
            try:
                if node.name.strip() == name and (roles is None or node.getRoleName() in roles):
                    return node
            except Exception:
                pass
        return None
    return wait_for(f"'{name}'", find, timeout)


def is_enabled(node):
    return node.getState().contains(pyatspi.STATE_ENABLED)


def is_checked(node):
    return node.getState().contains(pyatspi.STATE_CHECKED)


def set_value(node, value):
    """Sets a spin box or slider once it is enabled."""
    wait_for(f"'{node.name}' enabled", lambda: is_enabled(node))
    node.queryValue().currentValue = value


def type_text(node, text):
    wait_for(f"'{node.name}' enabled", lambda: is_enabled(node))
    node.queryEditableText().setTextContents(text)


def set_checked(node, checked):
    """Ticks or clears a check box (or a checkable button) unless it already is so."""
    if is_checked(node) != checked:
        press(node)
    wait_for(f"'{node.name}' {'ticked' if checked else 'cleared'}", lambda: is_checked(node) == checked)


def click(node):
    """A left click in the middle of node, with the mouse, as a user makes it."""
    x, y, width, height = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    check(width > 0 and height > 0, f"'{node.name}' is not on the screen")
    subprocess.run(["xdotool", "mousemove", str(x + width // 2), str(y + height // 2), "click", "1"], check=True)


def choose(combo, entry):
    """Opens a combo box's list and clicks the entry of that text; the combo's accessible name
    then shows it. (The list's items offer no action that chooses them.)"""
    entries = find_one(combo, "list", None)
    item = next((entries.getChildAtIndex(i) for i in range(entries.childCount)
                 if entries.getChildAtIndex(i).name == entry), None)
    check(item is not None, f"the list of '{combo.name}' has no entry '{entry}'")
    combo.queryAction().doAction(0)  # "ShowMenu"
    wait_for(f"the list of '{combo.name}' open", lambda: entries.getState().contains(pyatspi.STATE_SHOWING))
    click(item)
    wait_for(f"'{entry}' chosen", lambda: combo.name == entry)


def answer(program, title, button, timeout=60.0, text=None, closes=True):
    """Waits for the dialog of that caption (optionally showing `text`) and presses `button`;
    then, unless the button leaves it open (closes=False), waits for the dialog to go."""
    def find():
        for node in find_all(program.app):
            try:
                if (node.getRoleName() in ("dialog", "alert", "window", "frame") and node.name == title
                        and node.getState().contains(pyatspi.STATE_SHOWING)
                        and (text is None or any(text in label.name for label in find_all(node, "label")))):
                    return node
            except Exception:
                pass
        return None
    dialog = wait_for(f"dialog '{title}'" + (f" with '{text}'" if text else ""), find, timeout)
    press(find_one(dialog, "push button", button))
    # What the program does after the answer happens before anything else is pressed.
    if closes:
        wait_for(f"dialog '{title}' to close", lambda: not is_showing(dialog))
    return dialog


def is_showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:  # gone already
        return False


def identify(path, fields="%m %w %h"):
    """One tuple per frame or page of a picture file, read by ImageMagick's identify with the
    escapes in fields (by default format, width, height); numbers come back as ints."""
    result = subprocess.run(["identify", "-format", fields + "\n", str(path)], capture_output=True, text=True)
    check(result.returncode == 0, f"ImageMagick cannot read {path}: {result.stderr.strip()}")
    return [tuple(int(value) if value.isdigit() else value for value in line.split())
            for line in result.stdout.splitlines() if line.strip()]


def pdf_info(path):
    """The fields poppler's pdfinfo reports for a PDF file ("Pages", "Page size", ...), as texts."""
    result = subprocess.run(["pdfinfo", str(path)], capture_output=True, text=True)
    check(result.returncode == 0, f"pdfinfo cannot read {path}: {result.stderr.strip()}")
    return {key.strip(): value.strip() for key, _, value in
            (line.partition(":") for line in result.stdout.splitlines())}


def pdf_images(path):
    """(width, height) of every picture placed in a PDF file, read by poppler's pdfimages."""
    result = subprocess.run(["pdfimages", "-list", str(path)], capture_output=True, text=True)
    check(result.returncode == 0, f"pdfimages cannot read {path}: {result.stderr.strip()}")
    rows = [line.split() for line in result.stdout.splitlines()[2:]]  # below the two header lines
    # Columns: page, num, type, width, height, ...; an "smask" row is a picture's alpha mask.
    return [(int(row[3]), int(row[4])) for row in rows if len(row) > 4 and row[2] == "image"]


def settings_file():
    return pathlib.Path.home() / ".config" / "Velmoz Image Resizer" / "config" / "config.ini"
