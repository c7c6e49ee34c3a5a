"""Choosing the dark skin from the File menu through the accessibility interface: the skin open
dialog takes the file, and the settings file remembers the choice for the next start."""

import pathlib
import time

import atspi_driver as ui


def menu_item(window, name):
    """A menu item by its caption, whatever the toolkit appends to show its shortcut."""
    return ui.wait_for(f"menu item '{name}'", lambda: next(
        (node for node in ui.find_all(window, "menu item") if node.name.strip() == name), None))


def run(argv):
    executable = pathlib.Path(argv[0]).resolve()
    skin = executable.parent / "skin" / "Graphite.skn"
    ui.check(skin.is_file(), f"no dark skin at {skin}")

    program = ui.Program(str(executable))
    window = program.window("Velmoz Image Resizer")
    ui.press(menu_item(window, "Choose skin"))
    dialog = program.window("Open file")
    name = ui.wait_for("the file name box", lambda: next(
        (node for node in ui.find_all(dialog, "text") if node.getState().contains(ui.pyatspi.STATE_EDITABLE)),
        None))
    name.queryEditableText().setTextContents(str(skin))
    time.sleep(0.5)  # the dialog completes the name as it is typed
    ui.press(ui.find_one(dialog, "push button", "Open"))
    ui.wait_for("the dialog to take the file",
                lambda: not dialog.getState().contains(ui.pyatspi.STATE_SHOWING))

    ui.press(menu_item(window, "Exit"))
    program.finish()
    config = pathlib.Path.home() / ".config" / "Velmoz Image Resizer" / "config" / "config.ini"
    settings = config.read_text()
    ui.check("SkinName=skin/Graphite.skn" in settings, f"the settings file lacks the skin:\n{settings}")


if __name__ == "__main__":
    ui.main(run)
