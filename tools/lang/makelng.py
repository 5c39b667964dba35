#!/usr/bin/python3
"""Makes the terminal's language files "Simplified.lng", "English.lng" and "Traditional.lng" in lang/.

    tools/lang/makelng.py [--build DIR]            collect the keys, then write the files
    tools/lang/makelng.py --check [--build DIR]    fail when a file in lang/ differs from a fresh run
    tools/lang/makelng.py ... --table FILE         take the keys from FILE instead of collecting them

The keys are what the program itself looks up. The window test
EveryWindow.LooksUpExactlyTheKeysOfEachShippedLanguageFile (in DIR/tests/test_windows, DIR
default "build") logs in to the demo broker with the debug key of "CntConfig.ini" set, opens every
window, and the data module writes the text table back when the program ends; the test keeps it as
DIR/artefacts/TextTable.lng. Every entry there is a (class id, resource id) with the program's
built-in text.

    Simplified  the built-in texts, except where tools/lang/Chinese.tsv gives a Chinese text for a
                key whose built-in text is not Chinese ("Order # %s"); kept readable in
                tools/lang/Simplified.tsv.
    English     tools/lang/English.tsv, by hand. It must hold every key whose text has Chinese
                characters; other keys ("M1", "%s", "") keep their text unless it names them.
    Traditional the simplified texts through OpenCC (Debian's opencc, configuration s2twp: Taiwan
                characters and Taiwan's words, 網路 for 网络, 使用者 for 用户), then the fixed terms
                below where that conversion errs; a converted character that GBK cannot hold keeps
                its simplified form, since the files hold GBK.

In the .tsv files a text is one line: a line break in it is written \\n (a backslash \\\\).

A language file is the entries back to back: class id, resource id and text, each as a 32-bit
little-endian byte count and the GBK bytes; sorted by class id, then resource id, as the table
sorts itself on loading. After merging a branch that adds texts, run the script again, translate
what it lists as missing in English.tsv, and commit lang/ and tools/lang/.
"""
import argparse
import os
import re
import struct
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
HERE = os.path.join(ROOT, "tools", "lang")
OUT = os.path.join(ROOT, "lang")
TOUR = "EveryWindow.LooksUpExactlyTheKeysOfEachShippedLanguageFile"

HAN = re.compile("[\u4e00-\u9fff]")

# Where OpenCC's Taiwan conversion errs for a trading terminal: (what it writes, what is meant),
# applied in order to every converted text. Keep this list short and say why for each.
FIXED_TERMS = [
    ("賬", "帳"),              # Taiwan writes 帳戶, 帳號, 轉帳; OpenCC leaves 账 as 賬
    ("使用者名稱稱", "使用者名稱"),  # 用户名称: the phrase 用户名 and the character 称 both convert
    ("型別", "類型"),            # 类型 of an account or an order, not a programming "data type"
    ("引數", "參數"),            # an indicator's 参数 is a parameter, not a function's argument
    ("編譯透過", "編譯通過"),      # 编译通过: "compiled without errors", not "compiled through"
]


def decode_table(data):
    """The entries of a language file as (class id, resource id, text) in file order."""
    rows, pos = [], 0
    while pos + 4 <= len(data):
        fields = []
        for _ in range(3):
            if pos + 4 > len(data):
                sys.exit("table: truncated entry")
            (n,) = struct.unpack_from("<i", data, pos)
            pos += 4
            if n < 0 or pos + n > len(data):
                sys.exit("table: bad length")
            fields.append(data[pos:pos + n].decode("gbk"))
            pos += n
        rows.append(tuple(fields))
    return rows


def encode(rows):
    out = bytearray()
    for row in rows:
        for field in row:
            b = field.encode("gbk")
            out += struct.pack("<i", len(b)) + b
    return bytes(out)


def collect(build):
    program = os.path.join(build, "tests", "test_windows")
    if not os.access(program, os.X_OK):
        sys.exit(f"{program} is not built (cmake --build {build} --target test_windows)")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", LC_ALL="C.UTF-8")
    # The test fails while the files are out of date; the table it keeps is what counts here.
    subprocess.run([program, f"--gtest_filter={TOUR}"], env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False)
    table = os.path.join(build, "artefacts", "TextTable.lng")
    if not os.path.exists(table):
        sys.exit(f"{program} did not write {table}")
    return table


def key(row):
    return (row[0].lower(), row[1].lower())


def unique(rows):
    seen, out = set(), []
    for row in rows:
        if key(row) not in seen:
            seen.add(key(row))
            out.append(row)
    return out


