"""Stopping a long job, as a user who changed their mind: a folder of 40 photos given to the
program, "To Png" at 1024 x 768, "Convert", then "Cancel" in the progress dialog and "Yes" to
"Are you sure you want to stop converting?". The job stops early; the completion dialog counts
the photos converted; the destination holds only whole pictures (no partial or hidden temporary
file), at most one more than counted (the one being written when the job stopped); and the window
takes commands again."""

import itertools
import pathlib
import shutil
import tempfile

import atspi_driver as ui

SAMPLES = pathlib.Path(__file__).resolve().parents[2] / "samples" / "photos"
COPIES = 40
# Each sample fitted into 1024 x 768 (the fit's double factor leaves a side one pixel short but
# for harbour).
FITTED = {"dusk": (1023, 575), "forest": (575, 767), "harbour": (1024, 768)}


def run(argv):
    with tempfile.TemporaryDirectory() as sources, tempfile.TemporaryDirectory() as out:
        # 01.jpg is dusk, 02.jpg forest, 03.jpg harbour, 04.jpg dusk again, and so on.
        stems = {f"{number:02}": stem for number, stem in zip(range(1, COPIES + 1), itertools.cycle(sorted(FITTED)))}
        for name, stem in stems.items():
            shutil.copy(SAMPLES / f"{stem}.jpg", pathlib.Path(sources) / f"{name}.jpg")

        program = ui.Program(argv[0], sources)
        window = program.window("Velmoz Image Resizer")
        ui.wait_for(f"'{COPIES} images'", lambda: ui.find_all(window, "label", f"{COPIES} images"), timeout=120)
        ui.press(ui.control(window, "To Png", ("check box",)))
        ui.set_checked(ui.control(window, "Original Size", ("check box",)), False)
        ui.set_value(ui.control(window, "Width", ("spin button",)), 1024)
        ui.set_value(ui.control(window, "Height", ("spin button",)), 768)
        ui.type_text(ui.control(window, "Destination folder", ("text",)), out)
        convert = ui.control(window, "Convert", ("push button",))
        ui.press(convert)

        ui.answer(program, "Converting...", "Cancel", closes=False)  # it asks first
        ui.answer(program, "Velmoz Image Resizer", "Yes", text="Are you sure you want to stop converting?")
        completed = program.window("Convertion Is Completed", timeout=120)
        report = ui.wait_for("the report", lambda: next(
            (label.name for label in ui.find_all(completed, "label") if label.name.endswith("are converted.")), None))
        ui.check(f"/{COPIES} image(s)" in report, f"the report reads '{report}'")
        ui.press(ui.find_one(completed, "push button", "No"))
        ui.wait_for("the completion dialog to close", lambda: not ui.is_showing(completed))
        counted = int(report.split("/")[0])

        written = sorted(pathlib.Path(out).iterdir())
        ui.check(counted <= len(written) <= counted + 1,
                 f"'{report}', but the destination holds {len(written)} files")
        ui.check(len(written) < COPIES, f"all {COPIES} photos were converted: the job did not stop")
        for path in written:
            ui.check(path.suffix == ".png" and path.stem in stems, f"an unexpected file {path.name}")
            frames = ui.identify(path)
            ui.check(frames == [("PNG", *FITTED[stems[path.stem]])], f"{path.name} reads as {frames}")

        ui.wait_for("'Convert' enabled again", lambda: ui.is_enabled(convert))
        for name, role in (("To Jpeg", "check box"), ("Original Size", "check box"), ("Add", "push button"),
                           ("Destination folder", "text")):
            ui.check(ui.is_enabled(ui.control(window, name, (role,))), f"'{name}' stays disabled after the job")
        ui.press(ui.control(window, "Exit", ("menu item",)))
        program.finish()


if __name__ == "__main__":
    ui.main(run)
