#!/usr/bin/env python3
"""Fails when a modal run (exec()) in the programs' sources is not held by a TDialogPtr.

A nested event loop may delete a dialog's parent and the dialog with it. A dialog run from a
stack object, a std::unique_ptr, a raw pointer or from its own member function is then deleted
twice or touched after it is gone; a TDialogPtr finds it gone and deletes nothing. So every
`x->exec()` must run on a variable declared as a TDialogPtr (or initialised from a function that
returns one: MakeDialog, TfrmBaseDlgEx::Create, MakeInfoBox, ...), or directly on such a call.
Only an application's `app.exec()` (QApplication, QGuiApplication, QCoreApplication) is not a
dialog and passes; a hand-made QEventLoop runs a modal loop of its own and fails. Qt's static
helpers (QMessageBox::warning, QFileDialog::getOpenFileName, ...) run a stack dialog on the
parent given and fail the check too: build the dialog with MakeDialog instead.

Names are looked up as the compiler would see them, near enough: a variable by the declarations
in scope where exec() runs (the blocks still open in its function, the function's parameters,
then the file's own declarations outside any function), and a function that hands back a holder
by its class: `X::Create` is a holder factory only when X or one of its bases declares it, and an
unqualified call only when a free function of that name or the calling member's class does.

usage: check_dialogs.py ROOT   (the project folder; its terminal, public, updater and tools are read)
"""
import os
import re
import sys

FOLDERS = ("terminal", "public", "updater", "tools")
EXEC = re.compile(r"\bexec\s*\(\s*\)")
# Functions that hand back a holder: found in the sources, so a new factory counts at once.
HOLDER_FACTORY = re.compile(r"\bTDialogPtr\s*<[^;{}()]*>\s+((?:\w+\s*::\s*)*)(\w+)\s*\(")
STATIC_HELPER = re.compile(r"\b(?:QMessageBox|QInputDialog|QFileDialog|QColorDialog|QFontDialog)\s*::\s*"
                           r"(?:information|warning|critical|question|about|aboutQt|get\w+)\s*\(")
APPLICATION_TYPE = re.compile(r"^(?:::)?Q(?:Core|Gui|)Application$")
CLASS_HEAD = re.compile(r"\b(?:class|struct)\s+(\w+)\s*(?:final\s*)?(?::([^;{}]*))?$")


