#!/usr/bin/env python3
"""The attribute-id check passes on the tree and fails on a copy of it with
an attribute id planted as a number; comments, strings, numbers that are no
described id, and files below the library pass."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CHECKER = os.path.join(SOURCE, "scripts", "check-attr-ids.py")


def run(root):
    r = subprocess.run([sys.executable, CHECKER, "--root", root], capture_output=True, text=True)
    return r.returncode, r.stdout + r.stderr


class AttrIdCheck(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The descriptions are all the check reads besides the planted files.
        cls.pristine = tempfile.mkdtemp(prefix="kv-attrids-")
        folder = os.path.join(cls.pristine, "sym", "foundation")
        os.makedirs(folder)
        for name in os.listdir(os.path.join(SOURCE, "sym", "foundation")):
            if name.startswith("symdesc") or name == "symclassdesc.h":
                shutil.copy(os.path.join(SOURCE, "sym", "foundation", name), folder)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.pristine, ignore_errors=True)

    def test_tree_passes(self):
        code, out = run(SOURCE)
        self.assertEqual(code, 0, out)

    def plant(self, rel, text):
        root = tempfile.mkdtemp(prefix="kv-attrids-")
        self.addCleanup(shutil.rmtree, root, True)
        shutil.copytree(self.pristine, root, dirs_exist_ok=True)
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text + "\n")
        return run(root)

    def test_planted_numbers(self):
        uses = '#include "sym/symbol/symbase.h"\n'
        cases = [
            # (name, file, text, fails, what the report says)
            ("hex id in the library", "sym/tools/x.cpp", "constexpr LONG k = 0x02010030;", True, "SymAttr::ARState"),
            ("lower-case hex with a suffix", "sym/edit/x.cpp", "long k = 0x020100b9L;", True,
             "SymAttr::IsManuallyResized"),
            ("seven hex digits", "sym/edit/x.cpp", "f(0x1000002);", True, "SymAttr::Name"),
            ("decimal id", "sym/edit/x.h", "int k = 33619969;", True, "SymAttr::ClipRect"),
            ("a plug-in built from the library", "plugins/p/x.cpp", uses + "int k = 0x02010030;", True,
             "SymAttr::ARState"),
            ("the platform below the library", "platform/kvrep/x.cpp", "int k = 0x01000002;", False, ""),
            ("a comment and a string", "sym/edit/x.cpp", '// 0x02010030\nconst char* s = "0x02010030";', False, ""),
            ("a number that is no id", "sym/edit/x.cpp", "int colour = 0x00C0C0C0, other = 0x01000001;", False, ""),
            ("the constant", "sym/edit/x.cpp", "int k = SymAttr::ARState;", False, ""),
        ]
        for name, rel, text, fails, says in cases:
            with self.subTest(name):
                code, out = self.plant(rel, text)
                self.assertEqual(code != 0, fails, out)
                if fails:
                    self.assertIn(says, out)
                    self.assertIn(rel + ":", out)


if __name__ == "__main__":
    unittest.main()
