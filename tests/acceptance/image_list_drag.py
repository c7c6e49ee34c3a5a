"""Dragging an entry of the image list to a new place with the mouse moves it there, as the move
buttons would: the order the job will follow changes, and nothing is added or lost."""

import pathlib
import subprocess
import time

import pyatspi

import atspi_driver as ui

SAMPLES = pathlib.Path(__file__).resolve().parents[2] / "samples" / "photos"


def entries(window):
    # The thumbnails' own entries, not those of the window's drop-down lists.
    return ui.find_all(ui.find_one(window, "list", "Image list"), "list item")


def centre(node):
    x, y, width, height = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return x + width // 2, y + height // 2, width


def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True)


def run(argv):
    photos = sorted(SAMPLES.glob("*.jpg"))[:3]
    program = ui.Program(argv[0], *map(str, photos))
    window = program.window("Velmoz Image Resizer")
    ui.wait_for("three entries", lambda: len(entries(window)) == 3)
    before = [node.name for node in entries(window)]

    # The first entry, dragged in small steps to just right of the last one's middle.
    first_x, first_y, _ = centre(entries(window)[0])
    last_x, last_y, width = centre(entries(window)[2])
    target_x = last_x + width // 3
    xdotool("mousemove", first_x, first_y)
    xdotool("mousedown", 1)
    for step in range(1, 21):
        xdotool("mousemove", first_x + (target_x - first_x) * step // 20, first_y + (last_y - first_y) * step // 20)
        time.sleep(0.03)
    time.sleep(0.3)
    xdotool("mouseup", 1)

    expected = before[1:] + before[:1]
    ui.wait_for(f"the order {expected}", lambda: [node.name for node in entries(window)] == expected)
    program.process.terminate()
    program.process.wait()


if __name__ == "__main__":
    ui.main(run)
