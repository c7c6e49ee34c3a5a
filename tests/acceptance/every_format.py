"""Every output format of the toolbar, as a user tries them one after another: three photos given
to the program, "Original Size" unticked once and 320 x 240 set; then for each of the eight
formats its button, a new destination folder (created on the program's question), "Convert" and
"No" in the completion dialog. Each folder then holds three files that ImageMagick reads as that
format at the size fitted into 320 x 240 (dusk 1920 x 1080 gives 319 x 179); a PDF holds one A0
page whose picture has that size."""

import pathlib
import tempfile

import atspi_driver as ui

SAMPLES = pathlib.Path(__file__).resolve().parents[2] / "samples" / "photos"
# Each sample fitted into 320 x 240, its aspect kept. The fit keeps its factor as a double, so a
# side that should equal the box comes out one pixel short unless the factor rounds up (0.2 does,
# 1/6 and 0.15 do not).
FITTED = {"dusk": (319, 179), "forest": (179, 239), "harbour": (320, 240)}
# The format button, the format ImageMagick reports and the extension of the files written
# (ImageMagick calls a version 3 BMP "BMP3").
FORMATS = [("To Jpeg", "JPEG", "jpg"), ("To Bmp", "BMP3", "bmp"), ("To Png", "PNG", "png"),
           ("To Pdf", "PDF", "pdf"), ("To Tga", "TGA", "tga"), ("To Tiff", "TIFF", "tif"),
           ("To Gif", "GIF", "gif"), ("To Psd", "PSD", "psd")]


def convert(program, window, button, destination):
    ui.press(ui.control(window, button, ("check box",)))
    ui.type_text(ui.control(window, "Destination folder", ("text",)), str(destination))
    ui.press(ui.control(window, "Convert", ("push button",)))
    ui.answer(program, "Error", "Yes", text="does not exist")
    ui.answer(program, "Convertion Is Completed", "No", timeout=120, text="3/3 image(s) are converted.")


def check_outputs(destination, kind, extension):
    written = sorted(path.name for path in destination.iterdir())
    expected = sorted(f"{stem}.{extension}" for stem in FITTED)
    ui.check(written == expected, f"{kind}: the destination holds {written}, not {expected}")
    for stem, (width, height) in FITTED.items():
        path = destination / f"{stem}.{extension}"
        if kind == "PDF":
            info = ui.pdf_info(path)
            # One A0 page (the page size of a first start) with the resized picture on it.
            ui.check((info["Pages"], info["Page size"]) == ("1", "2380 x 3360 pts"), f"{path.name}: {info}")
            pictures = ui.pdf_images(path)
            ui.check(pictures == [(width, height)], f"{path.name} holds pictures {pictures}")
        else:
            frames = ui.identify(path)
            ui.check(frames == [(kind, width, height)], f"{path.name} reads as {frames}, not {kind} {width}x{height}")


def run(argv):
    photos = [SAMPLES / f"{stem}.jpg" for stem in FITTED]
    with tempfile.TemporaryDirectory() as out:
        program = ui.Program(argv[0], *map(str, photos))
        window = program.window("Velmoz Image Resizer")
        ui.wait_for("'3 images'", lambda: ui.find_all(window, "label", "3 images"))
        ui.set_checked(ui.control(window, "Original Size", ("check box",)), False)
        ui.set_value(ui.control(window, "Width", ("spin button",)), 320)
        ui.set_value(ui.control(window, "Height", ("spin button",)), 240)

        for button, kind, extension in FORMATS:
            destination = pathlib.Path(out) / extension
            convert(program, window, button, destination)
            check_outputs(destination, kind, extension)

        ui.press(ui.control(window, "Exit", ("menu item",)))
        program.finish()


if __name__ == "__main__":
    ui.main(run)
