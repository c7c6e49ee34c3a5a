"""The installed window starts from its menu entry: the entry's command line, with two photos as a
file manager's "Open with" passes them, run from another working folder out of a temporary
prefix, opens the main window with both photos in its list, and the window's class is the one
the entry announces (StartupWMClass), so that a dock puts the window under the entry's icon.

  run-under-display.sh /usr/bin/python3 menu_entry_launch.py CMAKE BUILD_DIR
"""

import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

from packaging_support import APP_ID, SOURCE_DIR, desktop_entry, expand_exec, install

sys.path.insert(0, str(SOURCE_DIR / "tests" / "acceptance"))
import atspi_driver as ui  # noqa: E402


def run(argv):
    cmake, build_dir = argv
    with tempfile.TemporaryDirectory() as top:
        top = pathlib.Path(top)
        prefix = top / "prefix"
        install(cmake, build_dir, prefix)
        entry = desktop_entry(prefix / "share" / "applications" / f"{APP_ID}.desktop")

        photos = top / "Holiday photos"
        photos.mkdir()
        for photo in sorted((SOURCE_DIR / "samples" / "photos").glob("*.jpg"))[:2]:
            shutil.copy(photo, photos)
        command = expand_exec(entry["Exec"], sorted(photos.iterdir()))
        ui.check(len(command) == 3, f"two photos for %F: {command}")
        executable = shutil.which(command[0], path=str(prefix / "bin"))
        ui.check(executable is not None, f"{command[0]} is not in {prefix / 'bin'}")

        elsewhere = top / "elsewhere"
        elsewhere.mkdir()
        os.chdir(elsewhere)
        program = ui.Program(executable, *command[1:])
        try:
            window = program.window("Velmoz Image Resizer")
            ui.wait_for("'2 images'", lambda: any(node.name == "2 images" for node in ui.find_all(window, "label")))
            windows = subprocess.run(["xdotool", "search", "--all", "--pid", str(program.process.pid),
                                      "--class", f"^{entry['StartupWMClass']}$"], capture_output=True, text=True)
            ui.check(windows.stdout.split() != [],
                     f"no window of the program has the class {entry['StartupWMClass']} (StartupWMClass)")
        finally:
            program.process.terminate()
            program.process.wait()


if __name__ == "__main__":
    ui.main(run)
