"""The same-name dialog, driven through the accessibility interface: its texts, "Apply to all",
and the answer of the button pressed."""

import atspi_driver as ui


def run(argv):
    executable = argv[0]
    for button, expected in (("Overwrite", "1 all"), ("Skip", "5 all"), ("Rename", "4 all")):
        program = ui.Program(executable, "--show", "same-name")
        dialog = program.window("Such A File Already Exists")
        ui.find_one(dialog, "label", "The file already exists")
        for name in ("Rename", "Overwrite", "Skip", "Cancel"):
            ui.find_one(dialog, "push button", name)
        apply_to_all = ui.find_one(dialog, "check box", "Apply to all")
        ui.press(apply_to_all)
        ui.press(ui.find_one(dialog, "push button", button))
        answer = program.finish().strip()
        ui.check(answer == expected, f"{button}: the program answered '{answer}', not '{expected}'")


if __name__ == "__main__":
    ui.main(run)
