#!/usr/bin/env python3
"""Writes the contact sheet of the 2,350 common Hangul syllables, drawn by txtpreview.

The common syllables are those of the Korean national character set of 1987, the ones that text of
the time could hold; Python's EUC-KR codec knows them as the lead bytes 0xB0 to 0xC8 with the
trail bytes 0xA1 to 0xFE. They are drawn in their order, 47 to a line, through the library's own
text renderer, so that the sheet shows what a program shows.
Run: python3 tools/glyphs/hangul_sheet.py TXTPREVIEW OUT.png
"""

import argparse
import subprocess
import sys

from project_version import project_version

PER_LINE = 47
SCALE = 2


def common_syllables():
    syllables = []
    for lead in range(0xB0, 0xC9):
        for trail in range(0xA1, 0xFF):
            syllables.append(bytes((lead, trail)).decode("euc_kr"))
    return syllables


def parse_arguments(argv):
    parser = argparse.ArgumentParser(
        prog="hangul_sheet.py",
        description="Draws the 2,350 common Hangul syllables, 47 to a line, through txtpreview.")
    parser.add_argument("txtpreview", metavar="TXTPREVIEW", help="the txtpreview program to draw with")
    parser.add_argument("out", metavar="OUT.png", help="the picture to write")
    parser.add_argument("--version", action="version", version=f"%(prog)s {project_version()}")
    return parser.parse_args(argv)


def main(argv):
    arguments = parse_arguments(argv)
    syllables = common_syllables()
    if len(syllables) != 2350 or not all("가" <= s <= "힣" for s in syllables):
        print("hangul_sheet.py: the codec gave an unexpected set of syllables", file=sys.stderr)
        return 1
    lines = ["".join(syllables[k:k + PER_LINE]) for k in range(0, len(syllables), PER_LINE)]
    txtpreview, out = arguments.txtpreview, arguments.out
    try:
        return subprocess.run([txtpreview, "--scale", str(SCALE), "\n".join(lines), out]).returncode
    except OSError as error:
        print(f"hangul_sheet.py: cannot run {txtpreview}: {error.strerror}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
