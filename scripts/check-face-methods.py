#!/usr/bin/env python3
"""Every method of every face of the library has its place beside what a
lockout holds back, so that a method added to a face, whatever its name, is
probed or placed before it lands.

A face is an interface: a struct or class whose name begins with I and a
capital (ISSymbol, ISSymLink, ISwimlane ...), defined with a body. The check
reads two kinds:
- every face defined in a header or a source file under sym/, at the start
  of its line or indented (in a namespace, in a class), with or without
  attributes (struct [[nodiscard]] IX) or an export macro before its name;
- every face defined in a header under platform/ that a class of the library
  implements: the check follows the base clauses of the classes and structs
  defined under sym/, through every class they name (template arguments
  too, as SRepFaces lists the faces a class answers), to the faces of
  platform/ they reach (ISRepObject, IUnknown, IOleClientSite, the
  repository's sinks ...). A face only the platform's own classes implement
  needs no place.
A face's methods are the functions it declares itself, virtual or not, on
one line or over several; the stored members the diagram's face declares
through KV_SYM_DIAG_STORED(DECL) are read from the diagram's class
description (a getter and a setter each). A method is named "Face::Method";
where a face declares the name more than once, each is named with its
parameter types, "Face::Method(const SSymRect&, int)". What the check cannot
read fails, naming the face: a declaration that is a bare name (a macro with
no arguments, on a line of its own or before a semicolon; a name on a line of
its own before the method's name and parameters is read as its type), a
macro with arguments standing for declarations, a body that does not close.

Each method is in exactly one place:
- a row: its name as the name of a row in a row table of a
  tests/sym/diagram/heldback*_test.cpp, which probes it in a lockout and
  given directly. A row table is a braced list that makes a std::vector:
  the initialiser of a variable declared std::vector<...> (name = {...} or
  name{...}), the list a function declared to return std::vector<...>
  returns at the top of its body (return {...};), or the list given for a
  parameter declared std::vector<...> of a function declared in those files,
  in the held-back headers beside them or in the test kit's headers
  (tests/support). A table counts only when a test runs it through the
  test kit's runner (RowRunner's Run or RunBeside): the check follows the
  names from the runner's calls in the tests' bodies, and the functions
  they call, back to the tables (see Reach). A row is an element of the
  list whose first member is the name, a string, with more after it:
  {"Face::Method", ...}, Type{"Face::Method", ...}, or a call that makes a
  row, Maker("Face::Method", ...) or Maker<T>("Face::Method", ...). The name
  of the row's type does not count. A name anywhere else (a comment, a
  trace, a set of names, a list of bare strings, an array, a table no test
  runs through the runner) is no row;
- the list of methods that change nothing stored (kChangeNothing... in
  tests/sym/diagram/heldback_places*.h), with the reason;
- the list of methods that follow another change and store at once with no
  record, given directly too, or, as the repository's sinks, store what
  follows from a change as the repository makes it (kFollowers... there),
  with the reason;
- or, with no entry, the rule for readers: a name that begins with Get, Is,
  Has or Can and a capital changes nothing stored (a reader that does store
  has its row, which the rule then gives way to).

Exits 1, naming each method without a place, each placed twice, each entry
without a reason, each entry for a method no face declares, and each face
the reader cannot read."""

import argparse
import functools
import glob
import os
import re
import sys

LIBRARY = ("sym/**/*.h", "sym/**/*.cpp")  # the faces and the classes of the library
PLATFORM = "platform/**/*.h"  # faces the library's classes may implement
ROWS = "tests/sym/diagram/heldback*_test.cpp"
ROW_KIT = ("tests/sym/diagram/heldback*.h", "tests/support/*.h")  # functions that take row tables
PLACES = "tests/sym/diagram/heldback_places*.h"
DIAGRAM_DESC = "sym/foundation/symdescdiagram.h"
LISTS = ("kChangeNothing", "kFollowers")  # each family's list carries its name after these

