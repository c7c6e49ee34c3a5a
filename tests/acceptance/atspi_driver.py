"""Drives the real program through the accessibility bus, as a screen reader or a tester would.

Run under run-under-display.sh, with /usr/bin/python3 (which has the pyatspi binding).
"""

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
