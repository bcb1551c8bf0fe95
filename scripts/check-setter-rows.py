#!/usr/bin/env python3
"""Every setter the symbol faces declare has its row in the table of setters
beside what a lockout holds back (tests/sym/diagram/heldback_test.cpp), so
that a setter added to a face is probed, and tried beside the held-back
setters it meets, on every class that answers it.

A setter is a virtual method of a face (a struct ISSym... in the headers
below) whose name begins with Set, Protect or Copy; its row is the string
"Face::Method" in the table. Exits 1, naming the setters without a row."""

import argparse
import os
import re
import sys

FACES = ["sym/symbol/symintfformat.h", "sym/symbol/symintfsymbol.h", "sym/symbol/symintflink.h"]
TABLE = "tests/sym/diagram/heldback_test.cpp"

STRUCT = re.compile(r"^struct (ISSym\w*)\s*:[^{;]*\{")
SETTER = re.compile(r"^\s*virtual\s+[\w:<>*&\s]+?\b((?:Set|Protect|Copy)\w*)\s*\(")


def setters(root):
    found = []
    for rel in FACES:
        face = None
        with open(os.path.join(root, rel), encoding="utf-8") as f:
            for line in f:
                m = STRUCT.match(line)
                if m:
                    face = m.group(1)
                    continue
                if line.startswith("};"):
                    face = None
                    continue
                m = SETTER.match(line)
                if face and m:
                    found.append(f"{face}::{m.group(1)}")
    return found


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    root = p.parse_args().root
    with open(os.path.join(root, TABLE), encoding="utf-8") as f:
        table = f.read()
    missing = [s for s in setters(root) if f'"{s}"' not in table]
    for s in missing:
        print(f"{TABLE}: no row for the setter {s}")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
