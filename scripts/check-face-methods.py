#!/usr/bin/env python3
"""Every method of every face of the library has its place beside what a
lockout holds back, so that a method added to a face, whatever its name, is
probed or placed before it lands.

A face is an interface of the library: a struct or class whose name begins
with I and a capital (ISSymbol, ISSymLink, ISwimlane ...), defined with a body
in a header under sym/. Its methods are the functions it declares itself,
virtual or not, on one line or over several; the stored members the diagram's
face declares through KV_SYM_DIAG_STORED(DECL) are read from the diagram's
class description (a getter and a setter each). A method is named
"Face::Method"; where a face declares the name more than once, each is named
with its parameter types, "Face::Method(const SSymRect&, int)".

Each method is in exactly one place:
- a row: its name as a string in the table of setters and methods beside a
  lockout (tests/sym/diagram/heldback*_test.cpp), which probes it as the
  setters are probed;
- the list of methods that change nothing stored (kChangeNothing in
  tests/sym/diagram/heldback_places.h), with the reason;
- the list of methods that follow another change and store at once with no
  record, given directly too (kFollowers there), with the reason;
- or, with no entry, the rule for readers: a name that begins with Get, Is,
  Has or Can and a capital changes nothing stored (a reader that does store
  has its row, which the rule then gives way to).

Exits 1, naming each method without a place, each placed twice, each entry
without a reason, each entry for a method no face declares, and each face
the reader cannot read."""

import argparse
import glob
import os
import re
import sys

HEADERS = "sym/**/*.h"
ROWS = "tests/sym/diagram/heldback*_test.cpp"
PLACES = "tests/sym/diagram/heldback_places*.h"
DIAGRAM_DESC = "sym/foundation/symdescdiagram.h"
LISTS = ("kChangeNothing", "kFollowers")  # each family's list carries its name after these

FACE = re.compile(r"^(?:struct|class)\s+(I[A-Z]\w*)\b([^;{]*)\{", re.M)
READER = re.compile(r"^(?:Get|Is|Has|Can)[A-Z]")
ROW = re.compile(r'"(I[A-Z]\w*::~?\w+(?:\([^"]*\))?)"')
ENTRY = re.compile(r'\{\s*"([^"]+)"\s*,\s*((?:"(?:[^"\\]|\\.)*"\s*)+)\}')
BUILTIN = {"int", "long", "short", "char", "double", "float", "bool", "unsigned", "signed", "void"}
CTYPES = {"STR": "SString", "TEXT": "SString", "INT": "LONG", "FLAGS": "LONG", "PT": "SRep_Point", "RECT": "SRep_Rect"}


class Unreadable(Exception):
    pass


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def matching(text, at, open_, close):
    """The index just past the bracket closing the one at `at`."""
    depth = 0
    for i in range(at, len(text)):
        if text[i] == open_:
            depth += 1
        elif text[i] == close:
            depth -= 1
            if depth == 0:
                return i + 1
    raise Unreadable(f"no closing {close}")


def split_top(text, sep=","):
    parts, depth, start = [], 0, 0
    for i, c in enumerate(text):
        if c in "(<[{":
            depth += 1
        elif c in ")>]}":
            depth -= 1
        elif c == sep and depth == 0:
            parts.append(text[start:i])
            start = i + 1
    parts.append(text[start:])
    return [p.strip() for p in parts if p.strip()]


def param_type(param):
    """A parameter's type: its name and default value taken off."""
    param = split_top(param, "=")[0] if "=" in param else param
    param = re.sub(r"\s+", " ", param).strip()
    m = re.match(r"^(.*?[\w*&>\]])\s*\b([A-Za-z_]\w*)$", param)
    if m and m.group(2) not in BUILTIN and m.group(1) not in ("const", "unsigned", "signed", "struct", "class"):
        param = m.group(1)
    return re.sub(r"\s*([*&<>,])\s*", r"\1", param).replace("const", "const ").replace("const  ", "const ").strip()


def diagram_stored(root):
    """The declarations KV_SYM_DIAG_STORED(DECL) makes: a getter and a setter
    for each member the diagram's description stores in a field."""
    with open(os.path.join(root, DIAGRAM_DESC), encoding="utf-8") as f:
        text = f.read()
    start = text.index("#define KV_SYM_DESC_SSymDiagram(")
    end = text.index("#define", start + 1)
    out = []
    for m in re.finditer(r"\bA\(\s*\w*\s*,\s*(\w+)\s*,\s*\"[^\"]*\"\s*,\s*\w+\s*,\s*(\w+)\s*,\s*(\w+)", text[start:end]):
        code, type_, store = m.groups()
        if store != "FIELD":
            continue
        if type_ not in CTYPES:
            raise Unreadable(f"the stored member {code} has the type {type_}, which KV_SYM_DIAG_CTYPE does not name")
        out.append(f"virtual {CTYPES[type_]} Get{code}() = 0;")
        out.append(f"virtual HRESULT Set{code}(const {CTYPES[type_]}& value) = 0;")
    return "\n".join(out)


