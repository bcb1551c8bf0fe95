#!/usr/bin/env python3
"""The setter-row check passes on the tree and fails on a copy of it where a
face declares a setter the table has no row for."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CHECKER = os.path.join(SOURCE, "scripts", "check-setter-rows.py")
FILES = ["sym/symbol/symintfformat.h", "sym/symbol/symintfsymbol.h", "sym/symbol/symintflink.h",
         "tests/sym/diagram/heldback_test.cpp"]


def run(root):
    r = subprocess.run([sys.executable, CHECKER, "--root", root], capture_output=True, text=True)
    return r.returncode, r.stdout + r.stderr


class SetterRowCheck(unittest.TestCase):
    def test_tree_passes(self):
        code, out = run(SOURCE)
        self.assertEqual(code, 0, out)

    def test_a_setter_without_a_row_fails(self):
        root = tempfile.mkdtemp(prefix="kv-setterrows-")
        try:
            for rel in FILES:
                os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
                shutil.copy(os.path.join(SOURCE, rel), os.path.join(root, rel))
            face = os.path.join(root, "sym/symbol/symintfformat.h")
            with open(face, encoding="utf-8") as f:
                text = f.read()
            mark = "  virtual HRESULT SetLineStyle(LONG style, int redraw) = 0;\n"
            self.assertIn(mark, text)
            with open(face, "w", encoding="utf-8") as f:
                f.write(text.replace(mark, mark + "  virtual HRESULT SetLineJoin(LONG join) = 0;\n"))
            code, out = run(root)
            self.assertEqual(code, 1, out)
            self.assertIn("ISSymLine::SetLineJoin", out)
        finally:
            shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    unittest.main()