def blank_comments_and_strings(text):
    """The text with comments and the insides of literals blanked, lines and columns kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            out.append(" " * (end - i))
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            open_paren = text.find("(", i + 2)
            delim = text[i + 2:open_paren]
            end = text.find(")" + delim + '"', open_paren)
            end = n if end < 0 else end + len(delim) + 2
            out.append('""' + re.sub(r"[^\n]", " ", text[i + 2:end]))
            i = end
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * (min(j, n) - i - 1) + (c if j < n else ""))
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def receiver_before(code, at):
    """(kind, name, qualifier) of what exec() is called on: ('self', '', ''), ('var->' or 'var.', name,
    ''), ('call', name, the class or namespace written before it, '' when none)."""
    j = at - 1
    while j >= 0 and code[j].isspace():
        j -= 1
    if code[j - 1:j + 1] == "->":
        j -= 2
        kind = "var->"
    elif code[j] == ".":
        j -= 1
        kind = "var."
    else:
        return "self", "", ""
    while j >= 0 and code[j].isspace():
        j -= 1
    if code[j] == ")":
        kind = "call"
        j = skip_back(code, j, "(", ")") - 1
        while j >= 0 and code[j].isspace():
            j -= 1
        if code[j] == ">":  # template arguments: MakeDialog<T>(...)
            j = skip_back(code, j, "<", ">") - 1
    end = j + 1
    while j >= 0 and (code[j].isalnum() or code[j] == "_"):
        j -= 1
    name = code[j + 1:end]
    qualifier = ""
    if kind == "call":
        k = j
        while k >= 0 and code[k].isspace():
            k -= 1
        if code[k - 1:k + 1] == "::":
            k -= 2
            while k >= 0 and code[k].isspace():
                k -= 1
            q_end = k + 1
            while k >= 0 and (code[k].isalnum() or code[k] == "_"):
                k -= 1
            qualifier = code[k + 1:q_end]
    return kind, name, qualifier


def skip_back(code, j, opening, closing):
    """The position of the bracket that opens the one closing at j."""
    depth = 0
    while j >= 0:
        depth += {closing: 1, opening: -1}.get(code[j], 0)
        if depth == 0:
            break
        j -= 1
    return j


NOT_A_TYPE = {"return", "delete", "throw", "case", "else", "new", "co_return", "co_yield", "goto"}
CONTROL = {"if", "for", "while", "switch", "catch", "do", "else", "try"}
FUNCTION_TAIL = re.compile(r"\)\s*(?:(?:const|override|final|noexcept|mutable|volatile|&&|&)\s*)*"
                           r"(?:->\s*[\w:<>,\s*&]+)?$")


class Block:
    """One pair of braces: where it opens and closes, what it is, and the parentheses of its head."""

    def __init__(self, open_at, kind, name="", params=None, qualifier=""):
        self.open_at, self.close_at = open_at, None
        self.kind, self.name, self.params, self.qualifier = kind, name, params, qualifier
        self.bases = []

    def holds(self, at):
        return self.open_at < at < self.close_at


class Source:
    """A file's code (comments and literals blanked) with its blocks."""

    def __init__(self, path, code):
        self.path, self.code = path, code
        self.blocks = []
        stack = []
        for i, c in enumerate(code):
            if c == "{":
                block = self.classify(i)
                stack.append(block)
                self.blocks.append(block)
            elif c == "}" and stack:
                stack.pop().close_at = i
        for block in stack:
            block.close_at = len(code)

    def classify(self, at):
        code = self.code
        head_start = max(code.rfind(";", 0, at), code.rfind("{", 0, at), code.rfind("}", 0, at)) + 1
        head = code[head_start:at].strip()
        if re.match(r"(?:inline\s+)?namespace\b", head) or head.startswith("extern"):
            return Block(at, "namespace")
        cls = CLASS_HEAD.search(head)
        if cls and "(" not in head[cls.start():]:
            block = Block(at, "class", cls.group(1))
            for base in split_top(cls.group(2) or ""):
                words = re.sub(r"<.*", "", base).replace("::", " ").split()
                if words:
                    block.bases.append(words[-1])
            return block
        tail = FUNCTION_TAIL.search(head)
        if tail:
            region = code[head_start:at]
            close = head_start + len(region) - len(region.lstrip()) + tail.start()
            open_paren = skip_back(code, close, "(", ")")
            before = code[head_start:open_paren].rstrip()
            word = re.search(r"(?:(\w+)\s*::\s*)?(~?\w+)$", before)
            if before.endswith("]") or (word and word.group(2) in CONTROL):
                kind = "lambda" if before.endswith("]") else "statement"
                return Block(at, kind, params=(open_paren, close))
            return Block(at, "function", word.group(2) if word else "", (open_paren, close),
                         word.group(1) or "" if word else "")
        return Block(at, "statement")

    def innermost(self, at, kinds=None):
        """The innermost block holding at (of one of kinds when given), or None."""
        found = None
        for block in self.blocks:
            if block.open_at > at:
                break
            if block.holds(at) and (kinds is None or block.kind in kinds):
                found = block
        return found

    def enclosing_class(self, at):
        """The class whose member runs at: the class body around it, or the class the function
        around it is defined for (X::F)."""
        cls = self.innermost(at, {"class"})
        function = self.innermost(at, {"function"})
        if function and (cls is None or function.open_at > cls.open_at):
            return function.qualifier or (cls.name if cls else "")
        return cls.name if cls else ""


def split_top(text):
    """Text split at the commas outside angle brackets."""
    parts, depth, last = [], 0, 0
    for i, c in enumerate(text):
        depth += {"<": 1, ">": -1}.get(c, 0)
        if c == "," and depth == 0:
            parts.append(text[last:i])
            last = i + 1
    parts.append(text[last:])
    return [p for p in parts if p.strip()]


DECLARATION = r"((?:[\w:]+\s*(?:<[^;{{}}()]*>)?)\s*[*&]{{0,2}})\s*\b{name}\s*(=\s*[^;]*|[({{;,)])"


def declaration_of(source, name, at, header=None):
    """The declaration of name in scope at at: (type text, what follows '='), or None. The nearest
    one in a block still open at at (or among the parameters of such a block's function) wins; then
    a declaration outside any function, in the file or in the header beside it."""
    pattern = re.compile(DECLARATION.format(name=re.escape(name)))
    local, outside = None, None
    for match in pattern.finditer(source.code, 0, at):
        type_text = match.group(1).strip()
        if type_text.rstrip("*& ") in NOT_A_TYPE:
            continue
        p = match.start(2) - 1
        block = source.innermost(p)
        if block is None or block.kind in ("class", "namespace"):
            parameter_of = [b for b in source.blocks if b.params and b.params[0] < p < b.params[1]]
            if parameter_of and parameter_of[0].holds(at):
                local = (type_text, match.group(2))
            elif not parameter_of:
                outside = (type_text, match.group(2))
        elif block.holds(at):
            local = (type_text, match.group(2))
        else:  # a lambda's parameter inside a function
            parameter_of = [b for b in source.blocks if b.params and b.params[0] < p < b.params[1]]
            if parameter_of and parameter_of[-1].holds(at):
                local = (type_text, match.group(2))
    if local:
        return local
    if outside:
        return outside
    if header is not None:
        return declaration_of(header, name, len(header.code))
    return None


