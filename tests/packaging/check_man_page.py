"""velmoz-batch's manual page says what `velmoz-batch --help` says, word for word, and renders
without a warning.

  check_man_page.py VELMOZ_BATCH MAN_PAGE GENERATOR

The page is read the way a user reads it, through `man` on a UTF-8 terminal, where troff would
turn an unescaped "-" into a typographic hyphen that no shell takes for an option. The generator
also turns a help text with the layout's rarer cases (fixtures/awkward-help.txt) into a page,
which must say that text word for word too.
"""

import pathlib
import re
import subprocess
import sys
import tempfile
import unittest

from packaging_support import private_environment

FIXTURE = pathlib.Path(__file__).resolve().parent / "fixtures" / "awkward-help.txt"
# An option as a user types it: "-o", "--no-shrink-on-load"; not "-1", nor the "-" of "sub-folders".
OPTION = re.compile(r"(?<![\w-])--?[A-Za-z][\w-]*")

BATCH, PAGE, GENERATOR = sys.argv[1:4]
del sys.argv[1:4]


class ManPageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.env = private_environment(pathlib.Path(cls.folder.name) / "home")
        cls.env.update(LC_ALL="C.UTF-8", MANWIDTH="80", MANPAGER="cat", MANOPT="")
        help_text = subprocess.run([BATCH, "--help"], capture_output=True, text=True, check=True,
                                   env=cls.env).stdout
        fixture_page = pathlib.Path(cls.folder.name) / "awkward.1"
        subprocess.run([GENERATOR, str(fixture_page), str(FIXTURE)], check=True, env=cls.env)
        cls.cases = [
            ("velmoz-batch --help", help_text, pathlib.Path(PAGE)),
            ("fixtures/awkward-help.txt", FIXTURE.read_text(encoding="utf-8"), fixture_page),
        ]

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def render(self, page):
        """The page as `man -l` shows it, without the header and footer lines, and what man and
        troff said about it."""
        result = subprocess.run(["man", "--warnings=all", "-l", str(page)], capture_output=True, text=True,
                                env=self.env)
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = [line for line in result.stdout.splitlines() if line.strip()]
        return "\n".join(lines[1:-1]), result.stderr

    def test_page_says_what_the_help_says(self):
        for name, help_text, page in self.cases:
            with self.subTest(name):
                shown, warnings = self.render(page)
                self.assertEqual(warnings, "")
                help_options, page_options = set(OPTION.findall(help_text)), set(OPTION.findall(shown))
                self.assertEqual(sorted(help_options - page_options), [], "options of the help missing from the page")
                self.assertEqual(sorted(page_options - help_options), [], "options of the page not in the help")
                self.assertEqual(shown.split(), help_text.split())

    def test_troff_has_no_warnings(self):
        for name, _, page in self.cases:
            with self.subTest(name):
                result = subprocess.run(["groff", "-man", "-ww", "-z", str(page)], capture_output=True,
                                        text=True, env=self.env)
                self.assertEqual((result.returncode, result.stderr), (0, ""))

    def test_whatis_line_is_the_name_line_of_the_help(self):
        # mandb indexes the page by its NAME section: `whatis` and `apropos` show this line.
        for name, help_text, page in self.cases:
            with self.subTest(name):
                name_line = help_text.split("\n")[1].strip()
                result = subprocess.run(["lexgrog", str(page)], capture_output=True, text=True, env=self.env)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertEqual(result.stdout.strip(), f'{page}: "{name_line}"')


if __name__ == "__main__":
    unittest.main(verbosity=2)
