#!/usr/bin/env python3
"""Fails when a class with Q_OBJECT does not say Q_DISABLE_COPY_MOVE for itself.

QObject cannot be copied or moved, and a class built on it that does not say so gets a copy
constructor that fails only where someone calls it, with an error about QObject's. The macro in
the class says it where the class is read.

usage: check_qobject_copy.py ROOT FOLDER...   (the folders below ROOT to read)
"""
import os
import re
import sys

CLASS = re.compile(r"\b(?:class|struct)\s+(?:\w+\s+)*?(\w+)\s*(?:final\s*)?(?::[^;{}]*)?\{")


def blank_comments(text):
    """The text with // and /* */ comments blanked, lines kept."""
    text = re.sub(r"/\*.*?\*/", lambda m: re.sub(r"[^\n]", " ", m.group(0)), text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def body(code, open_at):
    """The class body from its opening brace to the matching one."""
    depth = 0
    for i in range(open_at, len(code)):
        depth += {"{": 1, "}": -1}.get(code[i], 0)
        if depth == 0:
            return code[open_at:i]
    return code[open_at:]


def own_part(text):
    """The body without the bodies of nested classes."""
    out, depth = [], 0
    for c in text:
        if c == "{":
            depth += 1
        if depth <= 1:
            out.append(c)
        if c == "}":
            depth -= 1
    return "".join(out)


def main():
    root = os.path.realpath(sys.argv[1])
    checked, faults = 0, []
    for folder in sys.argv[2:]:
        for base, dirs, files in os.walk(os.path.join(root, folder)):
            dirs[:] = [d for d in dirs if d != "idioms"]  # the checks' own samples of faults
            for f in sorted(files):
                if not f.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(base, f)
                with open(path, encoding="utf-8", errors="replace") as src:
                    code = blank_comments(src.read())
                for match in CLASS.finditer(code):
                    own = own_part(body(code, match.end() - 1))
                    if not re.search(r"\bQ_OBJECT\b", own):
                        continue
                    checked += 1
                    name = match.group(1)
                    if not re.search(r"\bQ_DISABLE_COPY_MOVE\s*\(\s*" + re.escape(name) + r"\s*\)", own):
                        line = code.count("\n", 0, match.start()) + 1
                        faults.append(f"{os.path.relpath(path, root)}:{line}: {name} has Q_OBJECT but no "
                                      f"Q_DISABLE_COPY_MOVE({name})")
    for fault in faults:
        print(fault)
    print(f"{checked} QObject classes checked, {len(faults)} without Q_DISABLE_COPY_MOVE")
    return 1 if faults or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