class Holders:
    """The functions that hand back a TDialogPtr, by class ('' for free functions), and the classes'
    bases, so that a factory a class inherits counts for it."""

    def __init__(self, sources):
        self.factories, self.bases = set(), {}
        for source in sources:
            for block in source.blocks:
                if block.kind == "class":
                    self.bases.setdefault(block.name, []).extend(block.bases)
            for match in HOLDER_FACTORY.finditer(source.code):
                inside = source.innermost(match.start())
                if inside is not None and inside.kind not in ("class", "namespace"):
                    continue  # a holder declared inside a function is a variable, not a factory
                qualifier = [q for q in re.split(r"\s*::\s*", match.group(1)) if q]
                owner = qualifier[-1] if qualifier else (inside.name if inside and inside.kind == "class" else "")
                self.factories.add((owner, match.group(2)))

    def makes(self, owner, name):
        """True when owner (a class, '' for free functions) has or inherits the factory name."""
        seen, todo = set(), [owner]
        while todo:
            cls = todo.pop()
            if cls in seen:
                continue
            seen.add(cls)
            if (cls, name) in self.factories:
                return True
            todo.extend(self.bases.get(cls, []))
        return False

    def is_application(self, type_text):
        """True for Qt's application classes and the classes built on them, by their bases (not by
        their names: a dialog class may end in Application too)."""
        seen, todo = set(), [re.sub(r"<.*", "", type_text).split("::")[-1].strip()]
        while todo:
            cls = todo.pop()
            if cls in seen:
                continue
            seen.add(cls)
            if APPLICATION_TYPE.match(cls):
                return True
            todo.extend(self.bases.get(cls, []))
        return False

    def call_holds(self, source, at, name, qualifier):
        if qualifier:
            return self.makes(qualifier, name)
        return self.makes("", name) or self.makes(source.enclosing_class(at), name)


def held_variable(source, name, arrow, at, holders, header):
    """A variable that exec() may run on: a holder (through ->) or an application (through .)."""
    declared = declaration_of(source, name, at, header)
    if declared is None:
        return False
    type_text, init = declared
    if not arrow:
        return holders.is_application(type_text.rstrip("*& "))
    if re.match(r"TDialogPtr\s*<", type_text):
        return True
    made = re.match(r"=\s*((?:\w+\s*::\s*)*)(\w+)\s*[<(]", init)
    if not type_text.startswith("auto") or made is None:
        return False
    qualifier = [q for q in re.split(r"\s*::\s*", made.group(1)) if q]
    return holders.call_holds(source, at, made.group(2), qualifier[-1] if qualifier else "")


def sources(root, folders):
    for folder in folders:
        for base, _, files in os.walk(os.path.join(root, folder)):
            for f in sorted(files):
                if f.endswith((".cpp", ".h")):
                    yield os.path.join(base, f)


def main():
    root = os.path.realpath(sys.argv[1])
    parsed = {}
    for path in sources(root, FOLDERS):
        with open(path, encoding="utf-8", errors="replace") as f:
            parsed[path] = Source(path, blank_comments_and_strings(f.read()))
    holders = Holders(parsed.values())
    runs, faults = 0, []
    for path, source in parsed.items():
        code = source.code
        header = parsed.get(os.path.splitext(path)[0] + ".h") if path.endswith(".cpp") else None
        for call in EXEC.finditer(code):
            runs += 1
            kind, name, qualifier = receiver_before(code, call.start())
            if kind == "self":
                ok = False
            elif kind == "call":
                ok = holders.call_holds(source, call.start(), name, qualifier)
            else:
                ok = held_variable(source, name, kind == "var->", call.start(), holders, header)
            if not ok:
                line = code.count("\n", 0, call.start()) + 1
                what = "its own exec()" if kind == "self" else f"{name}{'()' if kind == 'call' else ''}"
                faults.append(f"{os.path.relpath(path, root)}:{line}: {what} runs a modal loop outside a TDialogPtr")
        for helper in STATIC_HELPER.finditer(code):
            runs += 1
            line = code.count("\n", 0, helper.start()) + 1
            faults.append(f"{os.path.relpath(path, root)}:{line}: {helper.group(0).rstrip('( ')} runs a stack dialog "
                          "on its parent: build it with MakeDialog")
    if runs == 0:
        faults.append(f"no exec() found under {', '.join(FOLDERS)}: the scan is broken")
    for fault in faults:
        print(fault)
    print(f"{runs} modal runs checked, {len(faults)} outside a holder")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
