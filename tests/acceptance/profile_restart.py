"""A profile kept across runs, as a user keeps the settings for the web: "To Gif" with "Interlaced",
640 x 480; "Save Profile", "Web Gif" typed, "OK": the profile list shows and selects it. Then
"To Png" and another width put the list back on "Custom"; choosing "Web Gif" in the list brings
the GIF format and the size back. After "Exit" and a new start the settings file and the window
show that state (To Gif down, 640 x 480, Interlaced ticked), and "Web Gif" is still listed."""

import atspi_driver as ui

PROFILE = "Web Gif"


def profile_list(window):
    return ui.find_one(ui.find_one(window, "tool bar", "Profile"), "combo box", None)


def listed(combo):
    entries = ui.find_one(combo, "list", None)
    return [entries.getChildAtIndex(i).name for i in range(entries.childCount)]


def expect_saved_state(window, where):
    ui.wait_for(f"{where}: 'To Gif' down", lambda: ui.is_checked(ui.control(window, "To Gif", ("check box",))))
    gif = ui.find_one(window, "panel", "Gif Format Setting")
    ui.check(ui.is_checked(ui.find_one(gif, "check box", "Interlaced")), f"{where}: the GIF 'Interlaced' is cleared")
    original_size = ui.control(window, "Original Size", ("check box",))
    ui.check(not ui.is_checked(original_size), f"{where}: 'Original Size' is ticked")
    for name, value in (("Width", 640), ("Height", 480)):
        got = ui.control(window, name, ("spin button",)).queryValue().currentValue
        ui.check(got == value, f"{where}: '{name}' shows {got}, not {value}")


def run(argv):
    program = ui.Program(argv[0])
    window = program.window("Velmoz Image Resizer")
    ui.press(ui.control(window, "To Gif", ("check box",)))
    ui.set_checked(ui.find_one(ui.find_one(window, "panel", "Gif Format Setting"), "check box", "Interlaced"), True)
    ui.set_checked(ui.control(window, "Original Size", ("check box",)), False)
    ui.set_value(ui.control(window, "Width", ("spin button",)), 640)
    ui.set_value(ui.control(window, "Height", ("spin button",)), 480)

    # A tool button clicks at once on the accessibility action, so the action's reply would wait
    # for the modal dialog it opens: the mouse clicks it instead.
    ui.click(ui.control(window, "Save Profile", ("push button",)))
    dialog = program.window("Save Profile")
    ui.type_text(ui.find_one(dialog, "text", "Profile Name"), PROFILE)
    ui.press(ui.find_one(dialog, "push button", "OK"))
    profiles = profile_list(window)
    ui.wait_for(f"'{PROFILE}' selected", lambda: profiles.name == PROFILE)
    ui.check(listed(profiles) == ["Custom", PROFILE], f"the profile list shows {listed(profiles)}")

    ui.press(ui.control(window, "To Png", ("check box",)))
    ui.set_value(ui.control(window, "Width", ("spin button",)), 800)
    ui.wait_for("the list back on 'Custom'", lambda: profiles.name == "Custom")
    ui.choose(profiles, PROFILE)
    expect_saved_state(window, "the profile chosen")

    ui.press(ui.control(window, "Exit", ("menu item",)))
    program.finish()
    settings = ui.settings_file().read_text()
    for line in ("DefIndex=1", "DesFormatIndex=6", "GifInterlaced=1", "OriginalSize=0", "Width=640", "Height=480"):
        ui.check(line in settings, f"the settings file lacks '{line}':\n{settings}")

    program = ui.Program(argv[0])
    window = program.window("Velmoz Image Resizer")
    expect_saved_state(window, "after a new start")
    profiles = listed(profile_list(window))
    ui.check(profiles == ["Custom", PROFILE], f"after a new start the list shows {profiles}")
    ui.press(ui.control(window, "Exit", ("menu item",)))
    program.finish()


if __name__ == "__main__":
    ui.main(run)
