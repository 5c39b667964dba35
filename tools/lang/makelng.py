#!/usr/bin/python3
"""Makes the terminal's language files "English.lng" and "Traditional.lng" in lang/.

    tools/lang/makelng.py            extract, then write both files
    tools/lang/makelng.py --check    fail when the checked-in files differ from a fresh run

The simplified table (tools/lang/Simplified.tsv) is taken from the program's sources: the shared
built-in texts and result codes of the text table, and the design captions of the windows
(component name and text, the window caption under "Caption"), keyed by the window's name.
"English.lng" comes from the hand translation tools/lang/English.tsv, which must hold every key
of the simplified table. "Traditional.lng" converts each simplified text with OpenCC (Debian's
opencc, configuration s2tw: Taiwan standard characters); a converted character that GBK cannot hold keeps its simplified form,
since the files hold GBK.

A language file is the entries back to back: class id, resource id and text, each as a 32-bit
little-endian byte count and the GBK bytes.
"""
import os
import re
import struct
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
HERE = os.path.join(ROOT, "tools", "lang")
OUT = os.path.join(ROOT, "lang")

# Texts of the program that no window caption carries, used through the text table.
EXTRA = [("", "LoginWaiting", "正在登录 %s, 请稍候... 点击右上角的关闭可取消.")]

HAN = re.compile("[\u4e00-\u9fff]")


def builtin_texts():
    src = open(os.path.join(ROOT, "terminal/core/config/sysresources.cpp"), encoding="utf-8").read()
    rows = [("", k, v) for k, v in re.findall(r'\{"([A-Za-z0-9_]+)", "((?:[^"\\]|\\.)*)"\}', src)]
    rows += [("", k, v) for k, v in re.findall(r'\{(\d{5}), "((?:[^"\\]|\\.)*)"\}', src)]
    return rows


def window_captions():
    rows = []
    for folder in ("terminal/windows",):
        for dirpath, _, files in sorted(os.walk(os.path.join(ROOT, folder))):
            for name in sorted(files):
                if not name.endswith(".cpp"):
                    continue
                src = open(os.path.join(dirpath, name), encoding="utf-8").read()
                forms = re.findall(r'setObjectName\(QStringLiteral\("((?:frm|Form)\w+)"\)\)', src)
                if not forms:
                    continue
                form = forms[0]
                found = []
                for m in re.finditer(r'\(\s*[\w>\-]+,\s*"(\w+)",\s*QStringLiteral\("([^"]*)"\)', src):
                    found.append((m.group(1), m.group(2)))
                for m in re.finditer(r'(\w+)\s*=\s*new\s+Q\w+\(QStringLiteral\("([^"]*)"\),\s*this\);\s*\n'
                                     r'\s*\1->setObjectName\(QStringLiteral\("(\w+)"\)\)', src):
                    found.append((m.group(3), m.group(2)))
                for m in re.finditer(r'setWindowTitle\(QStringLiteral\("([^"]*)"\)\)', src):
                    found.append(("Caption", m.group(1)))
                for component, text in found:
                    if text and text != "-" and (HAN.search(text) or component == "Caption" or "E-mail" in text):
                        rows.append((form, component, text))
    return rows


def unique(rows):
    seen, out = set(), []
    for row in rows:
        key = (row[0].lower(), row[1].lower())
        if key not in seen:
            seen.add(key)
            out.append(row)
    return out


def read_tsv(path):
    rows = []
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if not line or line.startswith("#"):
            continue
        parts = line.split("\t")
        if len(parts) != 3:
            sys.exit(f"{path}: not three columns: {line!r}")
        rows.append(tuple(parts))
    return rows


def write_tsv(path, rows):
    with open(path, "w", encoding="utf-8") as f:
        f.write("# class id\tresource id\ttext (written by makelng.py from the sources)\n")
        for row in rows:
            f.write("\t".join(row) + "\n")


def encode(rows):
    out = bytearray()
    for row in rows:
        for field in row:
            b = field.encode("gbk")
            out += struct.pack("<i", len(b)) + b
    return bytes(out)


def to_traditional(texts):
    converted = subprocess.run(["opencc", "-c", "s2tw.json"], input="\n".join(texts) + "\n",
                               capture_output=True, text=True, check=True).stdout.split("\n")[: len(texts)]
    out = []
    for simplified, traditional in zip(texts, converted):
        if len(simplified) != len(traditional):
            # A phrase changed length: take it whole when GBK holds it, else keep the original.
            try:
                traditional.encode("gbk")
                out.append(traditional)
            except UnicodeEncodeError:
                out.append(simplified)
            continue
        chars = []
        for s, t in zip(simplified, traditional):
            try:
                t.encode("gbk")
                chars.append(t)
            except UnicodeEncodeError:
                chars.append(s)
        out.append("".join(chars))
    return out


def build():
    simplified = unique(builtin_texts() + EXTRA + window_captions())
    english = {(c.lower(), r.lower()): t for c, r, t in read_tsv(os.path.join(HERE, "English.tsv"))}
    missing = [row for row in simplified if (row[0].lower(), row[1].lower()) not in english]
    if missing:
        sys.exit("English.tsv lacks:\n" + "\n".join("\t".join(r) for r in missing))
    english_rows = [(c, r, english[(c.lower(), r.lower())]) for c, r, _ in simplified]
    traditional = to_traditional([t for _, _, t in simplified])
    traditional_rows = [(c, r, t) for (c, r, _), t in zip(simplified, traditional)]
    # Sorted as the table sorts itself on loading: class id, then resource id, by character code.
    def order(row):
        return (row[0].encode("gbk"), row[1].encode("gbk"))
    return (simplified, {
        "English.lng": encode(sorted(english_rows, key=order)),
        "Traditional.lng": encode(sorted(traditional_rows, key=order)),
    })


def main():
    simplified, files = build()
    if "--check" in sys.argv:
        stale = [n for n, data in files.items()
                 if not os.path.exists(os.path.join(OUT, n)) or open(os.path.join(OUT, n), "rb").read() != data]
        if stale:
            sys.exit("out of date: " + ", ".join(stale) + " (run tools/lang/makelng.py)")
        return
    write_tsv(os.path.join(HERE, "Simplified.tsv"), simplified)
    os.makedirs(OUT, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
        print(f"wrote lang/{name}")


if __name__ == "__main__":
    main()
