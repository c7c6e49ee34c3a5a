"""Photos dragged from another program (a stand-in for a file manager) and dropped on the image
list are added, as a user adds them from the desktop: three photos dropped show "3 images"."""

import pathlib
import subprocess
import time

import pyatspi

import atspi_driver as ui

SAMPLES = pathlib.Path(__file__).resolve().parents[2] / "samples" / "photos"


def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True)


def run(argv):
    executable, drag_source = argv[0], argv[1]
    photos = sorted(SAMPLES.glob("*.jpg"))[:3]
    program = ui.Program(executable)
    window = program.window("Velmoz Image Resizer")
    view = ui.find_one(window, "list", "Image list")
    x, y, width, height = view.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    target_x, target_y = x + width // 2, y + height // 2

    source = subprocess.Popen([drag_source, *map(str, photos)])
    try:
        time.sleep(1.5)  # the source's window at the top left of the screen
        xdotool("mousemove", 80, 40)
        xdotool("mousedown", 1)
        for step in range(1, 21):
            xdotool("mousemove", 80 + (target_x - 80) * step // 20, 40 + (target_y - 40) * step // 20)
            time.sleep(0.03)
        time.sleep(0.3)
        xdotool("mouseup", 1)
        ui.wait_for("'3 images'", lambda: ui.find_all(window, "label", "3 images"))
    finally:
        source.terminate()
        source.wait()
    program.process.terminate()
    program.process.wait()


if __name__ == "__main__":
    ui.main(run)
