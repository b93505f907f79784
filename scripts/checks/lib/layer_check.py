#!/usr/bin/env python3
"""Compares each library's includes with the targets it links.

The layer table of README.md (rows "| `folder` | `target` | ... |") orders
the libraries: a library may link only those above it.  For every library
folder (a CMakeLists.txt with rv_library), every quoted include of a
header that lies in another library's folder must name a library it links,
directly or through the libraries it links.  Fails on an include of a
library that is not linked, on a link that runs upward in the table, and
on a library that the table does not list.

  layer_check.py [root]      checks the tree at root (default: the top)
  layer_check.py --self-test checks the checker on small planted trees
"""
import os
import re
import sys
import tempfile

ROW = re.compile(r"^\|\s*`([^`]+)`\s*\|\s*`([^`]+)`\s*\|")
LIBRARY = re.compile(r"rv_library\(\s*(\w+)([^)]*)\)", re.S)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SOURCES = (".cpp", ".h", ".def")


def read_table(root):
    rows = []
    with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
        for line in f:
            m = ROW.match(line)
            if m and "*" not in m.group(2):
                rows.append((m.group(1).strip("/"), m.group(2)))
    return rows


def read_libraries(root):
    """folder -> (target, [direct deps])"""
    libs = {}
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if not d.startswith(".") and not d.startswith("build") and d not in ("tests", "fuzz")]
        if "CMakeLists.txt" not in files:
            continue
        with open(os.path.join(folder, "CMakeLists.txt"), encoding="utf-8") as f:
            m = LIBRARY.search(f.read())
        if not m:
            continue
        args = m.group(2).split()
        deps = args[args.index("DEPS") + 1:] if "DEPS" in args else []
        libs[os.path.relpath(folder, root)] = (m.group(1), deps)
    return libs


def owner_of(include, folders):
    """The library folder an include path lies in (the longest match)."""
    best = None
    for folder in folders:
        if include.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best


def check(root):
    rows = read_table(root)
    order = {target: i for i, (_, target) in enumerate(rows)}
    folder_target = {folder: target for folder, target in rows}
    libs = read_libraries(root)
    errors = []
    direct = {}
    for folder, (target, deps) in libs.items():
        if target not in order:
            errors.append(f"{folder}: library {target} is not in the layer table of README.md")
            continue
        direct[target] = [d for d in deps if d in order]
        for dep in direct[target]:
            if order[dep] >= order[target]:
                errors.append(f"{folder}: {target} links {dep}, which is not above it in the layer table")

    def closure(target, seen=None):
        seen = set() if seen is None else seen
        for dep in direct.get(target, []):
            if dep not in seen:
                seen.add(dep)
                closure(dep, seen)
        return seen

    for folder, (target, _) in sorted(libs.items()):
        if target not in order:
            continue
        linked = closure(target)
        for name in sorted(os.listdir(os.path.join(root, folder))):
            if not name.endswith(SOURCES):
                continue
            with open(os.path.join(root, folder, name), encoding="utf-8", errors="replace") as f:
                text = f.read()
            for include in INCLUDE.findall(text):
                owner = owner_of(include, folder_target)
                if owner is None or owner == folder:
                    continue
                other = folder_target[owner]
                if other != target and other not in linked:
                    errors.append(f"{folder}/{name}: includes {include} of {other}, which {target} does not link")
    return errors


def plant(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)


def self_test():
    table = "| folder | target | holds |\n|---|---|---|\n| `low` | `low` | x |\n| `mid` | `mid` | x |\n| `high` | `high` | x |\n"
    base = {
        "README.md": table,
        "low/CMakeLists.txt": "rv_library(low)\n",
        "low/Low.h": "#pragma once\n",
        "mid/CMakeLists.txt": "rv_library(mid DEPS low ZLIB::ZLIB)\n",
        "mid/Mid.cpp": '#include "low/Low.h"\n',
        "high/CMakeLists.txt": "rv_library(high\n  DEPS mid)\n",
        "high/High.cpp": '#include "mid/Mid.h"\n#include "low/Low.h"\n#include <vector>\n',
    }
    cases = [
        ("a clean tree", {}, None),
        ("an include of an unlinked library", {"mid/Bad.cpp": '#include "high/High.h"\n'},
         "mid/Bad.cpp: includes high/High.h of high, which mid does not link"),
        ("a link upward", {"low/CMakeLists.txt": "rv_library(low DEPS high)\n"},
         "low: low links high, which is not above it in the layer table"),
        ("a library the table lacks", {"extra/CMakeLists.txt": "rv_library(extra)\n"},
         "extra: library extra is not in the layer table of README.md"),
    ]
    failed = 0
    for name, changes, expected in cases:
        with tempfile.TemporaryDirectory() as root:
            plant(root, {**base, **changes})
            errors = check(root)
            ok = (not errors) if expected is None else expected in errors
            print(f"self-test {name}: {'passed' if ok else 'FAILED ' + repr(errors)}")
            failed += not ok
    return 1 if failed else 0


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--self-test":
        return self_test()
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
    errors = check(root)
    for e in errors:
        print(e)
    print(f"layer check: {len(errors)} problem(s)")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
