#!/usr/bin/env python3
"""Draws the Hangul component glyphs into the jamo glyph files of text/glyphs.

Each jamo is drawn by a small function from strokes snapped to the pixel grid, inside the box
that its set gives it. The glyph files are this tool's output: change the drawing here and run it
again, since a test regenerates them and fails on any difference.

The rules of the face, which the drawing below keeps (the font tests check the first three):
- components of a syllable keep a clear pixel between them, even at a corner;
- every syllable stands on row 14 and leaves the bottom row and the left and right columns of the
  cell clear, so that a line has one baseline and neighbouring cells never touch;
- every glyph stays inside the rows and columns of its set;
- ㅎ has a ring at least five wide with a hole, even in the five rows above a final, its tick centred
  on the ring; ㅊ's tick is one pixel wide and its bar never on the row of ㅈ's bar;
- a doubled initial beside a vertical vowel leaves three clear columns before the stem, more than
  the gaps inside ㅐ or inside the doubled initial, and its two halves are alike;
- ㅔ ㅖ ㅞ have the two-pixel branches of ㅓ ㅕ.

Run: python3 tools/glyphs/draw_jamo.py [--out DIR]   (DIR defaults to text/glyphs); a file whose
content would not change is left as it is.
"""

import argparse
import os
import sys
import tempfile

from project_version import project_version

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

    def rows(self):
        return ["".join("#" if b else "." for b in row) for row in self.px]


# --- consonants -------------------------------------------------------------------------------
# Strokes are one pixel wide; only the sweeps of ㄱ ㄲ ㅋ beside a vertical vowel and the leg of a
# single final ㄱ ㅋ take two, thinning to one at their ends like a brush. A box is (l, t, r, b),
# inclusive. `head` is the number of rows above the box that ㅊ and ㅎ may use for their top stroke
# (0: it fits inside).
# `style` is "left" for an initial beside a vertical vowel, where ㄱ ㅋ end in a leftward sweep
# and ㅅ ㅈ ㅊ lean on a long left stroke; "flat" over a horizontal vowel and in clusters; "final"
# for a single final consonant.

def diagonal(g, x0, y0, x1, y1):
    """A stroke from (x0, y0) down to (x1, y1): one pixel a row where it is steep, a run of pixels
    a row where it is flatter than 45 degrees, so that it never breaks into dots."""
    rows = max(y1 - y0, 1)
    step = 1 if x1 >= x0 else -1
    xs = [x0 + round((x1 - x0) * i / rows) for i in range(rows + 1)]
    for i, x in enumerate(xs):
        last = xs[i + 1] - step if i < rows and xs[i + 1] != x else x
        g.h(y0 + i, x, last)


def c_giyeok(g, box, style, head=0):
    l, t, r, b = box
    if style == "left":
        g.h(t, l + 1 if r - l >= 5 else l, r)
        sweep(g, (l, t + 1, r, b))
    elif style == "final":
        # a single final ㄱ stands on a two-pixel leg that ends in one pixel, like a brush stroke
        g.h(t, l, r)
        g.v(r - 1, t, b - 1, 2)
        g.set(r - 1, b)
    else:
        g.h(t, l, r)
        g.v(r, t, b)


def sweep(g, box):
    """The leftward sweep of ㄱ ㅋ beside a vertical vowel: from the right edge to the bottom left,
    two pixels a row like the diagonal of a brush stroke, thinning to one at its end."""
    l, t, r, b = box
    rows = b - t + 1
    xs = [(r - 1) - round(i * (r - 1 - l) / max(rows - 1, 1)) for i in range(rows)]
    for i, x in enumerate(xs):
        # each row reaches back to the row above, so that a flat sweep does not break apart
        reach = xs[i - 1] - 1 if i > 0 else x + 1
        g.h(t + i, x, max(reach, x + 1) if i < rows - 1 else max(reach, x))


