#!/usr/bin/env python3
"""The face-method check passes on the tree, and fails on a copy of it where
a face declares a method that has no place: a mutator whose name is no
setter's, one declared over two lines, one in a face of another header, one
in a face indented in a namespace, one carrying an attribute, one defined in
a source file, one added to a face of platform/ that a class of the library
implements (through a class of the platform); where a face's body holds a
bare name it cannot read; where the method's name stands only outside a row
table (a comment, a trace, a set of names, a vector of bare names, an
array), or only in a row table no test runs through the runner (one no
one asks for, one a test walks by hand, one a function takes and runs none
of, one run by a function no test calls, one beside the table a test runs,
the class test's own rows taken out of its reach); and on a place that
gives no reason or names a method no face declares. A row of any type in a
row table a test runs through the runner (a vector declared, returned or
given for a parameter declared a vector) places the method, and a face only
the platform's classes implement needs no place."""

import glob
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CHECKER = os.path.join(SOURCE, "scripts", "check-face-methods.py")
NO_PLACE = "no place (no row, no entry of kChangeNothing or kFollowers, no reader's name)"
COPIED = ["sym/**/*.h", "sym/**/*.cpp", "platform/**/*.h", "tests/sym/diagram/heldback*", "tests/support/*.h"]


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
                try:  # (a link is quick; what the test plants replaces a file, never writes through one)
                    os.link(path, os.path.join(root, rel))
                except OSError:
                    shutil.copy(path, os.path.join(root, rel))
        return root

    def write(self, root, rel, text):
        """Adds the file rel, holding text, to the copy."""
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if os.path.exists(path):
            os.unlink(path)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)

    def plant(self, root, rel, mark, added):
        """Puts `added` after `mark` in the copy's file rel."""
        path = os.path.join(root, rel)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        self.assertIn(mark, text, rel)
        self.write(root, rel, text.replace(mark, mark + added, 1))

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

    def expect_only(self, out, lines):
        """The check's output is exactly `lines`, in any order."""
        self.assertEqual(sorted(out.strip().splitlines()), sorted(lines), out)

    def test_planted_faces_the_check_did_not_read_fail(self):
        # Each in a copy of its own file: a face indented in a namespace, one
        # carrying an attribute, one defined in a source file.
        face = "struct {attr}ISPlanted{n} : IUnknown {{\n  virtual HRESULT Poke(int times) = 0;\n}};\n"
        root = self.copy()
        self.write(root, "sym/planted/indented.h",
                   "#pragma once\nnamespace kv {\n  " + face.format(attr="", n=1).replace("\n", "\n  ").rstrip() + "\n}\n")
        self.write(root, "sym/planted/attribute.h", "#pragma once\n" + face.format(attr="[[nodiscard]] ", n=2))
        self.write(root, "sym/planted/source.cpp", face.format(attr="", n=3))
        code, out = run(root)
        self.assertEqual(code, 1, out)
        self.expect_only(out, [f"ISPlanted{n}::Poke: {NO_PLACE}" for n in (1, 2, 3)])

    def test_faces_of_the_platform_the_library_implements_are_read(self):
        root = self.copy()
        # A method added to the repository object's face, which every symbol
        # answers through the platform's SRepObject.
        self.plant(root, "platform/kvrep/srepintf.h", "  virtual HRESULT Unadvise(ISRepObjSink* sink) = 0;\n",
                   "  virtual HRESULT Poke(int times) = 0;\n")
        # A face of the platform that a class of the library implements
        # through a class of the platform, and one that only the platform's
        # own classes implement, which needs no place.
        self.write(root, "platform/kvcore/splanted.h",
                   "#pragma once\n"
                   "struct ISPlantedSink : IUnknown {\n  virtual HRESULT OnPoke() = 0;\n};\n"
                   "struct ISLoneSink : IUnknown {\n  virtual HRESULT OnPoke() = 0;\n};\n"
                   "namespace kv {\nclass SPlantedBase : public ISPlantedSink {};\n}\n"
                   "class SLone : public ISLoneSink {};\n")
        self.write(root, "sym/planted/planted.h", "#pragma once\nclass SSymPlanted final : public kv::SPlantedBase {};\n")
        code, out = run(root)
        self.assertEqual(code, 1, out)
        self.expect_only(out, [f"ISRepObject::Poke: {NO_PLACE}", f"ISPlantedSink::OnPoke: {NO_PLACE}"])

    def test_a_bare_name_in_a_face_fails_as_unreadable(self):
        root = self.copy()
        # A macro with no arguments on a line of its own, before a semicolon,
        # and before an access specifier, each in a face of its own.
        self.plant(root, "sym/symbol/symintflink.h", "  virtual HRESULT InverseLink() = 0;\n", "  KV_SOMETHING\n")
        self.plant(root, "sym/symbol/symintfformat.h", "  virtual HRESULT SetLineStyle(LONG style, int redraw) = 0;\n",
                   "  KV_SOMETHING;\n")
        self.plant(root, "sym/symbol/symintfplace.h", "struct ISSymSwimPool : IUnknown {\n",
                   "  KV_SOMETHING\n\n public:\n")
        # A type on a line of its own before the method's name is read.
        self.plant(root, "sym/symbol/symintflink.h", "struct ISSymLinkable : IUnknown {\n",
                   "  virtual HRESULT\n  Unhook(int which) = 0;\n")
        code, out = run(root)
        self.assertEqual(code, 1, out)
        lines = out.strip().splitlines()
        for face in ("ISSymLink", "ISSymLine", "ISSymSwimPool"):
            self.assertTrue(any(f"the face {face}: cannot read" in l and "KV_SOMETHING" in l for l in lines), out)
        self.assertIn(f"ISSymLinkable::Unhook: {NO_PLACE}", lines)
        self.assertEqual(len(lines), 4, out)

    def test_a_name_outside_a_row_table_is_no_row(self):
        # Each a method of its own, named only outside a row table.
        outside = [
            ("a comment", '// {"ISSymLink::Straighten1", [](Scene&, int) { return true; }},\n'),
            ("a trace", 'void Planted() { SCOPED_TRACE("ISSymLink::Straighten2"); }\n'),
            ("a set of names", 'const std::set<std::string> elsewhere = {"ISSymLink::Straighten3", "ISSymLink::X"};\n'),
            ("a vector of bare names", 'const std::vector<std::string> names = {"ISSymLink::Straighten4", "b"};\n'),
            ("an array of rows", 'const std::pair<const char*, int> rows[] = {{"ISSymLink::Straighten5", 1}};\n'),
            ("a braced list for a parameter that is no vector",
             'void Take(const std::set<std::pair<std::string, int>>& rows);\n'
             'void Planted2() { Take({{"ISSymLink::Straighten6", 1}}); }\n'),
        ]
        # And the rows of a table a test runs through the runner, whatever
        # the row's type: a vector returned, declared, and given for a
        # parameter declared a vector.
        rows = [
            'std::vector<AnyRow> Planted3() {\n  return {{"ISSymLink::Straighten7", [](S&, int) {}}};\n}\n',
            'const std::vector<AnyRow> planted{\n    Make<AnyRow>("ISSymLink::Straighten8", 1)};\n',
            'void Take(int n, const std::vector<AnyRow>& rows) { ExpectRowsInTheirPlace(Maker(), rows); }\n'
            'void Planted4() {\n  Take(1, {AnyRow{"ISSymLink::Straighten9", 2}, {"a", 3}});\n}\n',
            'TEST_F(Planted, Rows) {\n  RowRunner runner(Maker());\n  runner.Run(Planted3());\n'
            '  for (const AnyRow& row : planted) runner.Run(row);\n  Planted4();\n}\n',
        ]
        root = self.copy()
        self.plant(root, "sym/symbol/symintflink.h", "  virtual HRESULT InverseLink() = 0;\n",
                   "".join(f"  virtual HRESULT Straighten{n}(int redraw) = 0;\n" for n in range(1, 10)))
        self.write(root, "tests/sym/diagram/heldback_planted_test.cpp", "".join(t for _, t in outside) + "".join(rows))
        code, out = run(root)
        self.assertEqual(code, 1, out)
        self.expect_only(out, [f"ISSymLink::Straighten{n}: {NO_PLACE}" for n in range(1, len(outside) + 1)])

    def test_a_row_table_no_test_runs_through_the_runner_is_no_row(self):
        # Each a table of rows of a method of its own that no test runs
        # through the runner (RowRunner's Run or RunBeside).
        unrun = [
            ("a table no one asks for", 'std::vector<AnyRow> Unrun1() {\n  return {{"ISSymLink::Straighten1", 1}};\n}\n'),
            ("a table a test walks by hand",
             'TEST_F(Planted, ByHand) {\n  const std::vector<AnyRow> rows = {{"ISSymLink::Straighten2", 1}};\n'
             '  for (const AnyRow& row : rows) row.call(*Place(), 0);\n}\n'),
            ("a table given to a function that takes a vector and runs none of it",
             'void Look(const std::vector<AnyRow>& rows) { for (const AnyRow& r : rows) SCOPED_TRACE(r.name); }\n'
             'TEST_F(Planted, Looked) {\n  Look({{"ISSymLink::Straighten3", 1}});\n}\n'),
            ("a table run by a function no test calls",
             'void NeverCalled() {\n  const std::vector<AnyRow> rows = {{"ISSymLink::Straighten4", 1}};\n'
             '  RowRunner(Maker()).Run(rows);\n}\n'),
            ("a table beside the one a test runs",
             'TEST_F(Planted, Beside) {\n  const std::vector<AnyRow> run = {{"ISSymLink::Straighten6", 1}};\n'
             '  const std::vector<AnyRow> kept = {{"ISSymLink::Straighten5", 1}};\n'
             '  RowRunner(Maker()).Run(run);\n  (void)kept.size();\n}\n'),
        ]
        root = self.copy()
        self.plant(root, "sym/symbol/symintflink.h", "  virtual HRESULT InverseLink() = 0;\n",
                   "".join(f"  virtual HRESULT Straighten{n}(int redraw) = 0;\n" for n in range(1, 7)))
        self.write(root, "tests/sym/diagram/heldback_planted_test.cpp", "".join(t for _, t in unrun))
        code, out = run(root)
        self.assertEqual(code, 1, out)
        self.expect_only(out, [f"ISSymLink::Straighten{n}: {NO_PLACE}" for n in range(1, 6)])
        # A table of the tree taken out of the runner's reach: the class
        # test's own rows, left to be walked by hand.
        root = self.copy()
        self.plant(root, "tests/sym/diagram/heldback_test.cpp", "    for (Setter& row : family(png)) rows.push_back(std::move(row));\n", "")
        path = os.path.join(root, "tests/sym/diagram/heldback_test.cpp")
        with open(path, encoding="utf-8") as f:
            text = f.read()
        self.assertIn("  return rows;\n}", text)
        self.write(root, "tests/sym/diagram/heldback_test.cpp",
                   text.replace("  return rows;\n}", "  (void)rows.size();\n  return {};\n}", 1))
        code, out = run(root)
        self.assertEqual(code, 1, out)
        self.assertIn(f"ISSymLink::InverseLink: {NO_PLACE}", out)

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
