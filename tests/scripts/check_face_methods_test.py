#!/usr/bin/env python3
"""The face-method check passes on the tree, and fails on a copy of it where
a face declares a method that has no place: a mutator whose name is no
setter's, one declared over two lines, one in a face of another header; and
on a place that gives no reason or names a method no face declares."""

import glob
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CHECKER = os.path.join(SOURCE, "scripts", "check-face-methods.py")
COPIED = ["sym/**/*.h", "tests/sym/diagram/heldback*"]


def run(root):
    r = subprocess.run([sys.executable, CHECKER, "--root", root], capture_output=True, text=True)
    return r.returncode, r.stdout + r.stderr


class FaceMethodCheck(unittest.TestCase):
    def copy(self):
        """A copy of the faces and the table, removed after the test."""
        root = tempfile.mkdtemp(prefix="kv-facemethods-")
        self.addCleanup(shutil.rmtree, root, True)
        for pattern in COPIED:
            for path in glob.glob(os.path.join(SOURCE, pattern), recursive=True):
                rel = os.path.relpath(path, SOURCE)
                os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
                shutil.copy(path, os.path.join(root, rel))
        return root

    def plant(self, root, rel, mark, added):
        """Puts `added` after `mark` in the copy's file rel."""
        path = os.path.join(root, rel)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        self.assertIn(mark, text, rel)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text.replace(mark, mark + added, 1))

    def test_tree_passes(self):
        code, out = run(SOURCE)
        self.assertEqual(code, 0, out)

    def test_copy_passes_before_anything_is_planted(self):
        code, out = run(self.copy())
        self.assertEqual(code, 0, out)

    def test_planted_methods_without_a_place_fail(self):
        planted = [
            # A mutator whose name no rule knows.
            ("sym/symbol/symintflink.h", "  virtual HRESULT InverseLink() = 0;\n",
             "  virtual HRESULT Straighten(int redraw) = 0;\n", "ISSymLink::Straighten"),
            # One declared over two lines.
            ("sym/symbol/symintfformat.h", "  virtual HRESULT SetLineStyle(LONG style, int redraw) = 0;\n",
             "  virtual HRESULT RouteAround(const SSymRect& obstacle,\n                              int redraw) = 0;\n",
             "ISSymLine::RouteAround"),
            # One in a face of another header.
            ("sym/symbol/symintfplace.h", "struct ISSymSwimPool : IUnknown {\n",
             "  virtual HRESULT SwapLanes(int first, int second) = 0;\n", "ISSymSwimPool::SwapLanes"),
        ]
        for rel, mark, added, name in planted:
            with self.subTest(name=name):
                root = self.copy()
                self.plant(root, rel, mark, added)
                code, out = run(root)
                self.assertEqual(code, 1, out)
                self.assertIn(name + ": no place", out)
                self.assertEqual(len(out.strip().splitlines()), 1, out)

    def test_a_place_without_a_reason_or_a_method_fails(self):
        root = self.copy()
        self.plant(root, "tests/sym/diagram/heldback_places_symbol.h", "kFollowersSymbol[] = {\n", '    {"ISSymLink::Straighten", "it follows its ends"},\n'
                   '    {"ISSymLink::InverseLink", ""},\n')
        code, out = run(root)
        self.assertEqual(code, 1, out)
        self.assertIn("ISSymLink::Straighten: placed, but no face declares it", out)
        self.assertIn("ISSymLink::InverseLink: no reason in kFollowers", out)
        self.assertIn("ISSymLink::InverseLink: placed twice", out)


if __name__ == "__main__":
    unittest.main()
