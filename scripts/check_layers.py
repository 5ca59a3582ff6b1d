#!/usr/bin/env python3
"""Holds the code's includes against the floor plan in docs/architecture.md.

The plan is the fenced block under "## The layers": one floor a line, the top floor first, each line
the rooms on that floor (folders ending in "/", or a top-level header) then two spaces and what they
hold. A file may include its own room and the rooms on the floors below; never a floor above, nor
another room on its own floor. The library's rooms (from platform/ up to helpers/) may take only the
header-only support/error.h and support/english.h from support/, so the library never needs the host's
file or command-line code; our picture helpers alone take its PNG codec too.
The README's Layout block must name the same rooms in the same order.

Usage: check_layers.py [SOURCE_DIR]. Exit status 0 when every include keeps the plan, 1 otherwise.
"""
import os
import re
import sys

LIBRARY_ROOMS = ("platform/", "runtime/", "video/", "text/", "services/", "helpers/")
# Header-only, and so no link to the host side: the error type and the wording of counts.
SUPPORT_FOR_THE_LIBRARY = ("support/error.h", "support/english.h")
# Our picture helpers read and write PNG pictures, so they take support's PNG codec (libpng) as well: the
# one link of the library to support's code, and only the native library's (the web page has no use for them).
PNG_FOR_THE_PICTURE_HELPERS = ("helpers/pictures.cpp", "helpers/png_frame.h", "helpers/png_frame.cpp")
SKIPPED_FOLDERS = {".git", "node_modules"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def fenced_block_after(text, heading):
    start = text.index(heading)
    opening = text.index("```", start)
    body_start = text.index("\n", opening) + 1
    return text[body_start:text.index("```", body_start)]


def rooms_of_line(line):
    """The rooms named at the start of a floor line, before its description."""
    names = re.split(r"\s{2,}", line.strip(), maxsplit=1)[0].split()
    return [n for n in names if n.endswith("/") or n.endswith(".h")]


def read_floors(path, heading):
    with open(path, encoding="utf-8") as f:
        block = fenced_block_after(f.read(), heading)
    floors = [rooms_of_line(line) for line in block.splitlines() if line.strip()]
    return [rooms for rooms in floors if rooms]


def room_of(path, rooms):
    """The longest room that holds the path (text/generator/ before text/), or None."""
    best = None
    for room in rooms:
        holds = path == room if room.endswith(".h") else path.startswith(room)
        if holds and (best is None or len(room) > len(best)):
            best = room
    return best


def source_files(root):
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = [s for s in subfolders if s not in SKIPPED_FOLDERS and not s.startswith("build")]
        for name in files:
            if name.endswith((".cpp", ".h")):
                yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def resolve(include, including_file, root):
    """The include as a path from the top of the tree: tree-relative, else beside the including file."""
    if os.path.exists(os.path.join(root, include)):
        return include
    beside = os.path.normpath(os.path.join(os.path.dirname(including_file), include)).replace(os.sep, "/")
    return beside if os.path.exists(os.path.join(root, beside)) else None


def faults(root, floors):
    floor_of = {room: number for number, rooms in enumerate(reversed(floors)) for room in rooms}
    rooms = list(floor_of)
    for path in sorted(source_files(root)):
        room = room_of(path, rooms)
        if room is None:
            yield f"{path}: in no room of the floor plan"
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = resolve(match.group(1), path, root)
                target_room = room_of(target, rooms) if target else None
                if target_room is None or target_room == room:
                    continue
                where = f"{path}:{number}: includes {match.group(1)}"
                if floor_of[target_room] > floor_of[room]:
                    yield f"{where}, a floor above {room}"
                elif floor_of[target_room] == floor_of[room]:
                    yield f"{where}, from {target_room} beside {room} on its floor"
                elif room in LIBRARY_ROOMS and target_room == "support/" and target not in SUPPORT_FOR_THE_LIBRARY \
                        and not (target == "support/png.h" and path in PNG_FOR_THE_PICTURE_HELPERS):
                    yield f"{where}: the library takes only {' and '.join(SUPPORT_FOR_THE_LIBRARY)} from support/"


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    floors = read_floors(os.path.join(root, "docs", "architecture.md"), "## The layers")
    found = list(faults(root, floors))
    readme_rooms = [r for rooms in read_floors(os.path.join(root, "README.md"), "## Layout") for r in rooms]
    plan_rooms = [r for rooms in floors for r in rooms]
    if readme_rooms != plan_rooms:
        found.append("README.md's Layout names " + " ".join(readme_rooms) +
                     "; docs/architecture.md's layers name " + " ".join(plan_rooms))
    for fault in found:
        print(fault)
    if found:
        print(f"{len(found)} include(s) or listing(s) break the floor plan of docs/architecture.md")
        return 1
    print(f"every include keeps the floor plan ({len(plan_rooms)} rooms on {len(floors)} floors)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