FACE_NAME = re.compile(r"^I[A-Z]\w*$")
# A class or struct defined with a body: its name and its base clause. It
# may stand indented, carry attributes, alignas or an export macro before
# its name, and final after it.
CLASS = re.compile(
    r"^[ \t]*(?:struct|class)\s+"
    r"(?:\[\[[^\]]*\]\]\s*|alignas\s*\([^()]*\)\s*|[A-Z][A-Z0-9_]*[ \t]+(?=[A-Za-z_]))*"
    r"([A-Za-z_]\w*)\s*(?:final\b\s*)?(:[^;{]*)?\{",
    re.M,
)
# A parameter declared std::vector<...>, by value, reference or pointer,
# named or not (its default value taken off).
VECTOR_PARAM = re.compile(r"^(?:const )?(?:std ?:: ?)?vector ?<.*> ?(?:const ?)?[&*]{0,2} ?(?:[A-Za-z_]\w*)?$")
READER = re.compile(r"^(?:Get|Is|Has|Can)[A-Z]")
METHOD_NAME = re.compile(r'^I[A-Z]\w*::~?\w+(?:\(.*\))?$')
ENTRY = re.compile(r'\{\s*"([^"]+)"\s*,\s*((?:"(?:[^"\\]|\\.)*"\s*)+)\}')
BUILTIN = {"int", "long", "short", "char", "double", "float", "bool", "unsigned", "signed", "void"}
TYPE_WORDS = BUILTIN | {"auto"}  # keywords that stand for a variable's type
KEYWORDS = BUILTIN | {
    "virtual", "static", "inline", "constexpr", "consteval", "explicit", "const", "volatile", "mutable",
    "friend", "typename", "struct", "class", "enum", "union", "operator", "template", "auto", "noexcept",
    "override", "final", "public", "protected", "private", "using", "typedef", "wchar_t", "char16_t",
    "char32_t", "char8_t", "return", "if", "for", "while", "switch", "catch", "sizeof", "alignof", "decltype",
    "new", "delete", "throw", "do", "else", "case", "default", "static_assert", "requires",
}
CTYPES = {"STR": "SString", "TEXT": "SString", "INT": "LONG", "FLAGS": "LONG", "PT": "SRep_Point", "RECT": "SRep_Rect"}


class Unreadable(Exception):
    pass


# What code_only blanks out: comments, literals (raw ones too) and
# preprocessor lines with their continued lines. (The lookahead lets the
# search pass quickly over the characters none of them starts with.)
LEXEMES = re.compile(
    r"""(?=[/"'\#uULR \t])
    (?: (?P<comment>//[^\n]*|/\*.*?(?:\*/|\Z))
      | (?P<raw>(?<![\w])(?:u8|u|U|L)?R"(?P<delim>[^()\\\s]{0,16})\(.*?(?:\)(?P=delim)"|\Z))
      | (?P<string>"(?:[^"\\\n]|\\.)*"?)
      | (?P<char>(?<![\w])(?:u8|u|U|L)?'(?:[^'\\\n]|\\.)*'?)
      | (?P<directive>^[ \t]*\#(?:[^\n\\]|\\.)*) )""",
    re.S | re.M | re.X,
)


def blank(text):
    return re.sub(r"[^\n]", " ", text)


def code_only(text, keep_literals=False):
    """The text with its comments, the contents of its string and character
    literals and its preprocessor lines blanked out, each character kept in
    its place (newlines stay): the structure of the code, to read brackets
    from; a literal's text is read from the original at the same place.
    With keep_literals, only the comments are blanked out."""

    def out(m):
        kind, lexeme = m.lastgroup, m.group()
        if kind == "delim":
            kind = "raw"
        if kind in ("comment", "directive"):
            return blank(lexeme)
        if keep_literals:
            return lexeme
        quote = lexeme.index('"' if kind != "char" else "'")
        end = len(lexeme) - 1 if len(lexeme) > quote + 1 and lexeme[-1] == lexeme[quote] else len(lexeme)
        return lexeme[: quote + 1] + blank(lexeme[quote + 1 : end]) + lexeme[end:]

    return LEXEMES.sub(out, text)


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


def closing(text, at):
    """The index just past the bracket, brace or parenthesis closing the
    one at `at`, counting the three kinds together (not angle brackets: a
    comparison is no bracket)."""
    depth = 0
    for i in range(at, len(text)):
        if text[i] in "([{":
            depth += 1
        elif text[i] in ")]}":
            depth -= 1
            if depth == 0:
                return i + 1
    raise Unreadable(f"no closing bracket for the one at {at}")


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


@functools.lru_cache(maxsize=None)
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