def escape(text):
    """A text on one line: a line break as \\n, a backslash as \\\\."""
    return text.replace("\\", "\\\\").replace("\n", "\\n")


def unescape(text):
    return re.sub(r"\\(.)", lambda m: "\n" if m.group(1) == "n" else m.group(1), text)


def read_tsv(path):
    """Rows of a tab-separated file; texts are written on one line (see escape)."""
    rows = []
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if not line or line.startswith("#"):
            continue
        parts = line.split("\t")
        if len(parts) != 3:
            sys.exit(f"{path}: not three columns: {line!r}")
        rows.append((parts[0], parts[1], unescape(parts[2])))
    return rows


def tsv_text(rows):
    lines = ["# class id\tresource id\ttext (written by makelng.py from what the program looks up; a line break"
             " is written \\n)"]
    lines += ["\t".join((c, r, escape(t))) for c, r, t in rows]
    return "\n".join(lines) + "\n"


def to_traditional(texts):
    # One text a line for OpenCC: a text's own line breaks travel escaped, or every later text
    # would take the conversion of the one before it.
    escaped = [escape(t) for t in texts]
    converted = subprocess.run(["opencc", "-c", "s2twp.json"], input="\n".join(escaped) + "\n",
                               capture_output=True, text=True, check=True).stdout.split("\n")[: len(texts)]
    return [unescape(fix_terms(t)) for t in gbk_traditional(escaped, converted)]


def fix_terms(text):
    for wrong, right in FIXED_TERMS:
        text = text.replace(wrong, right)
    return text


def gbk_traditional(texts, converted):
    """The converted texts, keeping the simplified form of what GBK cannot hold."""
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


def build(table):
    looked = unique(decode_table(open(table, "rb").read()))
    chinese = {key(r): r[2] for r in read_tsv(os.path.join(HERE, "Chinese.tsv"))}
    simplified = [(c, r, chinese.get(key((c, r)), t)) for c, r, t in looked]
    english_rows = read_tsv(os.path.join(HERE, "English.tsv"))
    english = {key(r): r[2] for r in english_rows}
    problems = [f"English.tsv lacks: {c}\t{r}\t{t}" for c, r, t in simplified
                if HAN.search(t) and key((c, r)) not in english]
    known = {key(r) for r in looked}
    problems += [f"English.tsv holds a key nothing looks up: {c}\t{r}" for c, r, _ in english_rows
                 if key((c, r)) not in known]
    problems += [f"Chinese.tsv holds a key nothing looks up: {k[0]}\t{k[1]}" for k in chinese if k not in known]
    for c, r, t in english_rows:
        if HAN.search(t):
            problems.append(f"English.tsv has Chinese text: {c}\t{r}\t{t}")
    if problems:
        sys.exit("\n".join(problems))
    english_out = [(c, r, english.get(key((c, r)), t)) for c, r, t in simplified]
    traditional = to_traditional([t for _, _, t in simplified])
    traditional_out = [(c, r, t) for (c, r, _), t in zip(simplified, traditional)]

    def order(row):
        return (row[0].encode("gbk"), row[1].encode("gbk"))
    files = {
        "Simplified.lng": encode(sorted(simplified, key=order)),
        "English.lng": encode(sorted(english_out, key=order)),
        "Traditional.lng": encode(sorted(traditional_out, key=order)),
    }
    return tsv_text(sorted(simplified, key=order)), files


def main():
    parser = argparse.ArgumentParser(description="Makes the terminal's language files.")
    parser.add_argument("--check", action="store_true", help="fail when lang/ is out of date")
    parser.add_argument("--build", default=os.path.join(ROOT, "build"), help="the build folder")
    parser.add_argument("--table", help="a table the program wrote back, instead of collecting one")
    args = parser.parse_args()
    table = args.table or collect(os.path.abspath(args.build))
    simplified_tsv, files = build(table)
    if args.check:
        stale = [n for n, data in files.items()
                 if not os.path.exists(os.path.join(OUT, n)) or open(os.path.join(OUT, n), "rb").read() != data]
        tsv = os.path.join(HERE, "Simplified.tsv")
        if not os.path.exists(tsv) or open(tsv, encoding="utf-8").read() != simplified_tsv:
            stale.append("tools/lang/Simplified.tsv")
        if stale:
            sys.exit("out of date: " + ", ".join(stale) + " (run tools/lang/makelng.py)")
        print("language files: complete and up to date")
        return
    with open(os.path.join(HERE, "Simplified.tsv"), "w", encoding="utf-8") as f:
        f.write(simplified_tsv)
    os.makedirs(OUT, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
        print(f"wrote lang/{name}")


if __name__ == "__main__":
    main()
