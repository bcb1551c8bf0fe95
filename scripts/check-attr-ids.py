#!/usr/bin/env python3
"""Refuses attribute-id literals in the library and its plug-ins.

The library's attribute and collection ids are described once, in the class
descriptions (sym/foundation/symdesc*.h), and reach the code as the
generated constants SymAttr::<name> (sym/foundation/symclassdesc.h). A
number that spells one of those ids anywhere else in sym/, or in a file of
platform/ or plugins/ that includes the library's headers, is a second
copy of the fact and fails the check, with the constant to use instead.

Comments and string literals are not looked at. Numbers that are not ids of
the descriptions (a host model's own ids, colours, flags) pass.

Usage: check-attr-ids.py [--root DIR]
"""

import argparse
import importlib.util
import os
import re
import sys

SOURCE_EXT = (".h", ".hpp", ".c", ".cc", ".cpp", ".inc")
# The rows of a class description that name an id: A(Const, Code, "Name", Id, ...),
# AX(...), CF(...), CB(...).
ROW_RE = re.compile(r'\b(?:A|AX|CF|CB)\(\s*(\w*)\s*,\s*\w+\s*,\s*"[^"]*"\s*,\s*(0x[0-9A-Fa-f]+)')
NUMBER_RE = re.compile(r"(?<![\w.])(0[xX][0-9A-Fa-f]+|[1-9][0-9]*)(?:[uUlL]*)(?![\w.])")
# Ids start at 0x01000000; smaller numbers are never ids.
SMALLEST_ID = 0x01000000


def load_strip_comments(here):
    spec = importlib.util.spec_from_file_location("check_includes", os.path.join(here, "check-includes.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module.strip_comments


def is_description(rel):
    return rel.startswith("sym/foundation/symdesc") or rel == "sym/foundation/symclassdesc.h"


def described_ids(root):
    """id -> the names of its constants (empty when no row names it)."""
    ids = {}
    folder = os.path.join(root, "sym", "foundation")
    for name in sorted(os.listdir(folder)):
        if not name.startswith("symdesc") or not name.endswith(".h"):
            continue
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            for const, number in ROW_RE.findall(f.read()):
                names = ids.setdefault(int(number, 16), set())
                if const:
                    names.add(const)
    return ids


def scanned_files(root):
    for top in ("sym", "platform", "plugins"):
        base = os.path.join(root, top)
        for folder, dirs, files in os.walk(base):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_EXT):
                    path = os.path.join(folder, name)
                    yield path, os.path.relpath(path, root).replace(os.sep, "/")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=os.path.dirname(here))
    args = parser.parse_args()
    strip_comments = load_strip_comments(here)
    ids = described_ids(args.root)
    if not ids:
        print("attribute-id check: no class descriptions found", file=sys.stderr)
        return 1
    errors = []
    for path, rel in scanned_files(args.root):
        if is_description(rel):
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        # Outside sym/, only the files built from the library's headers can
        # name its constants.
        if not rel.startswith("sym/") and not re.search(r'^\s*#\s*include\s*"sym/', text, re.M):
            continue
        for number, line in enumerate(strip_comments(text).split("\n"), 1):
            if line.lstrip().startswith("#include"):
                continue
            for m in NUMBER_RE.finditer(line):
                value = int(m.group(1), 0) if not m.group(1).startswith("0") else int(m.group(1), 16)
                if value < SMALLEST_ID or value not in ids:
                    continue
                names = sorted(ids[value])
                use = " or ".join("SymAttr::" + n for n in names) if names else "a SymAttr:: constant"
                errors.append(f"{rel}:{number}: attribute id {m.group(1)} written as a number; use {use}")
    for e in errors:
        print(e, file=sys.stderr)
    if errors:
        print(f"attribute-id check: {len(errors)} attribute ids written as numbers", file=sys.stderr)
        return 1
    print(f"attribute-id check: {len(ids)} described ids, none written as a number")
    return 0


if __name__ == "__main__":
    sys.exit(main())
