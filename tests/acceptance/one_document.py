"""All photos in one file, as a user makes an album and a slide show: with 320 x 240 set, "To Pdf"
with "In one document" ticked and "Album" typed as its file name gives one PDF of three pages, whose
pictures keep their own sizes (a PDF document is never resampled); "To Gif" with "Animated Gif"
ticked, "Show" as its file name and 250 ms per frame gives one GIF of three frames, each fitted
into 320 x 240 and shown for 25 hundredths of a second."""

import pathlib
import tempfile

import atspi_driver as ui

SAMPLES = pathlib.Path(__file__).resolve().parents[2] / "samples" / "photos"
PHOTOS = ["dusk", "forest", "harbour"]
SOURCE_SIZES = [(1920, 1080), (1200, 1600), (1600, 1200)]
# Fitted into 320 x 240 (the fit's double factor leaves a side one pixel short but for harbour).
FITTED = [(319, 179), (179, 239), (320, 240)]


def make_document(window, button, panel_title, box, name):
    """Picks the format, ticks its one-file box and names the document; returns the format's panel."""
    ui.press(ui.control(window, button, ("check box",)))
    panel = ui.find_one(window, "panel", panel_title)
    ui.set_checked(ui.find_one(panel, "check box", box), True)
    ui.type_text(ui.find_one(panel, "text", "File Name"), name)
    return panel


def convert(program, window):
    ui.press(ui.control(window, "Convert", ("push button",)))
    ui.answer(program, "Convertion Is Completed", "No", timeout=120, text="1/1 image(s) are converted.")


def run(argv):
    with tempfile.TemporaryDirectory() as folder:
        out = pathlib.Path(folder)
        program = ui.Program(argv[0], *(str(SAMPLES / f"{stem}.jpg") for stem in PHOTOS))
        window = program.window("Velmoz Image Resizer")
        ui.wait_for("'3 images'", lambda: ui.find_all(window, "label", "3 images"))
        ui.set_checked(ui.control(window, "Original Size", ("check box",)), False)
        ui.set_value(ui.control(window, "Width", ("spin button",)), 320)
        ui.set_value(ui.control(window, "Height", ("spin button",)), 240)
        ui.type_text(ui.control(window, "Destination folder", ("text",)), str(out))

        make_document(window, "To Pdf", "Pdf Format Setting", "In one document", "Album")
        convert(program, window)
        album = out / "Album.pdf"
        ui.check(sorted(out.iterdir()) == [album], f"the destination holds {sorted(out.iterdir())}")
        pages = ui.pdf_info(album)["Pages"]
        ui.check(pages == "3", f"Album.pdf has {pages} pages, not 3")
        pictures = ui.pdf_images(album)
        ui.check(pictures == SOURCE_SIZES, f"Album.pdf holds pictures of {pictures}, not {SOURCE_SIZES}")

        panel = make_document(window, "To Gif", "Gif Format Setting", "Animated Gif", "Show")
        ui.set_value(ui.find_one(panel, "spin button", "Frame"), 250)
        convert(program, window)
        show = out / "Show.gif"
        ui.check(sorted(out.iterdir()) == [album, show], f"the destination holds {sorted(out.iterdir())}")
        frames = ui.identify(show, "%m %w %h %T")
        expected = [("GIF", width, height, 25) for width, height in FITTED]
        ui.check(frames == expected, f"Show.gif reads as {frames}, not {expected}")

        ui.press(ui.control(window, "Exit", ("menu item",)))
        program.finish()


if __name__ == "__main__":
    ui.main(run)
