"""The window's whole convert flow, as a user goes through it: three photos given to the program,
"To Png", "Original Size" unticked, 640 x 480, a destination typed, "Convert", the completion
dialog answered; three PNGs of the fitted sizes are on disk, and the settings file remembers
the choices."""

import pathlib
import struct
import tempfile

import atspi_driver as ui

SAMPLES = pathlib.Path(__file__).resolve().parents[2] / "samples" / "photos"
# Each sample fitted into 640 x 480, its aspect kept.
EXPECTED = {"dusk.png": (640, 360), "forest.png": (360, 480), "harbour.png": (640, 480)}


def png_size(path):
    header = path.read_bytes()[:24]
    ui.check(header[:8] == b"\x89PNG\r\n\x1a\n", f"{path.name} is not a PNG")
    return struct.unpack(">II", header[16:24])


def control(window, roles, name):
    """The control of that accessible name, whatever role the toolkit gives it."""
    return ui.wait_for(f"'{name}'", lambda: next(
        (node for node in ui.find_all(window, name=name) if node.getRoleName() in roles), None))


def run(argv):
    executable = argv[0]
    photos = [SAMPLES / name.replace(".png", ".jpg") for name in EXPECTED]
    with tempfile.TemporaryDirectory() as out:
        destination = pathlib.Path(out) / "converted"
        program = ui.Program(executable, *map(str, photos))
        window = program.window("Velmoz Image Resizer")
        ui.wait_for("'3 images'", lambda: ui.find_all(window, "label", "3 images"))

        ui.press(control(window, ("check box", "toggle button", "push button"), "To Png"))
        ui.press(control(window, ("check box",), "Original Size"))
        for name, value in (("Width", 640), ("Height", 480)):
            box = control(window, ("spin button",), name)
            ui.wait_for(f"'{name}' enabled", lambda: box.getState().contains(ui.pyatspi.STATE_ENABLED))
            box.queryValue().currentValue = value
        text = control(window, ("text", "entry"), "Destination folder")
        text.queryEditableText().setTextContents(str(destination))
        ui.press(control(window, ("push button",), "Convert"))

        question = program.window("Error")
        ui.find_one(question, "label", None)
        ui.press(ui.find_one(question, "push button", "Yes"))

        completed = program.window("Convertion Is Completed", timeout=120)
        ui.find_one(completed, "label", "3/3 image(s) are converted.")
        ui.press(ui.find_one(completed, "push button", "No"))
        # The job's folder joins the history once the dialog has closed.
        ui.wait_for("the completion dialog to close",
                    lambda: not completed.getState().contains(ui.pyatspi.STATE_SHOWING))

        written = sorted(path.name for path in destination.iterdir())
        ui.check(written == sorted(EXPECTED), f"the destination holds {written}")
        for name, (width, height) in EXPECTED.items():
            got = png_size(destination / name)
            ui.check(abs(got[0] - width) <= 1 and abs(got[1] - height) <= 1,
                     f"{name} is {got[0]} x {got[1]}, not {width} x {height}")

        ui.press(ui.find_one(window, "menu item", "Exit"))
        program.finish()
        config = pathlib.Path.home() / ".config" / "Velmoz Image Resizer" / "config" / "config.ini"
        settings = config.read_text()
        for line in ("DesFormatIndex=2", "OriginalSize=0", "Width=640", "Height=480", f"Folder0={destination}"):
            ui.check(line in settings, f"the settings file lacks '{line}':\n{settings}")


if __name__ == "__main__":
    ui.main(run)
