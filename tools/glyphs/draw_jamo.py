#!/usr/bin/env python3
"""Draws the Hangul component glyphs into the jamo glyph files of text/glyphs.

Each jamo is drawn by a small function from strokes snapped to the pixel grid, inside the box
that its set gives it. The glyph files are this tool's output: change the drawing here and run it
again, since a test regenerates them and fails on any difference.
Run: python3 tools/glyphs/draw_jamo.py [--out DIR]   (DIR defaults to text/glyphs)
"""

import os
import sys

GLYPH_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "text", "glyphs")

INITIALS = "ㄱㄲㄴㄷㄸㄹㅁㅂㅃㅅㅆㅇㅈㅉㅊㅋㅌㅍㅎ"
MEDIALS = "ㅏㅐㅑㅒㅓㅔㅕㅖㅗㅘㅙㅚㅛㅜㅝㅞㅟㅠㅡㅢㅣ"
FINALS = "ㄱㄲㄳㄴㄵㄶㄷㄹㄺㄻㄼㄽㄾㄿㅀㅁㅂㅄㅅㅆㅇㅈㅊㅋㅌㅍㅎ"

CLUSTERS = {"ㄲ": "ㄱㄱ", "ㄸ": "ㄷㄷ", "ㅃ": "ㅂㅂ", "ㅆ": "ㅅㅅ", "ㅉ": "ㅈㅈ",
            "ㄳ": "ㄱㅅ", "ㄵ": "ㄴㅈ", "ㄶ": "ㄴㅎ", "ㄺ": "ㄹㄱ", "ㄻ": "ㄹㅁ",
            "ㄼ": "ㄹㅂ", "ㄽ": "ㄹㅅ", "ㄾ": "ㄹㅌ", "ㄿ": "ㄹㅍ", "ㅀ": "ㄹㅎ", "ㅄ": "ㅂㅅ"}


class Glyph:
    def __init__(self):
        self.px = [[False] * 16 for _ in range(16)]

    def set(self, x, y):
        if 0 <= x < 16 and 0 <= y < 16:
            self.px[y][x] = True

    def h(self, y, x0, x1):
        for x in range(min(x0, x1), max(x0, x1) + 1):
            self.set(x, y)

    def v(self, x, y0, y1, w=1):
        for y in range(min(y0, y1), max(y0, y1) + 1):
            for k in range(w):
                self.set(x + k, y)

    def line(self, x0, y0, x1, y1, w=1):
        """A line from (x0, y0) to (x1, y1), w pixels wide to the right of each point."""
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            x = x0 + round((x1 - x0) * i / steps)
            y = y0 + round((y1 - y0) * i / steps)
            for k in range(w):
                self.set(x + k, y)

    def merge(self, other):
        for y in range(16):
            for x in range(16):
                self.px[y][x] |= other.px[y][x]

    def rows(self):
        return ["".join("#" if b else "." for b in row) for row in self.px]


# --- consonants -------------------------------------------------------------------------------
# A box is (l, t, r, b), inclusive. `head` is the row of the top stroke of ㅊ and ㅎ when the set
# leaves room above the body; None means the head must fit inside the box. `style` is 'left'
# (the initial beside a vertical vowel, where ㄱ ㅋ end in a leftward sweep) or 'flat'.

def vw_for(width):
    return 2 if width >= 6 else 1


def c_giyeok(g, box, style, head=None, bar=None):
    l, t, r, b = box
    w = vw_for(r - l + 1)
    if style == "left":
        g.h(t, l + 1, r)
        rows = b - t
        for i in range(rows):
            y = t + 1 + i
            x = (r - 1) - round(i * (r - 1 - l) / max(rows - 1, 1))
            g.v(x, y, y, 2)
    else:
        g.h(t, l, r)
        g.v(r - w + 1, t, b - 1, w)
        g.set(r - w + 1, b)
    if bar is not None:
        g.h(bar, l, r - w if style != "left" else r - 2)


