"""Screenshots of the main window and of every dialog in every skin, for a look by eye (not a
test):

    run-under-display.sh /usr/bin/python3 dialog_screenshots.py VELMOZ_RESIZER SKIN_FOLDER OUT_FOLDER

Writes OUT_FOLDER/<dialog>-<skin>.png, each cropped to its window; the main window ("main")
shows the sample photos in its list.
"""

import pathlib
import subprocess
import sys
import time

import pyatspi

import atspi_driver as ui

DIALOGS = {
    "main": "Velmoz Image Resizer",
    "message": "Velmoz Image Resizer",
    "same-name": "Such A File Already Exists",
    "progress": "Converting...",
    "completed": "Convertion Is Completed",
    "select-folder": "Select a folder",
    "rejected": "Can't Add These Images",
    "about": "About Velmoz Image Resizer",
    "save-profile": "Save Profile",
    "profile-exists": "Profile Already Exists",
}


SAMPLES = pathlib.Path(__file__).resolve().parents[2] / "samples" / "photos"


def shoot(executable, dialog, title, skin, out):
    if dialog == "main":
        program = ui.Program(executable, "--skin", str(skin), *map(str, sorted(SAMPLES.glob("*.jpg"))))
    else:
        program = ui.Program(executable, "--show", dialog, "--skin", str(skin))
    try:
        window = program.window(title)
        time.sleep(2.5)  # let it paint, and a folder tree fill
        x, y, w, h = window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        subprocess.run(["import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "+repage", str(out)], check=True)
    finally:
        program.process.kill()
        program.process.wait()


def run(argv):
    executable, skins, out = argv[0], pathlib.Path(argv[1]), pathlib.Path(argv[2])
    out.mkdir(parents=True, exist_ok=True)
    for skin in sorted(skins.glob("*.skn")) + [pathlib.Path("none")]:
        for dialog, title in DIALOGS.items():
            shoot(executable, dialog, title, skin, out / f"{dialog}-{skin.stem}.png")


if __name__ == "__main__":
    ui.main(run)