def bare_names(body):
    """Fails on a line of a face's body that is a bare name (no keyword),
    unless it is a declaration's type (a name and its parameters, or its
    value, follow) or its name (its parameters follow): a macro with no
    arguments, which the check cannot read."""
    for m in re.finditer(r"^[ \t]*([A-Za-z_]\w*)[ \t]*$", body, re.M):
        if m.group(1) in KEYWORDS:
            continue
        rest = body[m.end() :].lstrip()
        if re.match(r"(?:~?[A-Za-z_]\w*\s*)?[(;=\[]", rest) and not re.match(r"(?:public|protected|private)\s*:", rest):
            continue
        raise Unreadable(f"cannot read the line '{m.group(1)}' (a macro the check does not know?)")


def declarations(body, root):
    """The member declarations of a face's body, bodies of inline functions
    and nested types taken out."""
    body = re.sub(r"^\s*(public|protected|private)\s*:", "", body, flags=re.M)
    bare_names(body)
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
    if re.match(r"^(using|friend|typedef|static_assert|enum|struct|class|union)\b", decl):
        return None
    paren = decl.find("(")
    if paren < 0:
        if re.match(r"^[A-Za-z_]\w*$", decl):
            raise Unreadable(f"cannot read '{decl}' (a macro the check does not know?)")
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


def read_code(root, patterns):
    """{relative path: the file's code} (see code_only) for the patterns."""
    out = {}
    for pattern in patterns:
        for path in sorted(glob.glob(os.path.join(root, pattern), recursive=True)):
            rel = os.path.relpath(path, root)
            if rel not in out:
                with open(path, encoding="utf-8") as f:
                    out[rel] = code_only(f.read())
    return out


def classes(code):
    """[(name, base names, body start, path)] of every class and struct the
    files define with a body. A base name is the last part of each name the
    base clause holds, template arguments too."""
    out = []
    for rel, text in code.items():
        for m in CLASS.finditer(text):
            names = re.findall(r"[A-Za-z_]\w*(?:\s*::\s*[A-Za-z_]\w*)*", m.group(2) or "")
            bases = [q.split("::")[-1].strip() for q in names]
            out.append((m.group(1), [b for b in bases if b not in KEYWORDS], m.end() - 1, rel))
    return out


def implemented_platform_faces(library, platform):
    """The faces defined under platform/ that a class of the library
    reaches through its base clauses, with one class of the library each."""
    bases = {}
    for name, names, _, _ in library + platform:
        bases.setdefault(name, set()).update(names)
    platform_faces = {name for name, _, _, _ in platform if FACE_NAME.match(name)}
    library_names = {name for name, _, _, _ in library}
    out = {}
    for start in sorted(library_names):
        seen, todo = set(), [start]
        while todo:
            name = todo.pop()
            if name in seen:
                continue
            seen.add(name)
            todo.extend(bases.get(name, ()))
        for face in seen & platform_faces:
            if face not in library_names:
                out.setdefault(face, start)
    return out


def faces(root):
    """{face: [(name, parameter types)]}, the destructors and the
    constructors left out, and the faces the check cannot read."""
    library_code = read_code(root, LIBRARY)
    platform_code = read_code(root, [PLATFORM])
    library = classes(library_code)
    platform = classes(platform_code)
    wanted = implemented_platform_faces(library, platform)
    read = [c for c in library if FACE_NAME.match(c[0])] + [c for c in platform if c[0] in wanted]
    code = {**library_code, **platform_code}
    found, unreadable = {}, []
    for face, _, at, rel in read:
        text = code[rel]
        try:
            body = text[at : matching(text, at, "{", "}")][1:-1]
            ms = [x for x in (methods_of(d) for d in declarations(body, root)) if x]
        except Unreadable as e:
            unreadable.append(f"{rel}: the face {face}: {e}")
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


def skip_space(code, i):
    while i < len(code) and code[i].isspace():
        i += 1
    return i


def after_angles(code, i):
    """Past a template's argument list starting at `i` (a '<'), or `i` when
    none stands there."""
    i = skip_space(code, i)
    if i >= len(code) or code[i] != "<":
        return i
    depth = 0
    for j in range(i, len(code)):
        if code[j] == "<":
            depth += 1
        elif code[j] == ">":
            depth -= 1
            if depth == 0:
                return j + 1
        elif code[j] in ";{}":
            break
    return i


