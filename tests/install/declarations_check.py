#!/usr/bin/env python3
"""Every function and variable that an installed header declares without defining it must be defined
in an installed library: a program that calls it then links. Reads the declarations of our namespaces
from clang's syntax tree of one file that includes every installed header, and the defined symbols
from the libraries with nm. Prints what is missing, with the header that declares it.

declarations_check.py PREFIX"""
import json
import subprocess
import sys
from pathlib import Path

NAMESPACES = ["lib::", "host::", "pc::", "korvath::", "support::"]
FUNCTIONS = {"FunctionDecl", "CXXMethodDecl", "CXXConstructorDecl", "CXXDestructorDecl", "CXXConversionDecl"}
TEMPLATES = {"FunctionTemplateDecl", "ClassTemplateDecl", "ClassTemplatePartialSpecializationDecl",
             "VarTemplateDecl", "TypeAliasTemplateDecl"}


def defined_symbols(prefix):
    symbols = set()
    for library in sorted((prefix / "lib").glob("*.a")):
        listing = subprocess.run(["nm", "--defined-only", "--format=posix", str(library)],
                                 capture_output=True, text=True, check=True).stdout
        for line in listing.splitlines():
            parts = line.split()
            if len(parts) >= 2 and len(parts[1]) == 1 and parts[1] not in "Uu":
                symbols.add(parts[0])
    return symbols


def syntax_trees(prefix, headers):
    """The declarations whose qualified names lie in our namespaces, one JSON object each."""
    source = "".join(f"#include <{h}>\n" for h in headers)
    for namespace in NAMESPACES:
        dump = subprocess.run(["clang++", "-std=c++20", "-fsyntax-only", "-x", "c++", "-", "-I", str(prefix / "include"),
                               "-Xclang", "-ast-dump=json", "-Xclang", f"-ast-dump-filter={namespace}"],
                              input=source, capture_output=True, text=True, check=True).stdout
        decoder, at = json.JSONDecoder(), 0
        while True:
            while at < len(dump) and dump[at] != "{":
                at += 1
            if at >= len(dump):
                break
            tree, at = decoder.raw_decode(dump, at)
            yield tree


class Reader:
    """Walks the trees in dump order, keeping the file the dumper last named (it names a file only when
    it changes)."""

    def __init__(self):
        self.file = "?"
        self.declared = {}    # mangled name -> (header, readable name)
        self.defined = set()  # defined or inline in a header

    def place(self, node):
        for key in ("loc", "range"):
            where = node.get(key, {})
            for spot in (where, where.get("begin", {}), where.get("spellingLoc", {}), where.get("expansionLoc", {})):
                if "file" in spot:
                    self.file = spot["file"]

    def walk(self, node, in_class=False):
        self.place(node)
        kind = node.get("kind", "")
        if kind in TEMPLATES:
            return
        mangled = node.get("mangledName")
        if mangled and not node.get("isImplicit"):
            if kind in FUNCTIONS:
                self.function(node, mangled)
            elif kind == "VarDecl":
                self.variable(node, mangled, in_class)
        for child in node.get("inner", []):
            self.walk(child, in_class=kind in ("CXXRecordDecl",))

    def function(self, node, mangled):
        has_body = any(c.get("kind") == "CompoundStmt" for c in node.get("inner", []))
        if has_body or node.get("inline") or node.get("constexpr") or node.get("pure") \
                or node.get("explicitlyDeleted") or node.get("explicitlyDefaulted"):
            self.defined.add(mangled)
        else:
            self.declared.setdefault(mangled, (self.file, node.get("name", "?")))

    def variable(self, node, mangled, in_class):
        needs_definition = (node.get("storageClass") == "extern" or in_class) and "init" not in node
        if needs_definition and not node.get("inline") and not node.get("constexpr"):
            self.declared.setdefault(mangled, (self.file, node.get("name", "?")))


def main():
    prefix = Path(sys.argv[1])
    headers = sorted(str(p.relative_to(prefix / "include")) for p in (prefix / "include").rglob("*.h"))
    reader = Reader()
    for tree in syntax_trees(prefix, headers):
        reader.walk(tree)
    symbols = defined_symbols(prefix)
    missing = sorted((where, mangled) for mangled, where in reader.declared.items()
                     if mangled not in symbols and mangled not in reader.defined)
    if len(reader.declared) < 100:
        print(f"only {len(reader.declared)} declarations read: the reader has lost its way")
        return 1
    for (header, _), mangled in missing:
        readable = subprocess.run(["c++filt", mangled], capture_output=True, text=True).stdout.strip()
        print(f"{header}: declares {readable}, which no installed library defines")
    print(f"{len(reader.declared)} declarations, {len(missing)} without a definition")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
