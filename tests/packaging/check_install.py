"""The install, as a desktop and a packager see it.

  check_install.py CMAKE BUILD_DIR

`cmake --install` lays the build out under a temporary prefix, which is then moved elsewhere:
the installed programs must find their files from their own place, whatever the prefix and the
working folder, and nothing may point back into the build tree. The desktop entry and the
AppStream description are checked by the tools desktops and software centres use, the icons and
the manual page by where those look for them, and every picture type the menu entry offers the
program for is converted by the installed velmoz-batch.
"""

import gzip
import pathlib
import re
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

from packaging_support import APP_ID, SOURCE_DIR, desktop_entry, install, private_environment

CMAKE, BUILD_DIR = sys.argv[1:3]
del sys.argv[1:3]

ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
SAMPLE_PHOTOS = sorted((SOURCE_DIR / "samples" / "photos").glob("*.jpg"))
MIME_DATABASE = pathlib.Path("/usr/share/mime/packages/freedesktop.org.xml")


def convert(fmt):
    """Writes a small picture in ImageMagick's format `fmt`."""
    def make(path):
        subprocess.run(["convert", "-size", "40x30", "gradient:orange-navy", f"{fmt}:{path}"], check=True)
    return make


def svg(path):
    path.write_text('<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30">'
                    '<rect width="40" height="30" fill="teal"/></svg>')


def cursor(path):
    # A cursor is an icon file whose header says type 2.
    convert("ico")(path)
    data = bytearray(path.read_bytes())
    data[2:4] = struct.pack("<H", 2)
    path.write_bytes(bytes(data))


def jpeg_named(path):
    # No writer makes a camera RAW file: a JPEG under its name shows that a folder of such
    # files is taken in, since every file is then read by its content.
    path.write_bytes(SAMPLE_PHOTOS[0].read_bytes())


# For every MIME type the menu entry may offer the program for: the extension of a sample, and
# how to make that sample. A type added to the entry needs a row here, so that it is proven read.
SAMPLES = {
    "image/jpeg": ("jpg", convert("jpg")),
    "image/png": ("png", convert("png")),
    "image/gif": ("gif", convert("gif")),
    "image/tiff": ("tif", convert("tif")),
    "image/webp": ("webp", convert("webp")),
    "image/bmp": ("bmp", convert("bmp")),
    "image/x-tga": ("tga", convert("tga")),
    "image/vnd.zbrush.pcx": ("pcx", convert("pcx")),
    "image/vnd.adobe.photoshop": ("psd", convert("psd")),
    "image/vnd.microsoft.icon": ("ico", convert("ico")),
    "image/x-win-bitmap": ("cur", cursor),
    "image/x-portable-anymap": ("pnm", convert("pnm")),
    "image/x-portable-bitmap": ("pbm", convert("pbm")),
    "image/x-portable-graymap": ("pgm", convert("pgm")),
    "image/x-portable-pixmap": ("ppm", convert("ppm")),
    "image/x-canon-crw": ("crw", jpeg_named),
    "image/jp2": ("jp2", convert("jp2")),
    "image/x-jp2-codestream": ("j2k", convert("j2k")),
    "image/x-pict": ("pict", convert("pict")),
    "image/x-sgi": ("sgi", convert("sgi")),
    "image/x-sun-raster": ("sun", convert("sun")),
    "image/x-xbitmap": ("xbm", convert("xbm")),
    "image/x-xpixmap": ("xpm", convert("xpm")),
    "image/svg+xml": ("svg", svg),
}


def mime_globs():
    """The file name extensions of every MIME type of the shared MIME database."""
    ns = {"m": "http://www.freedesktop.org/standards/shared-mime-info"}
    globs = {}
    for mime_type in ET.parse(MIME_DATABASE).getroot().findall("m:mime-type", ns):
        patterns = [g.get("pattern") for g in mime_type.findall("m:glob", ns)]
        globs[mime_type.get("type")] = {p[2:].lower() for p in patterns if p.startswith("*.")}
    return globs


def png_size(path):
    data = path.read_bytes()[:24]
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise AssertionError(f"{path} is not a PNG")
    return struct.unpack(">II", data[16:24])


class InstallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        top = pathlib.Path(cls.folder.name)
        cls.env = private_environment(top / "home")
        install(CMAKE, BUILD_DIR, top / "installed")
        # Moved after the install: what the programs find, they find from where they are.
        cls.prefix = (top / "installed").rename(top / "moved elsewhere")
        cls.share = cls.prefix / "share"
        cls.entry = desktop_entry(cls.share / "applications" / f"{APP_ID}.desktop")

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def run_tool(self, *argv, cwd=None):
        return subprocess.run(list(map(str, argv)), capture_output=True, text=True, env=self.env, cwd=cwd)

    def test_installs_the_programs_and_their_files(self):
        self.assertEqual(sorted(p.name for p in (self.prefix / "bin").iterdir()), ["velmoz-batch", "velmoz-resizer"])
        expected = [
            f"applications/{APP_ID}.desktop",
            f"metainfo/{APP_ID}.metainfo.xml",
            f"icons/hicolor/scalable/apps/{APP_ID}.svg",
            "man/man1/velmoz-batch.1.gz",
            "doc/velmoz-image-resizer/copyright",
            "doc/velmoz-image-resizer/changelog.gz",
            "velmoz-image-resizer/data/const.dat",
            "velmoz-image-resizer/data/filter.xml",
            "velmoz-image-resizer/skin/Laconic.skn",
            "velmoz-image-resizer/help/index.html",
        ]
        for name in expected:
            with self.subTest(name):
                self.assertTrue((self.share / name).is_file())
        self.assertEqual(len(list(self.prefix.glob("lib*/velmoz-image-resizer/libProfileManager.so"))), 1)

    def test_nothing_points_into_the_build_tree(self):
        # The build tree may be gone when the programs run: no library search path may lead there.
        build = str(pathlib.Path(BUILD_DIR).resolve())
        for binary in [*(self.prefix / "bin").iterdir(), *self.prefix.glob("lib*/velmoz-image-resizer/*.so")]:
            with self.subTest(binary.name):
                dynamic = self.run_tool("readelf", "--dynamic", binary).stdout
                paths = re.findall(r"\((?:RPATH|RUNPATH)\)\s+Library (?:rpath|runpath): \[(.*)\]", dynamic)
                self.assertEqual([p for p in paths if build in p], [])

    def test_desktop_entry_is_valid_and_names_what_is_installed(self):
        entry_file = self.share / "applications" / f"{APP_ID}.desktop"
        result = self.run_tool("desktop-file-validate", entry_file)
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))
        self.assertEqual(self.entry["Icon"], APP_ID)
        self.assertTrue((self.prefix / "bin" / self.entry["Exec"].split()[0]).is_file())
        self.assertTrue((self.prefix / "bin" / self.entry["TryExec"]).is_file())
        categories = self.entry["Categories"].rstrip(";").split(";")
        self.assertEqual(categories[0], "Graphics")

    def test_appstream_description_is_valid_and_launches_the_entry(self):
        metainfo = self.share / "metainfo" / f"{APP_ID}.metainfo.xml"
        result = self.run_tool("appstreamcli", "validate", "--no-net", "--no-color", metainfo)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual([line for line in result.stdout.splitlines() if re.match(r"[EW]:", line)], [])
        root = ET.parse(metainfo).getroot()
        self.assertEqual(root.findtext("id"), APP_ID)
        self.assertEqual(root.findtext("launchable[@type='desktop-id']"), f"{APP_ID}.desktop")
        self.assertEqual(sorted(b.text for b in root.findall("provides/binary")),
                         sorted(p.name for p in (self.prefix / "bin").iterdir()))

    def test_release_is_the_project_version_everywhere(self):
        cache = (pathlib.Path(BUILD_DIR) / "CMakeCache.txt").read_text()
        project = re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.*)$", cache, re.M).group(1)
        changelog = gzip.decompress((self.share / "doc/velmoz-image-resizer/changelog.gz").read_bytes()).decode()
        self.assertEqual(re.match(r"velmoz-image-resizer \((.*?)\)", changelog).group(1), project)
        metainfo = ET.parse(self.share / "metainfo" / f"{APP_ID}.metainfo.xml").getroot()
        self.assertEqual(metainfo.find("releases/release").get("version"), project)

    def test_icons_are_in_the_hicolor_theme(self):
        for size in ICON_SIZES:
            with self.subTest(size=size):
                icon = self.share / f"icons/hicolor/{size}x{size}/apps/{APP_ID}.png"
                self.assertEqual(png_size(icon), (size, size))
                # The tile's rounded corner is see-through and its middle opaque: the picture
                # fills the square, not a corner of it, on any background.
                alpha = self.run_tool("convert", icon, "-alpha", "extract", "-format",
                                      "%[fx:p{0,0}] %[fx:p{w/2,h/2}]", "info:").stdout.split()
                self.assertEqual(alpha, ["0", "1"])
        drawing = ET.parse(self.share / f"icons/hicolor/scalable/apps/{APP_ID}.svg").getroot()
        self.assertEqual(drawing.get("viewBox"), "0 0 64 64")

    def test_man_finds_the_manual_page(self):
        result = self.run_tool("man", "--manpath", self.share / "man", "--where", "velmoz-batch")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(pathlib.Path(result.stdout.strip()), self.share / "man/man1/velmoz-batch.1.gz")

    def test_installed_batch_converts_from_another_folder(self):
        self.assertTrue(SAMPLE_PHOTOS, "samples/photos holds the sample photos")
        with tempfile.TemporaryDirectory() as work:
            result = self.run_tool(self.prefix / "bin/velmoz-batch", "-q", "-o", "out", "-f", "png",
                                   "--size", "160x120", *SAMPLE_PHOTOS, cwd=work)
            self.assertEqual(result.returncode, 0, result.stderr)
            for photo in SAMPLE_PHOTOS:
                with self.subTest(photo.name):
                    size = self.run_tool("identify", "-format", "%m %w %h",
                                         pathlib.Path(work) / "out" / f"{photo.stem}.png").stdout.split()
                    self.assertEqual(size[0], "PNG")
                    self.assertTrue(int(size[1]) <= 160 and int(size[2]) <= 120, size)

    def test_every_picture_type_of_the_menu_entry_is_read(self):
        offered = [t for t in self.entry["MimeType"].split(";") if t]
        self.assertEqual(sorted(set(offered) - SAMPLES.keys()), [], "types without a sample in SAMPLES")
        globs = mime_globs()
        with tempfile.TemporaryDirectory() as work:
            folder = pathlib.Path(work) / "pictures"
            folder.mkdir()
            for mime_type in offered:
                extension, make = SAMPLES[mime_type]
                self.assertIn(extension, globs.get(mime_type, ()), f"{mime_type} is not known by .{extension}")
                make(folder / f"{mime_type.replace('/', '_')}.{extension}")
            # A folder, as the window's folder scan and a file manager's selection take files by name.
            result = self.run_tool(self.prefix / "bin/velmoz-batch", "-q", "-o", "out", "-f", "png", folder, cwd=work)
            written = {p.stem for p in (pathlib.Path(work) / "out").glob("*.png")}
            for mime_type in offered:
                with self.subTest(mime_type):
                    self.assertTrue(mime_type.replace("/", "_") in written, f"not converted:\n{result.stderr}")
            self.assertEqual(result.returncode, 0, result.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
