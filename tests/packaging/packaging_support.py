"""What the packaging checks share: a private home for every program they run, and the build
installed under a prefix of their own."""

import os
import pathlib
import subprocess

APP_ID = "org.velmoz.ImageResizer"
SOURCE_DIR = pathlib.Path(__file__).resolve().parents[2]


def private_environment(home):
    """The environment with HOME and the XDG folders inside `home`, so that nothing the checks
    run reads or writes the real home."""
    home = pathlib.Path(home)
    runtime = home / "runtime"
    runtime.mkdir(mode=0o700, parents=True, exist_ok=True)
    env = dict(os.environ)
    env.update(HOME=str(home), XDG_CONFIG_HOME=str(home / ".config"), XDG_DATA_HOME=str(home / ".local/share"),
               XDG_CACHE_HOME=str(home / ".cache"), XDG_STATE_HOME=str(home / ".local/state"),
               XDG_RUNTIME_DIR=str(runtime))
    return env


def install(cmake, build_dir, prefix):
    """`cmake --install` of build_dir under prefix, as a user or a packager runs it."""
    result = subprocess.run([cmake, "--install", str(build_dir), "--prefix", str(prefix)],
                            capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError(f"cmake --install failed:\n{result.stdout}{result.stderr}")


def desktop_entry(path):
    """The [Desktop Entry] group of a desktop file as a dict."""
    entry, group = {}, None
    for line in pathlib.Path(path).read_text(encoding="utf-8").splitlines():
        if line.startswith("["):
            group = line.strip("[]")
        elif group == "Desktop Entry" and "=" in line and not line.startswith("#"):
            key, value = line.split("=", 1)
            entry[key.strip()] = value.strip()
    return entry


def expand_exec(exec_line, files):
    """The command line of a desktop entry's Exec key for a launch with `files`, as a menu or
    a file manager builds it: %F becomes every file, %f the first, the others go away."""
    argv = []
    for word in exec_line.split():
        if word == "%F":
            argv.extend(str(f) for f in files)
        elif word == "%f":
            argv.extend(str(f) for f in files[:1])
        elif not (len(word) == 2 and word.startswith("%")):
            argv.append(word)
    return argv