def declarations(body, root):
    """The member declarations of a face's body, bodies of inline functions
    and nested types taken out."""
    body = re.sub(r"^\s*(public|protected|private)\s*:", "", body, flags=re.M)
    body = body.replace("KV_SYM_DIAG_STORED(DECL)", diagram_stored(root))
    decls, current, i = [], "", 0
    while i < len(body):
        c = body[i]
        if c == ";":
            decls.append(current)
            current = ""
        elif c == "{":
            j = matching(body, i, "{", "}")
            if "(" in current:  # a function's body
                decls.append(current)
                current = ""
            else:  # a nested type or a braced initialiser: not a method
                current += " {} "
            i = j
            continue
        elif c == "(":
            j = matching(body, i, "(", ")")
            current += body[i:j]
            i = j
            continue
        else:
            current += c
        i += 1
    if current.strip():
        raise Unreadable(f"cannot read '{current.strip()[:60]}' (a macro the check does not know?)")
    return [re.sub(r"\s+", " ", d).strip() for d in decls if d.strip()]


def methods_of(decl):
    """The method a declaration makes, as (name, parameter types), or None."""
    if re.match(r"^(using|friend|typedef|static_assert|enum|struct|class)\b", decl):
        return None
    paren = decl.find("(")
    if paren < 0:
        return None  # a data member or a constant
    head = decl[:paren].rstrip()
    if re.search(r"\boperator\s*=$", head):
        return None  # copying a face copies nothing: it holds no state
    m = re.search(r"(~?\w+)$", head)
    if not m:
        raise Unreadable(f"cannot read the method '{decl[:60]}'")
    name = m.group(1)
    if re.match(r"^[A-Z][A-Z0-9_]+$", name) and not head[: m.start()].strip():
        raise Unreadable(f"cannot read the macro {name}")
    params = decl[paren + 1 : matching(decl, paren, "(", ")") - 1]
    types = [param_type(p) for p in split_top(params)]
    if types == ["void"]:
        types = []
    return name, types


def faces(root):
    """{face: [(name, parameter types)]}, the destructors and the
    constructors left out, and the faces the check cannot read."""
    found, unreadable = {}, []
    for path in sorted(glob.glob(os.path.join(root, HEADERS), recursive=True)):
        with open(path, encoding="utf-8") as f:
            text = strip_comments(f.read())
        for m in FACE.finditer(text):
            face = m.group(1)
            try:
                body = text[m.end() - 1 : matching(text, m.end() - 1, "{", "}")][1:-1]
                ms = [x for x in (methods_of(d) for d in declarations(body, root)) if x]
            except Unreadable as e:
                unreadable.append(f"{os.path.relpath(path, root)}: the face {face}: {e}")
                continue
            found.setdefault(face, []).extend(x for x in ms if x[0] not in (face, "~" + face))
    return found, unreadable


def method_names(found):
    """The name of each method: Face::Method, or Face::Method(types) for a
    name the face declares more than once."""
    names = {}
    for face, ms in found.items():
        counts = {}
        for name, _ in ms:
            counts[name] = counts.get(name, 0) + 1
        for name, types in ms:
            full = f"{face}::{name}" + (f"({', '.join(types)})" if counts[name] > 1 else "")
            names[full] = name
    return names


def places(root):
    """{list: {method: [reasons]}} from the places files, and the rows."""
    lists = {name: {} for name in LISTS}
    for path in sorted(glob.glob(os.path.join(root, PLACES))):
        with open(path, encoding="utf-8") as f:
            text = strip_comments(f.read())
        for m in re.finditer(r"\b(" + "|".join(LISTS) + r")\w*\s*\[\s*\]\s*=\s*\{", text):
            block = text[m.end() - 1 : matching(text, m.end() - 1, "{", "}")]
            for e in ENTRY.finditer(block[1:-1]):
                reason = "".join(re.findall(r'"((?:[^"\\]|\\.)*)"', e.group(2))).strip()
                lists[m.group(1)].setdefault(e.group(1), []).append(reason)
    rows = {}
    for path in sorted(glob.glob(os.path.join(root, ROWS))):
        with open(path, encoding="utf-8") as f:
            for m in ROW.finditer(strip_comments(f.read())):
                rows.setdefault(m.group(1), os.path.relpath(path, root))
    return lists, rows


def check(root):
    found, problems = faces(root)
    names = method_names(found)
    lists, rows = places(root)
    faces_known = set(found)
    for listed in [rows] + [lists[n] for n in LISTS]:
        for full in listed:
            face = full.split("::")[0]
            if face in faces_known and full not in names:
                bare = full.split("(")[0]
                hint = " (the face declares it more than once: name it with its parameter types)" if any(
                    n.startswith(bare + "(") for n in names) else ""
                problems.append(f"{full}: placed, but no face declares it{hint}")
    for name in LISTS:
        for full, reasons in lists[name].items():
            if len(reasons) > 1:
                problems.append(f"{full}: named twice in {name}")
            if not all(reasons):
                problems.append(f"{full}: no reason in {name}")
    for full, name in sorted(names.items()):
        where = [w for w, table in [("a row", rows)] + [(n, lists[n]) for n in LISTS] if full in table]
        if len(where) > 1:
            problems.append(f"{full}: placed twice ({' and '.join(where)})")
        elif not where and not READER.match(name):
            problems.append(f"{full}: no place (no row, no entry of {' or '.join(LISTS)}, no reader's name)")
    return problems, names


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    p.add_argument("--list", action="store_true", help="print every method the check reads, and stop")
    args = p.parse_args()
    problems, names = check(args.root)
    if args.list:
        print("\n".join(sorted(names)))
        return 0
    for problem in problems:
        print(problem)
    if not problems:
        faces = {n.split("::")[0] for n in names}
        print(f"face-method check: {len(faces)} faces, {len(names)} methods, every one placed")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
