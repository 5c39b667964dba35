#!/usr/bin/env python3
"""Fails when a library includes a project header of a library that it does not link.

Reads the layer table written at configure time (one line per library: name|links|sources, the
lists comma-separated), maps every project file to the library that builds it, and checks each
source file's #include lines: a header of another library must belong to one that the including
library links, directly or through the libraries it links.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', re.MULTILINE)


def read_layers(path):
    layers = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line:
                continue
            name, links, sources = line.split("|")
            layers[name] = ([l for l in links.split(",") if l], [s for s in sources.split(",") if s])
    return layers


def below(layers, name, seen=None):
    seen = set() if seen is None else seen
    for link in layers.get(name, ([], []))[0]:
        if link not in seen:
            seen.add(link)
            below(layers, link, seen)
    return seen


def main():
    root, table = os.path.realpath(sys.argv[1]), sys.argv[2]
    layers = read_layers(table)
    owner = {}
    for name, (_, sources) in layers.items():
        for src in sources:
            owner[os.path.realpath(src)] = name
    faults = []
    for name, (_, sources) in sorted(layers.items()):
        allowed = below(layers, name) | {name}
        for src in sources:
            src = os.path.realpath(src)
            with open(src, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for included in INCLUDE.findall(text):
                for base in (os.path.dirname(src), root):
                    candidate = os.path.realpath(os.path.join(base, included))
                    if candidate in owner:
                        if owner[candidate] not in allowed:
                            faults.append(f"{os.path.relpath(src, root)} ({name}) includes {included} "
                                          f"of {owner[candidate]}, which {name} does not link")
                        break
    if not layers:
        faults.append(f"{table}: no libraries recorded")
    for fault in faults:
        print(fault)
    print(f"{len(layers)} libraries checked, {len(faults)} upward includes")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