def c_kieuk(g, box, style, head=None):
    l, t, r, b = box
    mid = (t + b) // 2
    if style == "left":
        c_giyeok(g, box, style)
        # the middle stroke meets the sweep
        rows = b - t
        i = mid - t - 1
        xs = (r - 1) - round(i * (r - 1 - l) / max(rows - 1, 1))
        g.h(mid, l + 1, xs)
    else:
        c_giyeok(g, box, style, bar=mid)


def c_nieun(g, box, style, head=None):
    l, t, r, b = box
    w = vw_for(r - l + 1)
    g.v(l, t, b, w)
    g.h(b, l, r)


def c_digeut(g, box, style, head=None):
    l, t, r, b = box
    w = vw_for(r - l + 1)
    g.h(t, l, r)
    g.v(l, t, b, w)
    g.h(b, l, r)


def c_tieut(g, box, style, head=None):
    l, t, r, b = box
    c_digeut(g, box, style)
    g.h((t + b) // 2, l, r - 1)


def c_rieul(g, box, style, head=None):
    l, t, r, b = box
    w = vw_for(r - l + 1)
    mid = (t + b) // 2
    g.h(t, l, r)
    g.v(r - w + 1, t, mid, w)
    g.h(mid, l, r)
    g.v(l, mid, b, w)
    g.h(b, l, r)


def c_mieum(g, box, style, head=None):
    l, t, r, b = box
    w = vw_for(r - l + 1)
    g.h(t, l, r)
    g.h(b, l, r)
    g.v(l, t, b, w)
    g.v(r - w + 1, t, b, w)


def c_bieup(g, box, style, head=None):
    l, t, r, b = box
    w = vw_for(r - l + 1)
    g.v(l, t, b, w)
    g.v(r - w + 1, t, b, w)
    g.h((t + b + 1) // 2, l, r)
    g.h(b, l, r)


def c_pieup(g, box, style, head=None):
    l, t, r, b = box
    g.h(t, l, r)
    g.h(b, l, r)
    inset = 1 if r - l >= 5 else 0
    g.v(l + 1 + inset, t, b)
    g.v(r - 1 - inset, t, b)


def c_siot(g, box, style, head=None, top=None):
    l, t, r, b = box
    cx = (l + r) // 2
    top = t if top is None else top
    # the left stroke falls from the apex to the bottom-left corner, the right one branches off
    # it a little below the apex and runs to the bottom-right corner
    g.line(cx, top, l, b, 2 if r - l >= 5 else 1)
    if r - l >= 5:
        g.set(cx, top)
    split = top + max(1, (b - top) // 3)
    sx = cx - round((split - top) * (cx - l) / max(b - top, 1))
    g.line(sx + 1, split, r, b)
    g.line(sx + 2, split, r, b - 1) if r - l >= 7 and b - split >= 4 else None


def c_ieung(g, box, style, head=None):
    l, t, r, b = box
    h = b - t + 1
    width = r - l + 1
    if h <= 3:
        g.h(t, l + 1, r - 1)
        g.h(b, l + 1, r - 1)
        for y in range(t + 1, b):
            g.set(l, y)
            g.set(r, y)
        return
    rad = 2 if h >= 6 and width >= 7 else 1
    g.h(t, l + rad, r - rad)
    g.h(b, l + rad, r - rad)
    g.v(l, t + rad, b - rad)
    g.v(r, t + rad, b - rad)
    if rad == 2:
        g.set(l + 1, t + 1)
        g.set(r - 1, t + 1)
        g.set(l + 1, b - 1)
        g.set(r - 1, b - 1)


def c_jieut(g, box, style, head=None):
    l, t, r, b = box
    g.h(t, l, r)
    c_siot(g, (l, t + 1, r, b), style)


def heads(box, head):
    """Rows of the head tick and the bar of ㅊ ㅎ, and the top of what lies under them."""
    l, t, r, b = box
    if head is not None and head < t:
        return head, t, t + 1
    return t, t + 1, t + 2


def c_chieut(g, box, style, head=None):
    l, t, r, b = box
    cx = (l + r) // 2
    tick, bar, rest = heads(box, head)
    g.h(tick, cx - (1 if r - l >= 6 else 0), cx + 1)
    g.h(bar, l, r)
    c_siot(g, (l, rest, r, b), style)


def c_hieut(g, box, style, head=None):
    l, t, r, b = box
    cx = (l + r) // 2
    tick, bar, rest = heads(box, head)
    g.h(tick, cx - (1 if r - l >= 6 else 0), cx + 1)
    g.h(bar, l, r)
    if b - rest >= 4:
        rest += 1
    inset = 1 if r - l >= 6 else 0
    c_ieung(g, (l + inset, rest, r - inset, b), style)


SINGLE = {"ㄱ": c_giyeok, "ㄴ": c_nieun, "ㄷ": c_digeut, "ㄹ": c_rieul, "ㅁ": c_mieum,
          "ㅂ": c_bieup, "ㅅ": c_siot, "ㅇ": c_ieung, "ㅈ": c_jieut, "ㅊ": c_chieut,
          "ㅋ": c_kieuk, "ㅌ": c_tieut, "ㅍ": c_pieup, "ㅎ": c_hieut}


def draw_consonant(g, jamo, single_box, double_box, style, head=None):
    if jamo in SINGLE:
        SINGLE[jamo](g, single_box, style, head=head)
        return
    a, c = CLUSTERS[jamo]
    l, t, r, b = double_box
    width = r - l + 1
    left_w = (width - 1) // 2 if a != "ㄹ" else (width - 1) // 2
    right_w = width - 1 - left_w
    SINGLE[a](g, (l, t, l + left_w - 1, b), style, head=head)
    SINGLE[c](g, (r - right_w + 1, t, r, b), style, head=head)


# --- vowels -----------------------------------------------------------------------------------

def vowel_vertical(g, jamo, top, bottom, branch, branches2):
    """ㅏ ㅐ ㅑ ㅒ ㅓ ㅔ ㅕ ㅖ ㅣ: stems from top to bottom, branches on the given rows. The
    two-stem vowels have thin stems, so that they end at column 14 like the others and keep
    clear of the next cell."""
    if jamo == "ㅏ":
        g.v(11, top, bottom, 2); g.h(branch, 13, 14)
    elif jamo == "ㅑ":
        g.v(11, top, bottom, 2); [g.h(y, 13, 14) for y in branches2]
    elif jamo == "ㅐ":
        g.v(11, top, bottom); g.h(branch, 12, 13); g.v(14, top, bottom)
    elif jamo == "ㅒ":
        g.v(11, top, bottom); [g.h(y, 12, 13) for y in branches2]; g.v(14, top, bottom)
    elif jamo == "ㅓ":
        g.h(branch, 10, 11); g.v(12, top, bottom, 2)
    elif jamo == "ㅕ":
        [g.h(y, 10, 11) for y in branches2]; g.v(12, top, bottom, 2)
    elif jamo == "ㅔ":
        g.set(10, branch); g.v(11, top, bottom); g.v(14, top, bottom)
    elif jamo == "ㅖ":
        [g.set(10, y) for y in branches2]; g.v(11, top, bottom); g.v(14, top, bottom)
    elif jamo == "ㅣ":
        g.v(12, top, bottom, 2)
    else:
        raise ValueError(jamo)


def vowel_o(g, jamo, stem_top, bar, x0, x1):
    """ㅗ ㅛ ㅡ: the bar on row `bar` from x0 to x1, stems rising to `stem_top`."""
    g.h(bar, x0, x1)
    if stem_top is None or jamo == "ㅡ":
        return
    if jamo == "ㅗ":
        c = (x0 + x1) // 2
        g.v(c, stem_top, bar - 1, 2)
    else:
        third = (x1 - x0 + 1) // 3
        g.v(x0 + third, stem_top, bar - 1, 2)
        g.v(x1 - third - 1, stem_top, bar - 1, 2)


def vowel_u(g, jamo, bar, stem_bottom, x0, x1):
    """ㅜ ㅠ: the bar on row `bar`, stems falling to `stem_bottom`."""
    g.h(bar, x0, x1)
    if jamo == "ㅜ":
        c = (x0 + x1 + 1) // 2
        g.v(c, bar + 1, stem_bottom, 2)
    else:
        third = (x1 - x0 + 1) // 3
        g.v(x0 + third - 1, bar + 1, stem_bottom, 2)
        g.v(x1 - third, bar + 1, stem_bottom, 2)


COMPOUND = {"ㅘ": ("ㅗ", "ㅏ"), "ㅙ": ("ㅗ", "ㅐ"), "ㅚ": ("ㅗ", "ㅣ"), "ㅢ": ("ㅡ", "ㅣ"),
            "ㅝ": ("ㅜ", "ㅓ"), "ㅞ": ("ㅜ", "ㅔ"), "ㅟ": ("ㅜ", "ㅣ")}


def draw_vowel(g, jamo, final):
    """A vowel of the medial sets: `final` tells whether a final consonant sits under it."""
    if jamo in "ㅏㅐㅑㅒㅓㅔㅕㅖㅣ":
        if final:
            vowel_vertical(g, jamo, 1, 8, 5, (3, 6))
        else:
            vowel_vertical(g, jamo, 1, 14, 7, (5, 9))
    elif jamo in "ㅗㅛㅡ":
        if final:
            vowel_o(g, jamo, 7, 9, 1, 14)
        else:
            vowel_o(g, jamo, 11, 13 if jamo != "ㅡ" else 12, 1, 14)
    elif jamo in "ㅜㅠ":
        if final:
            vowel_u(g, jamo, 7, 9, 1, 14)
        else:
            vowel_u(g, jamo, 9, 14, 1, 14)
    else:
        first, second = COMPOUND[jamo]
        right_end = {"ㅏ": 9, "ㅐ": 9, "ㅣ": 10, "ㅓ": 9, "ㅔ": 9}[second]
        if first in "ㅗㅡ":
            if final:
                vowel_o(g, first, 7, 8, 1, right_end)
                vowel_vertical(g, second, 1, 8, 5, (3, 6))
            else:
                vowel_o(g, first, 11, 13 if first == "ㅗ" else 12, 1, right_end)
                vowel_vertical(g, second, 1, 14, 7, (5, 9))
        else:
            if final:
                g.h(7, 1, right_end)
                g.v(5, 8, 8, 2)
                vowel_vertical(g, second, 1, 8, 4, (3, 6))
            else:
                g.h(10, 1, right_end)
                g.v(5, 11, 14, 2)
                vowel_vertical(g, second, 1, 14, 7, (5, 9))


# --- the sets ---------------------------------------------------------------------------------
# Initial sets: (single box, double box, head row, style).
INITIAL_SETS = [
    ((1, 4, 8, 11), (0, 4, 8, 11), 2, "left"),    # 0: beside ㅏ-like vowels
    ((4, 4, 11, 9), (2, 4, 12, 9), 2, "flat"),    # 1: over ㅗ ㅛ ㅡ
    ((4, 3, 11, 7), (2, 3, 13, 7), 1, "flat"),    # 2: over ㅜ ㅠ
    ((1, 4, 7, 9), (0, 4, 8, 9), 2, "left"),      # 3: ㅘ ㅙ ㅚ ㅢ
    ((1, 3, 7, 8), (0, 3, 8, 8), 1, "left"),      # 4: ㅝ ㅞ ㅟ
    ((1, 3, 7, 8), (0, 3, 8, 8), 2, "left"),      # 5: as 0, over a final
    ((4, 1, 11, 5), (2, 1, 12, 5), None, "flat"), # 6: as 1, over a final
    ((4, 1, 11, 5), (2, 1, 12, 5), None, "flat"), # 7: as 2, over a final
    ((1, 1, 7, 5), (0, 1, 8, 5), None, "left"),   # 8: as 3, over a final
    ((1, 1, 7, 5), (0, 1, 8, 5), None, "left"),   # 9: as 4, over a final
]

# Final sets: (single box, cluster box).
FINAL_SETS = [
    ((4, 10, 12, 14), (3, 10, 14, 14)),   # 0: under ㅏ ㅑ ㅘ
    ((5, 10, 13, 14), (4, 10, 15, 14)),   # 1: under ㅓ ㅣ and the like
    ((5, 10, 13, 14), (4, 10, 15, 14)),   # 2: under ㅐ ㅒ ㅙ
    ((3, 11, 11, 15), (2, 11, 13, 15)),   # 3: under ㅗ ㅛ ㅜ ㅠ ㅡ
]

def initial_glyph(s, jamo):
    g = Glyph()
    single, double, head, style = INITIAL_SETS[s]
    draw_consonant(g, jamo, single, double, style, head)
    return g


def medial_glyph(s, jamo):
    g = Glyph()
    draw_vowel(g, jamo, final=s >= 2)
    return g


def final_glyph(s, jamo):
    g = Glyph()
    single, cluster = FINAL_SETS[s]
    draw_consonant(g, jamo, single, cluster, "flat")
    return g


def tune_telling(initial, final):
    """The initial ㄱ of set 0 and the final ㄱ of set 0 are drawn exactly."""
    g = Glyph()
    g.h(4, 2, 8)
    for i, y in enumerate(range(5, 12)):
        g.v(7 - i, y, y, 2)
    g.px[11][2] = False
    initial[0][0] = g
    f = Glyph()
    f.h(10, 4, 12)
    f.v(11, 10, 13, 2)
    f.set(11, 14)
    final[0][0] = f


def build():
    initial = [[initial_glyph(s, j) for j in INITIALS] for s in range(10)]
    medial = [[medial_glyph(s, j) for j in MEDIALS] for s in range(4)]
    final = [[final_glyph(s, j) for j in FINALS] for s in range(4)]
    tune_telling(initial, final)
    return initial, medial, final


# --- output -----------------------------------------------------------------------------------

def write_set(path, title, names, glyphs):
    with open(path, "w", encoding="utf-8") as out:
        out.write(f"# {title}\n")
        out.write("# Each glyph: a header [number] jamo, then 16 rows of 16 pixels ('#' set).\n")
        for n, (name, g) in enumerate(zip(names, glyphs), start=1):
            out.write(f"\n[{n}] {name}\n")
            out.write("\n".join(g.rows()) + "\n")


def write_all(out_dir, initial, medial, final):
    for s, glyphs in enumerate(initial):
        write_set(os.path.join(out_dir, f"initial_{s}.txt"),
                  f"Initial consonants, set {s}", INITIALS, glyphs)
    for s, glyphs in enumerate(medial):
        write_set(os.path.join(out_dir, f"medial_{s}.txt"),
                  f"Medial vowels, set {s}", MEDIALS, glyphs)
    for s, glyphs in enumerate(final):
        write_set(os.path.join(out_dir, f"final_{s}.txt"),
                  f"Final consonants, set {s}", FINALS, glyphs)


def main(argv):
    out_dir = GLYPH_DIR
    if argv[:1] == ["--out"] and len(argv) == 2:
        out_dir = argv[1]
    elif argv:
        print("usage: draw_jamo.py [--out DIR]", file=sys.stderr)
        return 2
    if not os.path.isdir(out_dir):
        print(f"draw_jamo.py: {out_dir} is not a folder", file=sys.stderr)
        return 1
    write_all(out_dir, *build())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