def depths(code, start, end):
    """(index, depth) of each character of code[start:end] that is no
    bracket, brace or parenthesis, its depth counted from `start` (not in
    angle brackets: a comparison in a lambda is no bracket)."""
    depth = 0
    for i in range(start, end):
        c = code[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        else:
            yield i, depth


def top_parts(code, start, end):
    """The spans of the parts of code[start:end] between commas at its top."""
    spans, at = [], start
    for i, depth in depths(code, start, end):
        if code[i] == "," and depth == 0:
            spans.append((at, i))
            at = i + 1
    spans.append((at, end))
    return [(a, b) for a, b in spans if code[a:b].strip()]


def row_name(text, code, a, b):
    """The name of the row the element code[a:b] makes, or None: the element
    is {"name", ...}, Type{"name", ...} or Maker("name", ...) (a type or a
    maker, with or without template arguments)."""
    i = skip_space(code, a)
    m = re.compile(r"[A-Za-z_]\w*(?:\s*::\s*[A-Za-z_]\w*)*").match(code, i)
    if m:
        i = after_angles(code, m.end())
        i = skip_space(code, i)
    if i >= b or code[i] not in "({" or (not m and code[i] != "{"):
        return None
    end = closing(code, i)
    if code[end:b].strip():
        return None
    j = skip_space(code, i + 1)
    if j >= end or code[j] != '"':
        return None
    close = code.index('"', j + 1)
    k = skip_space(code, close + 1)
    if code[k] != ",":
        return None
    return text[j + 1 : close]


def vector_params(codes):
    """{function: {the positions of its parameters declared std::vector}}
    of the functions the files declare or define."""
    out = {}
    for code in codes:
        for m in re.finditer(r"\b([A-Za-z_]\w*)\s*\(", code):
            name = m.group(1)
            if name in KEYWORDS:
                continue
            open_ = m.end() - 1
            try:
                close = closing(code, open_)
            except Unreadable:
                continue
            tail = code[close : close + 80]
            if not re.match(r"\s*(?:const\s*)?(?:noexcept\s*)?(?:override\s*)?[{;]", tail):
                continue
            for index, (a, b) in enumerate(top_parts(code, open_ + 1, close - 1)):
                param = re.sub(r"\s+", " ", code[a:b].split("=")[0]).strip()
                if VECTOR_PARAM.match(param):
                    out.setdefault(name, set()).add(index)
    return out


def tables_of(code, takers):
    """The row tables of one file's code: (start, end, holder) of each, the
    span inside its braces and what holds it: ("var", name, at) for the
    initialiser of a variable declared there, ("fn", name) for a list a
    function returns, ("param", function, index, at) for a list given for a
    parameter declared std::vector<...> in a call made there."""
    spans = []
    vector = r"(?:\bstd\s*::\s*)?\bvector\s*<"
    # A variable declared std::vector<...> with a braced initialiser.
    for m in re.finditer(vector, code):
        i = after_angles(code, m.end() - 1)
        d = re.compile(r"\s*([A-Za-z_]\w*)\s*(=\s*)?\{").match(code, i)
        if d and d.group(1) not in KEYWORDS:
            at = d.end() - 1
            spans.append((at + 1, closing(code, at) - 1, ("var", d.group(1), d.start(1))))
            continue
        # A function declared to return std::vector<...>: the lists its body
        # returns at its top.
        f = re.compile(r"\s*([A-Za-z_]\w*(?:\s*::\s*[A-Za-z_]\w*)*)\s*\(").match(code, i)
        if not f:
            continue
        close = closing(code, f.end() - 1)
        b = re.compile(r"\s*(?:const\s*)?(?:noexcept\s*)?(?:override\s*)?\{").match(code, close)
        if not b:
            continue
        name = f.group(1).split("::")[-1].strip()
        body = b.end() - 1
        for j, depth in depths(code, body, closing(code, body)):
            if depth == 1 and code.startswith("return", j) and not re.match(r"\w", code[j - 1]):
                r = re.compile(r"return\s*\{").match(code, j)
                if r:
                    spans.append((r.end(), closing(code, r.end() - 1) - 1, ("fn", name)))
    # A list given for a parameter declared std::vector<...> (the function's
    # own declaration gives a type there, not a list).
    for m in re.finditer(r"\b([A-Za-z_]\w*)\s*", code):
        if m.group(1) not in takers:
            continue
        i = after_angles(code, m.end())
        if i >= len(code) or code[i] != "(":
            continue
        for index, (a, b) in enumerate(top_parts(code, i + 1, closing(code, i) - 1)):
            at = skip_space(code, a)
            if index in takers[m.group(1)] and code[at] == "{" and not code[closing(code, at) : b].strip():
                spans.append((at + 1, closing(code, at) - 1, ("param", m.group(1), index, m.start())))
    return spans


# ---- which tables a test runs through the runner -----------------------------------------------------------------
# The test kit's one runner of rows is RowRunner (tests/support/heldback_scene.h):
# a row reaches it as an argument of its Run or RunBeside. The bodies of
# gtest's test macros are where the tests start.
TEST_MACROS = {"TEST", "TEST_F", "TEST_P", "TYPED_TEST", "TYPED_TEST_P"}
RUNNER_CALL = re.compile(r"(?:\.|->)\s*(?:Run|RunBeside)\s*\(")
IDENT = re.compile(r"[A-Za-z_]\w*")
# What follows a function's parameters before its body.
BODY_AFTER_PARAMS = re.compile(
    r"\s*(?:const\b\s*)?(?:noexcept\b\s*)?(?:override\b\s*)?(?:final\b\s*)?(?:->\s*[^{};()]*?\s*)?\{")
# Where a name's value comes from, after the name: a container given more,
# a structured binding's list, a declaration's or an assignment's value, a
# range-for's range.
ADDED = re.compile(r"\s*(?:\.|->)\s*(?:push_back|emplace_back|push_front|emplace_front|insert|emplace|assign)\s*\(")
BINDING = re.compile(r"(?:\s*,\s*[A-Za-z_]\w*)*\s*\]\s*(?:(:)(?!:)|(=)(?!=))")
VALUE = re.compile(r"\s*(?:(=)(?!=)|(:)(?!:)|(\{)|(\())")


class Function:
    """A function the files define: its name, the names of its parameters,
    the span of its body (braces included) and its file."""

    def __init__(self, rel, name, params, start, end):
        self.rel, self.name, self.params, self.start, self.end = rel, name, params, start, end


def param_name(param):
    """The name a parameter declares, or None."""
    param = split_top(param, "=")[0] if "=" in param else param
    words = IDENT.findall(param)
    if len(words) < 2 or words[-1] in KEYWORDS or re.search(r"[>&*\w]\s*$", param) is None:
        return None
    return words[-1]


def functions_of(rel, code):
    """The functions defined in one file's code (gtest's test macros among
    them, named by the macro): a name, its parameters, then its body."""
    out = []
    for m in re.finditer(r"\b([A-Za-z_]\w*)\s*(?=[<(])", code):
        name = m.group(1)
        if name in KEYWORDS or re.search(r"(?:\.|->)\s*$", code[max(0, m.start() - 3) : m.start()]):
            continue
        i = after_angles(code, m.end())
        if i >= len(code) or code[i] != "(":
            continue
        try:
            close = closing(code, i)
        except Unreadable:
            continue
        b = BODY_AFTER_PARAMS.match(code, close)
        if not b:
            continue
        try:
            end = closing(code, b.end() - 1)
        except Unreadable:
            continue
        params = [param_name(p) for p in split_top(code[i + 1 : close - 1])]
        out.append(Function(rel, name, params, b.end() - 1, end))
    return out


def statement_end(code, i):
    """The index where the expression starting at i ends: at a semicolon
    or a comma at its top, or at a bracket it did not open."""
    depth = 0
    for j in range(i, len(code)):
        c = code[j]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                return j
            depth -= 1
        elif c in ";," and depth == 0:
            return j
    return len(code)


def names_in(code, a, b):
    """The names code[a:b] uses, each once: not a member (after . or ->),
    not a qualifier (before ::), not a keyword."""
    out = []
    for m in IDENT.finditer(code, a, b):
        word = m.group()
        if word in KEYWORDS or word in out or code[m.start() - 1 : m.start()].isdigit():
            continue
        if re.search(r"(?:\.|->)\s*$", code[max(0, m.start() - 3) : m.start()]):
            continue
        if code[skip_space(code, m.end()) : skip_space(code, m.end()) + 2] == "::":
            continue
        out.append(word)
    return out


def typed_before(code, lo, at):
    """Whether a type stands just before `at` (not before `lo`): a name that
    is no keyword but a type's, or what closes one (>, &, *)."""
    t = re.search(r"(?:\b([A-Za-z_]\w*)|(?<!-)[>&*])\s*$", code[max(lo, at - 80) : at])
    return bool(t) and (t.group(1) not in KEYWORDS or t.group(1) in TYPE_WORDS)


class Reach:
    """Which row tables a test runs through the runner. A test's body is
    live, and so is every function a live body names; the arguments of the
    runner's calls made in a live body are run. What is run runs, in turn,
    what it is made of:
    - a name of a variable: where its value comes from in its scope (its
      initialiser, a value given it, a range it runs through, what is added
      to it), and, for a parameter, the argument given for it in each call
      made in a live body;
    - a name of a function: what it returns.
    A table is run when what holds it is: the variable it initialises, the
    function that returns it, or the parameter it is given for in a call
    made in a live body. Names are matched as written (two functions of one
    name count as one), so the reach errs towards running too much."""

    def __init__(self, files):
        self.files = files  # {rel: code}
        self.functions = {rel: functions_of(rel, code) for rel, code in files.items()}
        # Where each name stands in each file.
        self.where = {}
        for rel, code in files.items():
            at = self.where[rel] = {}
            for m in IDENT.finditer(code):
                at.setdefault(m.group(), []).append(m.start())
        self.by_name = {}
        for fs in self.functions.values():
            for f in fs:
                self.by_name.setdefault(f.name, []).append(f)
        self.live = self._live()
        self.run = set()
        self._walk()

    def scope(self, rel, at):
        """The innermost function of the file whose body holds `at`, or None."""
        best = None
        for f in self.functions[rel]:
            if f.start <= at < f.end and (best is None or f.start > best.start):
                best = f
        return best

    def _live(self):
        live, todo = set(), [f for fs in self.functions.values() for f in fs if f.name in TEST_MACROS]
        while todo:
            f = todo.pop()
            if id(f) in live:
                continue
            live.add(id(f))
            for name in names_in(self.files[f.rel], f.start, f.end):
                todo.extend(g for g in self.by_name.get(name, ()) if id(g) not in live)
        return live

    def is_live(self, rel, at):
        f = self.scope(rel, at)
        return f is not None and id(f) in self.live

    def _walk(self):
        self.todo = []
        for rel, code in self.files.items():
            for m in RUNNER_CALL.finditer(code):
                if self.is_live(rel, m.start()):
                    self._uses(rel, m.end(), closing(code, m.end() - 1) - 1)
        while self.todo:
            item = self.todo.pop()
            if item[0] == "fn":
                for f in self.by_name.get(item[1], ()):
                    code = self.files[f.rel]
                    for m in re.finditer(r"\breturn\b", code[f.start : f.end]):
                        a = f.start + m.end()
                        self._uses(f.rel, a, statement_end(code, a))
            elif item[0] == "var":
                self._sources(*item[1:])
            elif item[0] == "param":
                self._arguments(item[1], item[2])

    def _mark(self, item):
        if item not in self.run:
            self.run.add(item)
            self.todo.append(item)

    def _uses(self, rel, a, b):
        """Runs each name code[a:b] uses, in the scope of `a`."""
        f = self.scope(rel, a)
        code = self.files[rel]
        for name in names_in(code, a, b):
            if f is not None and (name in f.params or self.declares(rel, f, name)):
                self._mark(("var", rel, f.start, name))
            elif name in self.by_name:
                self._mark(("fn", name))
            else:  # a variable of a file, outside every function
                self._mark(("var", None, None, name))

    def _sources(self, rel, start, name):
        """Runs what the variable `name` of the function of file `rel` whose
        body starts at `start` is made of (of every file, outside every
        function, when `rel` is None)."""
        if rel is None:
            for rel in self.files:
                self._sources_in(rel, None, name)
            return
        f = next(g for g in self.functions[rel] if g.start == start)
        if name in f.params:
            self._mark(("param", f.name, f.params.index(name)))
        self._sources_in(rel, f, name)

    def places(self, rel, name, a, b):
        """Where `name` stands in code[a:b] of file `rel`, as a name of its
        own (not a member, after . or ->, nor qualified, after ::)."""
        code = self.files[rel]
        for at in self.where[rel].get(name, ()):
            if a <= at < b and not re.search(r"(?:\.|->|::)\s*$", code[max(0, at - 3) : at]):
                yield at, at + len(name)

    def declares(self, rel, f, name):
        """Whether the body of function f declares a variable `name`: after
        a type, or in a structured binding."""
        code = self.files[rel]
        for at, after in self.places(rel, name, f.start, f.end):
            if typed_before(code, f.start, at) and re.match(r"\s*(?:[=;:{(,)\[]|$)", code[after : after + 2]):
                return True
            if re.search(r"\[\s*(?:[A-Za-z_]\w*\s*,\s*)*$", code[max(f.start, at - 80) : at]) and BINDING.match(code, after):
                return True
        return False

    def _sources_in(self, rel, f, name):
        """What the variable is made of in f's body (or, for f None, where
        the file declares it outside every function)."""
        code = self.files[rel]
        lo, hi = (f.start, f.end) if f else (0, len(code))
        for at, after in self.places(rel, name, lo, hi):
            if f is None and self.scope(rel, at) is not None:
                continue
            added = ADDED.match(code, after)
            if added and f is not None:
                self._uses(rel, added.end(), closing(code, added.end() - 1) - 1)
                continue
            typed = typed_before(code, lo, at)
            binding = BINDING.match(code, after) if re.search(r"[\[,]\s*$", code[max(lo, at - 40) : at]) else None
            value = binding or VALUE.match(code, after)
            if not value:
                continue
            kind = next(g for g in value.groups() if g)
            # A declaration; in a function also a value given (a call, a
            # list or a label is none).
            if not binding and not typed and (kind != "=" or f is None):
                continue
            if kind in "{(":
                open_ = value.end() - 1
                self._uses(rel, open_ + 1, closing(code, open_) - 1)
            else:
                self._uses(rel, value.end(), statement_end(code, value.end()))

    def _arguments(self, function, index):
        """Runs the argument given for a function's parameter in each call
        made in a live body."""
        for rel, code in self.files.items():
            for at, after in self.places(rel, function, 0, len(code)):
                i = after_angles(code, after)
                if i >= len(code) or code[i] != "(" or not self.is_live(rel, at):
                    continue
                if any(f.name == function and f.start > i and BODY_AFTER_PARAMS.match(code, closing(code, i))
                       for f in self.functions[rel]):
                    continue  # the function's own definition
                parts = top_parts(code, i + 1, closing(code, i) - 1)
                if index < len(parts):
                    self._uses(rel, *parts[index])

    def runs(self, rel, holder):
        """Whether the table `holder` holds (see tables_of) is run."""
        if holder[0] == "fn":
            return ("fn", holder[1]) in self.run
        if holder[0] == "var":
            f = self.scope(rel, holder[2])
            return ("var", rel, f.start, holder[1]) in self.run if f else ("var", None, None, holder[1]) in self.run
        return ("param", holder[1], holder[2]) in self.run and self.is_live(rel, holder[3])


def rows_of(root):
    """{method name: the file of its first row}, from the tables a test runs
    through the runner."""
    tests = {}
    for path in sorted(glob.glob(os.path.join(root, ROWS))):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        tests[os.path.relpath(path, root)] = (text, code_only(text))
    kit = read_code(root, ROW_KIT)
    takers = vector_params(list(kit.values()) + [code for _, code in tests.values()])
    reach = Reach({**kit, **{rel: code for rel, (_, code) in tests.items()}})
    rows = {}
    for rel, (text, code) in tests.items():
        for a, b, holder in tables_of(code, takers):
            if not reach.runs(rel, holder):
                continue
            for ea, eb in top_parts(code, a, b):
                name = row_name(text, code, ea, eb)
                if name is not None and METHOD_NAME.match(name):
                    rows.setdefault(name, rel)
    return rows


def places(root):
    """{list: {method: [reasons]}} from the places files, and the rows."""
    lists = {name: {} for name in LISTS}
    for path in sorted(glob.glob(os.path.join(root, PLACES))):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        code = code_only(text)
        text = code_only(text, keep_literals=True)
        for m in re.finditer(r"\b(" + "|".join(LISTS) + r")\w*\s*\[\s*\]\s*=\s*\{", code):
            block = text[m.end() - 1 : matching(code, m.end() - 1, "{", "}")]
            for e in ENTRY.finditer(block[1:-1]):
                reason = "".join(re.findall(r'"((?:[^"\\]|\\.)*)"', e.group(2))).strip()
                lists[m.group(1)].setdefault(e.group(1), []).append(reason)
    return lists, rows_of(root)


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
