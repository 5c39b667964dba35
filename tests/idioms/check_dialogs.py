#!/usr/bin/env python3
"""Fails when a modal run (exec()) in the programs' sources is not held by a TDialogPtr.

A nested event loop may delete a dialog's parent and the dialog with it. A dialog run from a
stack object, a std::unique_ptr, a raw pointer or from its own member function is then deleted
twice or touched after it is gone; a TDialogPtr finds it gone and deletes nothing. So every
`x->exec()` must run on a variable declared as a TDialogPtr (or initialised from a function that
returns one: MakeDialog, TfrmBaseDlgEx::Create, MakeInfoBox, ...), or directly on such a call.
An application's or an event loop's `app.exec()` is not a dialog and passes. Qt's static helpers
(QMessageBox::warning, QFileDialog::getOpenFileName, ...) run a stack dialog on the parent given
and fail the check too: build the dialog with MakeDialog instead.

usage: check_dialogs.py ROOT   (the project folder; its terminal, public, updater and tools are read)
"""
import os
import re
import sys

FOLDERS = ("terminal", "public", "updater", "tools")
EXEC = re.compile(r"\bexec\s*\(\s*\)")
# Functions that hand back a holder: found in the sources, so a new factory counts at once.
HOLDER_FACTORY = re.compile(r"\bTDialogPtr\s*<[^;{}()]*>\s+(?:\w+\s*::\s*)*(\w+)\s*\(")
STATIC_HELPER = re.compile(r"\b(?:QMessageBox|QInputDialog|QFileDialog|QColorDialog|QFontDialog)\s*::\s*"
                           r"(?:information|warning|critical|question|about|aboutQt|get\w+)\s*\(")
EVENT_LOOP_TYPE = re.compile(r"(?:^|::)(?:\w*Application|QEventLoop)$")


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
    """(kind, name) of what exec() is called on: ('self', ''), ('var->' or 'var.', name), ('call', name)."""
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
        return "self", ""
    while j >= 0 and code[j].isspace():
        j -= 1
    if code[j] == ")":
        kind = "call"
        depth = 0
        while j >= 0:
            depth += {")": 1, "(": -1}.get(code[j], 0)
            if depth == 0:
                break
            j -= 1
        j -= 1
        while j >= 0 and code[j].isspace():
            j -= 1
        if code[j] == ">":  # template arguments: MakeDialog<T>(...)
            depth = 0
            while j >= 0:
                depth += {">": 1, "<": -1}.get(code[j], 0)
                if depth == 0:
                    break
                j -= 1
            j -= 1
    end = j + 1
    while j >= 0 and (code[j].isalnum() or code[j] == "_"):
        j -= 1
    return kind, code[j + 1:end]


NOT_A_TYPE = {"return", "delete", "throw", "case", "else", "new", "co_return", "co_yield", "goto"}


def declaration_of(code, name, at):
    """The declaration of name nearest before at: (type text, what follows '='), or None."""
    found = None
    pattern = re.compile(r"((?:[\w:]+\s*(?:<[^;{}()]*>)?)\s*[*&]{0,2})\s*\b" + re.escape(name) +
                         r"\s*(=\s*[^;]*|[({;,)])")
    for match in pattern.finditer(code, 0, at):
        type_text = match.group(1).strip()
        if type_text.rstrip("*& ") in NOT_A_TYPE:
            continue
        found = (type_text, match.group(2))
    return found


def held_variable(code, name, arrow, at, holders):
    """A variable that exec() may run on: a holder (through ->) or an event loop (through .)."""
    declared = declaration_of(code, name, at)
    if declared is None:
        return False
    type_text, init = declared
    if not arrow:
        return bool(EVENT_LOOP_TYPE.search(type_text.rstrip("*& ")))
    if re.match(r"TDialogPtr\s*<", type_text):
        return True
    made = re.match(r"=\s*(?:\w+\s*::\s*)*(\w+)\s*[<(]", init)
    return type_text.startswith("auto") and made is not None and made.group(1) in holders


def sources(root, folders):
    for folder in folders:
        for base, _, files in os.walk(os.path.join(root, folder)):
            for f in sorted(files):
                if f.endswith((".cpp", ".h")):
                    yield os.path.join(base, f)


def main():
    root = os.path.realpath(sys.argv[1])
    codes = {}
    for path in sources(root, FOLDERS):
        with open(path, encoding="utf-8", errors="replace") as f:
            codes[path] = blank_comments_and_strings(f.read())
    holders = set()
    for code in codes.values():
        holders.update(HOLDER_FACTORY.findall(code))
    runs, faults = 0, []
    for path, code in codes.items():
        for call in EXEC.finditer(code):
            runs += 1
            kind, name = receiver_before(code, call.start())
            if kind == "self":
                ok = False
            elif kind == "call":
                ok = name in holders
            else:
                ok = held_variable(code, name, kind == "var->", call.start(), holders)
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
