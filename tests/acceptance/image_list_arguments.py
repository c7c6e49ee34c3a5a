"""Files given to the program are added to the image list, as a file manager's "Open with" does:
three photos as arguments show "3 images"; a folder adds its own pictures."""

import pathlib
import shutil
import tempfile

import atspi_driver as ui

SAMPLES = pathlib.Path(__file__).resolve().parents[2] / "samples" / "photos"


def count_label(program):
    window = program.window("Velmoz Image Resizer")
    return ui.wait_for("the image count", lambda: next(
        (node for node in ui.find_all(window, "label") if node.name.endswith("images")), None))


def expect_count(program, expected):
    ui.wait_for(f"'{expected}'", lambda: count_label(program).name == expected)


def run(argv):
    executable = argv[0]
    photos = sorted(SAMPLES.glob("*.jpg"))[:3]
    ui.check(len(photos) == 3, f"three sample photos are needed in {SAMPLES}")

    program = ui.Program(executable, *map(str, photos))
    expect_count(program, "3 images")
    program.process.terminate()
    program.process.wait()

    with tempfile.TemporaryDirectory() as folder:
        for photo in photos[:2]:
            shutil.copy(photo, folder)
        (pathlib.Path(folder) / "notes.txt").write_text("not a picture")
        program = ui.Program(executable, folder)
        expect_count(program, "2 images")
        program.process.terminate()
        program.process.wait()


if __name__ == "__main__":
    ui.main(run)