def c_kieuk(g, box, style, head=0):
    l, t, r, b = box
    c_giyeok(g, box, style)
    mid = (t + b + 1) // 2
    if style == "left":
        rows = b - t
        i = mid - t - 1
        xs = (r - 1) - round(i * (r - 1 - l) / max(rows - 1, 1))
        g.h(mid, l, xs - 1)
    else:
        g.h(mid, l, r - 2 if style == "final" else r - 1)


def c_nieun(g, box, style, head=0):
    l, t, r, b = box
    g.v(l, t, b)
    g.h(b, l, r)


def c_digeut(g, box, style, head=0):
    """ㄴ with a bar over it."""
    l, t, r, b = box
    c_nieun(g, box, style)
    g.h(t, l, r)


def c_tieut(g, box, style, head=0):
    l, t, r, b = box
    c_digeut(g, box, style)
    g.h((t + b) // 2, l, r - 1)


def c_rieul(g, box, style, head=0):
    l, t, r, b = box
    mid = (t + b) // 2
    g.h(t, l, r)
    g.v(r, t, mid)
    g.h(mid, l, r)
    g.v(l, mid, b)
    g.h(b, l, r)


def c_mieum(g, box, style, head=0):
    """ㄷ closed on the right."""
    l, t, r, b = box
    c_digeut(g, box, style)
    g.v(r, t, b)


def c_bieup(g, box, style, head=0):
    l, t, r, b = box
    g.v(l, t, b)
    g.v(r, t, b)
    g.h((t + b + 1) // 2, l, r)
    g.h(b, l, r)


def c_pieup(g, box, style, head=0):
    l, t, r, b = box
    g.h(t, l, r)
    g.h(b, l, r)
    inset = 2 if r - l >= 7 else 1
    g.v(l + inset, t, b)
    g.v(r - inset, t, b)


def siot_span(box, style):
    """The columns a ㅅ spreads over in its box and the column of its apex. A short ㅅ spread over a
    wide box would lie flat, so its legs are kept no flatter than two to one."""
    l, t, r, b = box
    spare = (r - l) - 2 * (b - t) - 2
    if spare > 0:
        l, r = l + spare // 2, r - (spare - spare // 2)
    if style != "left":
        return l, r, (l + r) // 2
    # beside a vertical vowel the long stroke starts at the right edge of a narrow half of ㅆ, so
    # that it slants from its first row instead of standing as a stalk
    return l, r, r if r - l == 2 else (l + r + 1) // 2


def c_siot(g, box, style, head=0):
    """Over a horizontal vowel and in the finals ㅅ stands on two even legs from its apex; beside a
    vertical vowel its left stroke runs the full height and the right one leaves it half way."""
    _, t, _, b = box
    if b - t < 5:
        style = "flat"   # five rows leave no room for a stroke that leaves another half way
    l, r, cx = siot_span(box, style)
    if style == "left":
        diagonal(g, cx, t, l, b)
        split = t + (b - t + 1) // 2
        sx = cx - round((split - t) * (cx - l) / max(b - t, 1))
        diagonal(g, sx + 1, split, r, b)
    else:
        diagonal(g, cx, t, l, b)
        diagonal(g, cx + 1, t + 1, r, b)


def c_jieut(g, box, style, head=0):
    l, t, r, b = box
    g.h(t, l, r)
    c_siot(g, (l, t + 1, r, b), style)


def c_ieung(g, box, style, head=0):
    l, t, r, b = box
    corner = 2 if b - t >= 5 and r - l >= 6 else 1
    g.h(t, l + corner, r - corner)
    g.h(b, l + corner, r - corner)
    g.v(l, t + corner, b - corner)
    g.v(r, t + corner, b - corner)
    if corner == 2:
        for x, y in ((l + 1, t + 1), (r - 1, t + 1), (l + 1, b - 1), (r - 1, b - 1)):
            g.set(x, y)


def head_rows(box, head):
    """Where ㅊ ㅎ put their top tick and their bar, and the top row of what hangs under them."""
    l, t, r, b = box
    if head >= 2:
        return t - 2, t - 1, t
    if head == 1:
        return t - 1, t, t + 1
    return t, t + 1, t + 2


def c_chieut(g, box, style, head=0):
    """ㅈ under a tick one pixel wide over the apex (a wider one would be the lump of ㅎ). Its bar is
    never on the row of ㅈ's bar, so that the two differ in more than the tick: with one row free
    above the box the tick stands two rows tall and pushes the bar down a row."""
    l, t, r, b = box
    top, bar, rest = head_rows(box, head)
    if head == 1:
        bar, rest = bar + 1, rest + 1
    g.v(siot_span((l, rest, r, b), style)[2], top, bar - 1)
    g.h(bar, l, r)
    c_siot(g, (l, rest, r, b), style)


def ring_columns(l, r):
    """The ring of ㅎ: an odd width, so that the tick can sit on its centre, at most 7, centred in
    the box; in a box of even width it leans to the right, towards the vowel or the cell's middle."""
    width = min(7, r - l + 1)
    width -= 1 - width % 2
    left = l + (r - l + 2 - width) // 2
    return left, left + width - 1


def c_hieut(g, box, style, head=0):
    """A three-pixel tick centred on the ring, the bar under it (two pixels wider than the ring
    where the box allows) and a ring up to seven wide, so that its hole shows even when it is only
    three rows tall, as in the five-row tiers and the finals."""
    l, t, r, b = box
    top, bar, rest = head_rows(box, head)
    if b - rest >= 4:
        rest += 1   # a clear row under the bar where there is room for it
    ring_l, ring_r = ring_columns(l, r)
    rest = max(rest, b - (ring_r - ring_l))   # no taller than wide
    centre = (ring_l + ring_r) // 2
    wide_bar = ring_l > l and ring_r < r
    g.h(top, centre - 1, centre + 1)
    g.h(bar, ring_l - wide_bar, ring_r + wide_bar)
    c_ieung(g, (ring_l, rest, ring_r, b), style)


SINGLE = {"ㄱ": c_giyeok, "ㄴ": c_nieun, "ㄷ": c_digeut, "ㄹ": c_rieul, "ㅁ": c_mieum,
          "ㅂ": c_bieup, "ㅅ": c_siot, "ㅇ": c_ieung, "ㅈ": c_jieut, "ㅊ": c_chieut,
          "ㅋ": c_kieuk, "ㅌ": c_tieut, "ㅍ": c_pieup, "ㅎ": c_hieut}


def halves(box, right_width=None):
    """The left and right boxes of a doubled consonant or a cluster: one clear column between, and
    the right one `right_width` wide when it is given."""
    l, t, r, b = box
    left_w = (r - l) // 2 if right_width is None else r - l - right_width
    return (l, t, l + left_w - 1, b), (l + left_w + 1, t, r, b)


def draw_consonant(g, jamo, single_box, double_box, style, head=0, straight=""):
    """`straight` names the jamo that this set draws in the flat style whatever its own style."""
    if jamo in straight:
        style = "flat"
    if jamo in SINGLE:
        SINGLE[jamo](g, single_box, style, head=head)
        return
    first, second = CLUSTERS[jamo]
    l, t, r, b = double_box
    if first == second:
        # the two halves of a doubled consonant are alike, even where that leaves a column over
        double_box = (l, t, l + (r - l) // 2 * 2, b)
    # ㄶ ㅀ give their ㅎ the full ring of a single final
    left, right = halves(double_box, 7 if second == "ㅎ" else None)
    SINGLE[first](g, left, style, head=head)
    SINGLE[second](g, right, style, head=head)


# --- vowels -----------------------------------------------------------------------------------
# Columns of the vertical strokes: every stem is one pixel wide, and column 15 stays clear so
# that the next cell on the line never touches this one.
STEM_A, STEM_EO, STEM_I, STEM_AE2 = 11, 12, 12, 14


def vowel_vertical(g, jamo, top, bottom, branch, branches2):
    """ㅏ ㅐ ㅑ ㅒ ㅓ ㅔ ㅕ ㅖ ㅣ: stems from top to bottom, branches on the given rows."""
    if jamo in "ㅏㅑㅐㅒ":
        g.v(STEM_A, top, bottom)
        for y in ((branch,) if jamo in "ㅏㅐ" else branches2):
            g.h(y, STEM_A + 1, STEM_A + 2)
        if jamo in "ㅐㅒ":
            g.v(STEM_AE2, top, bottom)
    elif jamo in "ㅓㅕ":
        g.v(STEM_EO, top, bottom)
        for y in ((branch,) if jamo == "ㅓ" else branches2):
            g.h(y, STEM_EO - 2, STEM_EO - 1)
    elif jamo in "ㅔㅖ":
        # ㅓ ㅕ with the stem of ㅣ beside them: the branches stay two pixels long
        vowel_vertical(g, "ㅓ" if jamo == "ㅔ" else "ㅕ", top, bottom, branch, branches2)
        g.v(STEM_AE2, top, bottom)
    elif jamo == "ㅣ":
        g.v(STEM_I, top, bottom)
    else:
        raise ValueError(jamo)


def vowel_o(g, jamo, stem_top, bar, x0, x1):
    """ㅗ ㅛ ㅡ: the bar on row `bar` from x0 to x1, stems rising to `stem_top`."""
    g.h(bar, x0, x1)
    if jamo == "ㅡ":
        return
    c = (x0 + x1) // 2
    if jamo == "ㅗ":
        g.v(c, stem_top, bar - 1, 2 if stem_top == bar - 1 else 1)
    else:
        g.v(c - 2, stem_top, bar - 1)
        g.v(c + 2, stem_top, bar - 1)


def vowel_u(g, jamo, bar, leg_bottom, x0, x1):
    """ㅜ ㅠ: the bar on row `bar`, legs falling to `leg_bottom`."""
    g.h(bar, x0, x1)
    c = (x0 + x1) // 2
    if jamo == "ㅜ":
        g.v(c, bar + 1, leg_bottom, 2 if leg_bottom == bar + 1 else 1)
    else:
        g.v(c - 2, bar + 1, leg_bottom)
        g.v(c + 2, bar + 1, leg_bottom)


COMPOUND = {"ㅘ": ("ㅗ", "ㅏ"), "ㅙ": ("ㅗ", "ㅐ"), "ㅚ": ("ㅗ", "ㅣ"), "ㅢ": ("ㅡ", "ㅣ"),
            "ㅝ": ("ㅜ", "ㅓ"), "ㅞ": ("ㅜ", "ㅔ"), "ㅟ": ("ㅜ", "ㅣ")}

# Rows of the vowel parts without a final and with one under them.
VOWEL_ROWS = {
    False: dict(stem=(1, 14), branch=7, branches=(6, 9), o_stem=11, o_bar=13, eu_bar=12,
                u_bar=9, u_leg=14, wa_stem=11, wa_bar=13, wo_bar=10, wo_leg=14, wo_branch=6),
    True: dict(stem=(1, 8), branch=5, branches=(4, 7), o_stem=7, o_bar=8, eu_bar=8,
               u_bar=7, u_leg=8, wa_stem=7, wa_bar=8, wo_bar=7, wo_leg=8, wo_branch=4),
}
BAR = (1, 13)   # the bar of ㅗ ㅛ ㅜ ㅠ ㅡ, centred under the initial
# Over a final the stem of ㅗ ㅛ and the leg of ㅜ ㅠ have one row, between the initial and the final,
# so that their bars are as wide as the initial and the final, shorter than ㅡ: 골 and 글, 돌 and 들
# then differ in more than the stem.
SHORT_BAR = (3, 11)


def draw_vowel(g, jamo, final):
    """A vowel of the medial sets: `final` tells whether a final consonant sits under it."""
    rows = VOWEL_ROWS[final]
    top, bottom = rows["stem"]
    if jamo in "ㅏㅐㅑㅒㅓㅔㅕㅖㅣ":
        vowel_vertical(g, jamo, top, bottom, rows["branch"], rows["branches"])
    elif jamo in "ㅗㅛ":
        vowel_o(g, jamo, rows["o_stem"], rows["o_bar"], *(SHORT_BAR if final else BAR))
    elif jamo == "ㅡ":
        vowel_o(g, jamo, None, rows["eu_bar"], *BAR)
    elif jamo in "ㅜㅠ":
        vowel_u(g, jamo, rows["u_bar"], rows["u_leg"], *(SHORT_BAR if final else BAR))
    else:
        first, second = COMPOUND[jamo]
        # the bar stops two columns short of the stem it meets
        stem = STEM_EO if second in "ㅓㅔㅣ" else STEM_A
        right_end = stem - 2
        if first == "ㅗ":
            vowel_o(g, first, rows["wa_stem"], rows["wa_bar"], 1, right_end)
            vowel_vertical(g, second, top, bottom, rows["branch"], rows["branches"])
        elif first == "ㅡ":
            vowel_o(g, first, None, rows["wa_bar"], 1, right_end)
            vowel_vertical(g, second, top, bottom, rows["branch"], rows["branches"])
        else:
            vowel_u(g, first, rows["wo_bar"], rows["wo_leg"], 1, right_end)
            vowel_vertical(g, second, top, bottom, rows["wo_branch"], rows["branches"])


# --- the sets ---------------------------------------------------------------------------------
# Initial sets: (single box, double box, rows free above the box for ㅊ ㅎ, style, the jamo drawn
# flat whatever the style). Beside a vertical vowel a doubled initial ends at column 7, so that
# three clear columns part it from the stem of ㅏ ㅐ: more than the gaps inside ㅐ or the doubled
# initial, which then reads as one jamo. Column 0 stays clear, so that the syllable before never
# touches. Beside the compound vowels ㅋ keeps its straight leg and ㅆ ㅉ their two apexes: there
# the sweep would make ㅋ a Z and the long left strokes would make ㅆ two straight lines.
COMPOUND_STRAIGHT = "ㅋ"
INITIAL_SETS = [
    ((1, 4, 8, 11), (1, 4, 7, 11), 2, "left", ""),   # 0: beside ㅏ-like vowels
    ((3, 3, 11, 9), (2, 3, 12, 9), 1, "flat", ""),   # 1: over ㅗ ㅛ ㅡ
    ((3, 2, 11, 7), (2, 2, 12, 7), 1, "flat", ""),   # 2: over ㅜ ㅠ
    ((1, 3, 8, 9), (1, 3, 7, 9), 1, "left", COMPOUND_STRAIGHT),    # 3: ㅘ ㅙ ㅚ ㅢ
    ((1, 2, 8, 8), (1, 2, 7, 8), 1, "left", COMPOUND_STRAIGHT),    # 4: ㅝ ㅞ ㅟ
    ((1, 3, 8, 8), (1, 3, 7, 8), 1, "left", ""),     # 5: as 0, over a final
    ((3, 1, 11, 5), (2, 1, 12, 5), 0, "flat", ""),   # 6: as 1, over a final
    ((3, 1, 11, 5), (2, 1, 12, 5), 0, "flat", ""),   # 7: as 2, over a final
    ((1, 1, 8, 5), (1, 1, 7, 5), 0, "left", COMPOUND_STRAIGHT),    # 8: as 3, over a final
    ((1, 1, 8, 5), (1, 1, 7, 5), 0, "left", COMPOUND_STRAIGHT),    # 9: as 4, over a final
]

# Final sets: (single box, cluster box). Every final stands on row 14, so that the bottom row
# stays clear and the syllables of a line share one baseline.
FINAL_SETS = [
    ((4, 10, 12, 14), (3, 10, 14, 14)),   # 0: under ㅏ ㅑ ㅘ
    ((5, 10, 13, 14), (4, 10, 14, 14)),   # 1: under ㅓ ㅣ and the like
    ((5, 10, 13, 14), (4, 10, 14, 14)),   # 2: under ㅐ ㅒ ㅙ
    ((3, 10, 11, 14), (2, 10, 13, 14)),   # 3: under ㅗ ㅛ ㅜ ㅠ ㅡ
]


def initial_glyph(s, jamo):
    g = Glyph()
    single, double, head, style, straight = INITIAL_SETS[s]
    draw_consonant(g, jamo, single, double, style, head, straight)
    return g


def medial_glyph(s, jamo):
    g = Glyph()
    draw_vowel(g, jamo, final=s >= 2)
    return g


def final_glyph(s, jamo):
    g = Glyph()
    single, cluster = FINAL_SETS[s]
    draw_consonant(g, jamo, single, cluster, "final" if jamo in SINGLE else "flat")
    return g


def build():
    initial = [[initial_glyph(s, j) for j in INITIALS] for s in range(10)]
    medial = [[medial_glyph(s, j) for j in MEDIALS] for s in range(4)]
    final = [[final_glyph(s, j) for j in FINALS] for s in range(4)]
    return initial, medial, final


# --- output -----------------------------------------------------------------------------------

def set_text(title, names, glyphs):
    lines = [f"# {title}", "# Each glyph: a header [number] jamo, then 16 rows of 16 pixels ('#' set)."]
    for n, (name, g) in enumerate(zip(names, glyphs), start=1):
        lines += ["", f"[{n}] {name}"] + g.rows()
    return "\n".join(lines) + "\n"


def write_if_changed(path, text):
    """Writes `text` to `path` unless the file already holds it, so that the build does not redo
    every step that reads the glyph files; a new content goes to a temporary file beside it first,
    so an interrupted run leaves the old file or the new one, never half of one."""
    try:
        with open(path, encoding="utf-8") as existing:
            if existing.read() == text:
                return False
    except FileNotFoundError:
        pass
    fd, temporary = tempfile.mkstemp(dir=os.path.dirname(path), prefix=".draw_jamo-")
    try:
        with os.fdopen(fd, "w", encoding="utf-8") as out:
            out.write(text)
        os.chmod(temporary, 0o644)
        os.replace(temporary, path)
    except BaseException:
        os.unlink(temporary)
        raise
    return True


def set_files(initial, medial, final):
    """Each glyph file's name and its text."""
    for kind, title, names, sets in (("initial", "Initial consonants", INITIALS, initial),
                                     ("medial", "Medial vowels", MEDIALS, medial),
                                     ("final", "Final consonants", FINALS, final)):
        for s, glyphs in enumerate(sets):
            yield f"{kind}_{s}.txt", set_text(f"{title}, set {s}", names, glyphs)


def parse_arguments(argv):
    parser = argparse.ArgumentParser(
        prog="draw_jamo.py",
        description="Draws the Hangul component glyphs into the jamo glyph files, rewriting only "
                    "the files whose content changes.")
    parser.add_argument("--out", metavar="DIR", default=GLYPH_DIR,
                        help="the folder to write the glyph files into (default: text/glyphs)")
    parser.add_argument("--version", action="version", version=f"%(prog)s {project_version()}")
    return parser.parse_args(argv)


def main(argv):
    out_dir = parse_arguments(argv).out
    if not os.path.isdir(out_dir):
        print(f"draw_jamo.py: {out_dir} is not a folder", file=sys.stderr)
        return 1
    try:
        for name, text in set_files(*build()):
            write_if_changed(os.path.join(out_dir, name), text)
    except OSError as error:
        print(f"draw_jamo.py: cannot write {error.filename}: {error.strerror}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
