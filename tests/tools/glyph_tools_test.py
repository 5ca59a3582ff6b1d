"""The two Python glyph tools as a user runs them: their command lines, and a second run of the glyph
tool that leaves every glyph file it would not change as it was.
Run: python3 glyph_tools_test.py TOOLS_DIR VERSION"""

import os
import subprocess
import sys
import tempfile
import unittest

TOOLS_DIR = VERSION = None


def run(tool, *args, cwd=None):
    return subprocess.run([sys.executable, os.path.join(TOOLS_DIR, tool), *args], cwd=cwd,
                          capture_output=True, text=True, stdin=subprocess.DEVNULL)


class CommandLines(unittest.TestCase):
    def test_help_and_version_answer_with_status_zero(self):
        for tool in ("draw_jamo.py", "hangul_sheet.py"):
            with self.subTest(tool=tool):
                helped = run(tool, "--help")
                self.assertEqual((helped.returncode, helped.stderr), (0, ""))
                self.assertIn(f"usage: {tool}", helped.stdout)
                self.assertIn("--version", helped.stdout)
                versioned = run(tool, "--version")
                self.assertEqual((versioned.returncode, versioned.stdout), (0, f"{tool} {VERSION}\n"))

    def test_usage_errors_are_named_with_status_two_and_write_nothing(self):
        cases = [("draw_jamo.py", ["--bogus"], "unrecognized arguments: --bogus"),
                 ("draw_jamo.py", ["--out"], "argument --out: expected one argument"),
                 ("draw_jamo.py", ["--out", ".", "stray"], "unrecognized arguments: stray"),
                 ("hangul_sheet.py", [], "the following arguments are required: TXTPREVIEW, OUT.png"),
                 ("hangul_sheet.py", ["txtpreview"], "the following arguments are required: OUT.png"),
                 ("hangul_sheet.py", ["--scale", "2", "t", "o.png"], "unrecognized arguments: --scale")]
        for tool, args, message in cases:
            with self.subTest(tool=tool, args=args), tempfile.TemporaryDirectory() as folder:
                done = run(tool, *args, cwd=folder)
                self.assertEqual(done.returncode, 2)
                self.assertIn(f"{tool}: error: {message}", done.stderr)
                self.assertEqual(done.stdout, "")
                self.assertEqual(os.listdir(folder), [])

    def test_a_missing_output_folder_is_refused(self):
        with tempfile.TemporaryDirectory() as folder:
            missing = os.path.join(folder, "missing")
            done = run("draw_jamo.py", "--out", missing)
            self.assertEqual(done.returncode, 1)
            self.assertEqual(done.stderr, f"draw_jamo.py: {missing} is not a folder\n")


class GlyphTool(unittest.TestCase):
    def test_a_second_run_rewrites_only_the_file_that_changed(self):
        with tempfile.TemporaryDirectory() as folder:
            self.assertEqual(run("draw_jamo.py", "--out", folder).returncode, 0)
            names = sorted(os.listdir(folder))
            self.assertEqual(len(names), 18)  # ten initial, four medial and four final sets
            edited = os.path.join(folder, "medial_2.txt")
            with open(edited, encoding="utf-8") as f:
                drawn = f.read()
            with open(edited, "w", encoding="utf-8") as f:
                f.write(drawn.replace("#", ".", 1))
            # an old time on every file shows which ones the second run writes
            for name in names:
                os.utime(os.path.join(folder, name), ns=(10**9, 10**9))
            self.assertEqual(run("draw_jamo.py", "--out", folder).returncode, 0)
            rewritten = [n for n in names if os.stat(os.path.join(folder, n)).st_mtime_ns != 10**9]
            self.assertEqual(rewritten, ["medial_2.txt"])
            with open(edited, encoding="utf-8") as f:
                self.assertEqual(f.read(), drawn)
            self.assertEqual(sorted(os.listdir(folder)), names)  # no temporary file left behind


if __name__ == "__main__":
    TOOLS_DIR, VERSION = os.path.abspath(sys.argv[1]), sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
