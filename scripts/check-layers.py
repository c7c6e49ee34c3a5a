#!/usr/bin/env python3
"""Checks the layering of src/: every #include of the project points down, never up.

    python3 scripts/check-layers.py [SRC_FOLDER]

Each top folder of src/ is a layer and may include only the layers listed for it below. Qt Widgets
(and the Qt modules built on it) belong to src/app and to the ui/ sub-folders of a layer; no other
code includes them, nor a header of a ui/ folder, which would bring them in all the same. Prints
every offending line as FILE:LINE: rule, and exits with 1 when there is one.
"""

import pathlib
import re
import subprocess
import sys

# What each layer may include besides itself (see the layers of the architecture notes).
ALLOWED = {
    "util": set(),
    "records": {"util"},
    "imaging": {"records", "util"},
    "engine": {"imaging", "records", "util"},
    "imagelist": {"engine", "imaging", "records", "util"},
    "cli": {"engine", "imaging", "records", "util"},
    "app": {"imagelist", "engine", "imaging", "profilestore", "records", "util"},
    "profilestore": {"records", "imaging", "util"},
}
# Layers that may use widgets everywhere, not only in their ui/ sub-folders.
WIDGET_LAYERS = {"app"}
# Qt modules that are, or link, Qt Widgets.
WIDGET_MODULES = ("QtWidgets", "QtOpenGLWidgets", "QtSvgWidgets", "QtQuickWidgets", "QtPrintSupport")
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".cxx", ".inl", ".ipp"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def qt_headers():
    """The folder holding the installed Qt's module folders, or None."""
    for command in (["qtpaths6", "--query", "QT_INSTALL_HEADERS"], ["qmake6", "-query", "QT_INSTALL_HEADERS"]):
        try:
            found = subprocess.run(command, capture_output=True, text=True, check=True).stdout.strip()
        except (OSError, subprocess.CalledProcessError):
            continue
        if found and pathlib.Path(found).is_dir():
            return pathlib.Path(found)
    return None


def widget_class_headers():
    """Class headers of the widget modules (QWidget, QDialog, ...), which are included bare."""
    root = qt_headers()
    if root is None:
        print("check-layers: no Qt headers found; only <QtWidgets/...> forms are checked", file=sys.stderr)
        return set()
    return {entry.name for module in WIDGET_MODULES if (root / module).is_dir()
            for entry in (root / module).iterdir() if entry.suffix == ""}


def in_ui_folder(relative):
    return "ui" in relative.parts[1:-1]


def layer_of_include(name, including, src):
    """The layer and path (relative to src) of a quoted include, looked up the way the compiler
    does: beside the including file first, then from src. (None, None) for a file outside src."""
    for base in (including.parent, src):
        candidate = (base / name).resolve()
        if candidate.is_file() and src in candidate.parents:
            relative = candidate.relative_to(src)
            return relative.parts[0], relative
    # Not there (yet): placed by its first folder when that names a layer.
    relative = pathlib.PurePosixPath(name)
    if len(relative.parts) > 1 and relative.parts[0] in ALLOWED:
        return relative.parts[0], relative
    return None, None


def check_file(path, src, widget_headers):
    relative = path.relative_to(src)
    layer = relative.parts[0]
    widgets_allowed = layer in WIDGET_LAYERS or in_ui_folder(relative)
    problems = []
    for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
        match = INCLUDE.match(line)
        if not match:
            continue
        quote, name = match.groups()
        where = f"{src.name}/{relative}:{number}"
        if quote == "<":
            module = name.split("/")[0]
            if not widgets_allowed and (module in WIDGET_MODULES or name in widget_headers):
                problems.append(f"{where}: <{name}> is Qt Widgets, which only src/app and ui/ folders may include")
            continue
        target_layer, target = layer_of_include(name, path, src)
        if target_layer is None:
            continue
        if target_layer != layer and target_layer not in ALLOWED[layer]:
            below = " and " + ", ".join(sorted(ALLOWED[layer])) if ALLOWED[layer] else ""
            problems.append(f'{where}: {layer} may not include {target_layer} ("{name}"); '
                            f"{layer} includes only itself{below}")
        elif not widgets_allowed and target_layer not in WIDGET_LAYERS and in_ui_folder(target):
            problems.append(f'{where}: "{name}" is in a ui/ folder, which brings in Qt Widgets; '
                            f"only src/app and ui/ folders may include it")
    return problems


def main():
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent / "src")
    src = src.resolve()
    if not src.is_dir():
        print(f"check-layers: no folder {src}", file=sys.stderr)
        return 2
    widget_headers = widget_class_headers()
    problems = []
    for path in sorted(p for p in src.rglob("*") if p.is_file() and p.suffix in SOURCE_SUFFIXES):
        layer = path.relative_to(src).parts[0]
        if layer not in ALLOWED:
            problems.append(f"{src.name}/{path.relative_to(src)}: the folder {src.name}/{layer} is no known layer; "
                            "give it its place in scripts/check-layers.py")
            continue
        problems.extend(check_file(path, src, widget_headers))
    for problem in problems:
        print(problem)
    if problems:
        print(f"check-layers: {len(problems)} place(s) break the layers", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
