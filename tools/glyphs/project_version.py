"""The project's version, as the top-level CMakeLists.txt declares it, for the tools' --version."""

import os
import re

CMAKE_LISTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "CMakeLists.txt")


def project_version():
    try:
        with open(CMAKE_LISTS, encoding="utf-8") as lists:
            found = re.search(r"project\([^)]*\bVERSION\s+([0-9][0-9.]*)", lists.read())
    except OSError:
        found = None
    return found.group(1) if found else "unknown"
