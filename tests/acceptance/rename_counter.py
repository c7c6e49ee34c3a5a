"""Renaming with a text and a counter, as a user names the photos of a trip: prefix "Text", "Trip"
typed in the name box, suffix "Counter". The preview shows "Trip_001.jpg"; after "Convert" the
destination holds Trip_001.jpg, Trip_002.jpg and Trip_003.jpg, numbered in the list's order."""

import pathlib
import tempfile

import atspi_driver as ui

SAMPLES = pathlib.Path(__file__).resolve().parents[2] / "samples" / "photos"
# The list's order, and each photo's size (the default "Original Size" keeps it).
PHOTOS = [("dusk", 1920, 1080), ("forest", 1200, 1600), ("harbour", 1600, 1200)]


def run(argv):
    with tempfile.TemporaryDirectory() as out:
        program = ui.Program(argv[0], *(str(SAMPLES / f"{stem}.jpg") for stem, _, _ in PHOTOS))
        window = program.window("Velmoz Image Resizer")
        ui.wait_for("'3 images'", lambda: ui.find_all(window, "label", "3 images"))

        rename = ui.find_one(window, "panel", "Rename")
        prefix, suffix = ui.find_all(rename, "combo box")
        ui.choose(prefix, "Text")
        ui.type_text(ui.find_one(rename, "text", "Name text"), "Trip")
        ui.choose(suffix, "Counter")
        ui.find_one(rename, "label", "Trip_001.jpg")

        ui.type_text(ui.control(window, "Destination folder", ("text",)), out)
        ui.press(ui.control(window, "Convert", ("push button",)))
        ui.answer(program, "Convertion Is Completed", "No", timeout=120, text="3/3 image(s) are converted.")

        written = sorted(path.name for path in pathlib.Path(out).iterdir())
        expected = [f"Trip_00{number}.jpg" for number in (1, 2, 3)]
        ui.check(written == expected, f"the destination holds {written}, not {expected}")
        for name, (stem, width, height) in zip(expected, PHOTOS):
            frames = ui.identify(pathlib.Path(out) / name)
            ui.check(frames == [("JPEG", width, height)], f"{name} reads as {frames}, not {stem}'s JPEG")

        ui.press(ui.control(window, "Exit", ("menu item",)))
        program.finish()


if __name__ == "__main__":
    ui.main(run)
