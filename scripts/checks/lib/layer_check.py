#!/usr/bin/env python3
"""Compares the includes of every target of the tree with what it links.

The layer table of README.md (rows "| `folder` | `target` | holds |") orders
the libraries: a target may link only those above it, so no include goes
from a folder to one that stands lower in the table.  Every target that a
folder's CMakeLists.txt makes is read, not only libraries: rv_library,
rv_task_plugin (plug-ins), rv_executable and rv_shared_library (programs and
engine_library), add_executable and add_library with their
target_link_libraries, and the benchmarks of a folder that calls
rv_benchmark (one per source, its links on the "// bench-deps:" line).
Tests and fuzzers (tests/, fuzz/) are not read.

Fails on:
  - an include of a header in another target's folder that the target does
    not link, directly or through the targets it links, and an include of a
    tests/ header anywhere but in a benchmark;
  - a link upward in the table, or a link of a target of the tree that the
    table does not list (a program, a module);
  - a library or plug-in that the table does not list;
  - a library that the table calls headless ("(headless" in its row) and
    that reaches Qt Widgets or PrintSupport through its links, directly or
    through a library made with QT;
  - a headless row whose folder does not guard it with rv_headless, and an
    rv_headless call for a target whose row does not say headless, so that
    the configure-time guard and the table stay in step.

  layer_check.py [root]      checks the tree at root (default: the top)
  layer_check.py --self-test checks the checker on small planted trees
"""
import os
import re
import sys
import tempfile

ROW = re.compile(r"^\|\s*`([^`]+)`\s*\|\s*`([^`]+)`\s*\|(.*)$")
CALL = re.compile(r"\b(\w+)\s*\(")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
BENCH_DEPS = re.compile(r"^// bench-deps:(.*)$", re.M)
SOURCES = (".cpp", ".h", ".def")
SKIPPED_FOLDERS = ("tests", "fuzz")
# Words of the CMake helpers' argument lists that name no target.
KEYWORDS = {"QT", "PLUGIN", "DEPS", "PARAMS", "PRIVATE", "PUBLIC", "INTERFACE", "STATIC", "SHARED", "MODULE",
            "OBJECT", "EXCLUDE_FROM_ALL"}
WIDGETS = re.compile(r"^Qt6?::(Widgets|PrintSupport)$")
# Library kinds that the table must list.
LISTED_KINDS = ("library", "plugin")


class Target:
    def __init__(self, name, kind, folder, sources, deps=(), qt=False):
        self.name, self.kind, self.folder = name, kind, folder
        self.sources = list(sources)
        self.deps = list(deps)
        self.qt = qt


def read_table(root):
    """[(folder, target, headless)] in the table's order."""
    rows = []
    with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
        for line in f:
            m = ROW.match(line)
            if m and "*" not in m.group(2):
                rows.append((m.group(1).strip("/"), m.group(2), "(headless" in m.group(3)))
    return rows


def calls(text):
    """(command, [arguments]) of every command of a CMake file, comments left out."""
    text = re.sub(r"#[^\n]*", "", text)
    result = []
    pos = 0
    while True:
        m = CALL.search(text, pos)
        if not m:
            return result
        depth, i = 1, m.end()
        while i < len(text) and depth:
            depth += {"(": 1, ")": -1}.get(text[i], 0)
            i += 1
        result.append((m.group(1), text[m.end():i - 1].split()))
        pos = i


def after(args, keyword):
    """The arguments after keyword up to the next keyword."""
    if keyword not in args:
        return []
    rest = args[args.index(keyword) + 1:]
    for i, a in enumerate(rest):
        if a in KEYWORDS:
            return rest[:i]
    return rest


def folder_sources(root, folder):
    full = os.path.join(root, folder)
    return [os.path.join(folder, n) for n in sorted(os.listdir(full)) if n.endswith(SOURCES)]


def read_folder(root, folder, text):
    """The targets one CMakeLists.txt makes, and the names it guards with rv_headless."""
    targets = {}
    headless = []
    for command, args in calls(text):
        # A name made of variables is a function's template, not a target.
        if not args or "$" in args[0] and command != "rv_benchmark":
            continue
        name = args[0]
        if command == "rv_library":
            targets[name] = Target(name, "library", folder, folder_sources(root, folder), after(args, "DEPS"),
                                   qt="QT" in args)
        elif command == "rv_task_plugin":
            targets[name] = Target(name, "plugin", folder, folder_sources(root, folder), after(args, "DEPS"))
        elif command in ("rv_executable", "rv_shared_library"):
            kind = "program" if command == "rv_executable" else "shared"
            targets[name] = Target(name, kind, folder, folder_sources(root, folder), after(args, "DEPS"),
                                   qt="QT" in args)
        elif command in ("add_executable", "add_library"):
            files = [a for a in args[1:] if a not in KEYWORDS and not a.startswith("$")]
            if "INTERFACE" in args or "IMPORTED" in args or "ALIAS" in args:
                continue
            # Helpers built from a test's sources belong to the tests.
            if files and all(f.split("/")[0] in SKIPPED_FOLDERS for f in files):
                continue
            kind = "program" if command == "add_executable" else "shared"
            targets[name] = Target(name, kind, folder, [os.path.join(folder, f) for f in files])
        elif command == "target_link_libraries" and name in targets:
            targets[name].deps += [a for a in args[1:] if a not in KEYWORDS]
        elif command == "rv_headless":
            headless.append(name)
        elif command == "rv_benchmark":
            for source in folder_sources(root, folder):
                if not source.endswith(".cpp"):
                    continue
                with open(os.path.join(root, source), encoding="utf-8", errors="replace") as f:
                    m = BENCH_DEPS.search(f.read())
                stem = os.path.splitext(os.path.basename(source))[0]
                bench = "bench_" + stem
                targets[bench] = Target(bench, "bench", folder, [source], m.group(1).split() if m else [])
    return targets, headless


def read_targets(root):
    """name -> Target for every target of the tree; [(folder, name)] of the rv_headless calls."""
    targets = {}
    headless = []
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not d.startswith(".") and not d.startswith("build")
                         and d not in SKIPPED_FOLDERS)
        if "CMakeLists.txt" not in files:
            continue
        rel = os.path.relpath(folder, root)
        if rel != "." and os.path.exists(os.path.join(folder, "CMakeLists.txt")):
            with open(os.path.join(folder, "CMakeLists.txt"), encoding="utf-8") as f:
                found, guarded = read_folder(root, rel, f.read())
            targets.update(found)
            headless += [(rel, name) for name in guarded]
    return targets, headless


def owner_of(include, folders):
    """The target folder an include path lies in (the longest match)."""
    best = None
    for folder in folders:
        if include.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best


def closure(targets, name):
    """Every name a target reaches through its links, itself left out."""
    seen = set()
    pending = list(targets[name].deps) if name in targets else []
    while pending:
        dep = pending.pop()
        if dep in seen:
            continue
        seen.add(dep)
        if dep in targets:
            pending += targets[dep].deps
    return seen


def widgets_path(targets, name):
    """The links from name to Qt Widgets, or None when it reaches none."""
    pending = [[name]]
    seen = set()
    while pending:
        path = pending.pop(0)
        current = path[-1]
        if current in seen:
            continue
        seen.add(current)
        if WIDGETS.match(current):
            return path
        target = targets.get(current)
        if target is None:
            continue
        if target.qt:
            return path + ["Qt6::Widgets"]
        pending += [path + [dep] for dep in target.deps]
    return None


def check_links(rows, targets):
    errors = []
    order = {target: i for i, (_, target, _) in enumerate(rows)}
    for name, t in sorted(targets.items()):
        if name not in order:
            if t.kind in LISTED_KINDS:
                what = "plug-in" if t.kind == "plugin" else "library"
                errors.append(f"{t.folder}: {what} {name} is not in the layer table of README.md")
            continue
        for dep in t.deps:
            if dep in order:
                if order[dep] >= order[name]:
                    errors.append(f"{t.folder}: {name} links {dep}, which is not above it in the layer table")
            elif dep in targets:
                errors.append(f"{t.folder}: {name} links {dep}, which is not in the layer table")
    return errors


def check_includes(root, targets):
    errors = []
    folders = {}
    for name, t in targets.items():
        folders.setdefault(t.folder, []).append(name)
    for name, t in sorted(targets.items()):
        linked = closure(targets, name) | {name}
        for source in t.sources:
            path = os.path.join(root, source)
            if not os.path.isfile(path):
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for include in INCLUDE.findall(text):
                # The tests' own helpers serve the benchmarks too, nothing else.
                if "/tests/" in include:
                    if t.kind != "bench":
                        errors.append(f"{source}: includes {include}, a header of the tests")
                    continue
                owner = owner_of(include, folders)
                if owner is None or owner == t.folder:
                    continue
                if not linked & set(folders[owner]):
                    others = " or ".join(sorted(folders[owner]))
                    errors.append(f"{source}: includes {include} of {others}, which {name} does not link")
    return errors


def check_headless(rows, targets, guarded):
    errors = []
    table_headless = {target: folder for folder, target, headless in rows if headless}
    for name, folder in sorted(table_headless.items()):
        if name in targets:
            path = widgets_path(targets, name)
            if path:
                errors.append(f"{folder}: {name} is headless but links {path[-1]} (through {' -> '.join(path[1:-1]) or name})")
        if not any(n == name for _, n in guarded):
            errors.append(f"{folder}: {name} is headless in the layer table but no rv_headless({name}) guards it")
    for folder, name in guarded:
        if name not in table_headless:
            errors.append(f"{folder}: rv_headless({name}), but the layer table does not call {name} headless")
    return errors


def check(root):
    rows = read_table(root)
    targets, guarded = read_targets(root)
    return check_links(rows, targets) + check_includes(root, targets) + check_headless(rows, targets, guarded)


def plant(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)


def self_test():
    table = ("| folder | target | holds |\n|---|---|---|\n| `low` | `low` | x |\n| `mid` | `mid` | x (headless) |\n"
             "| `high` | `high` | x |\n| `plugin` | `Plug` | x (headless) |\n")
    base = {
        "README.md": table,
        "low/CMakeLists.txt": "rv_library(low)\n",
        "low/Low.h": "#pragma once\n",
        "mid/CMakeLists.txt": "rv_library(mid DEPS low ZLIB::ZLIB)\nrv_headless(mid)\n",
        "mid/Mid.cpp": '#include "low/Low.h"\n',
        "mid/tests/MidTest.cpp": '#include "high/High.h"\n',
        "high/CMakeLists.txt": "# The top library.\nrv_library(high QT\n  DEPS mid)\n",
        "high/High.cpp": '#include "mid/Mid.h"\n#include "low/Low.h"\n#include <vector>\n',
        "plugin/CMakeLists.txt": "rv_task_plugin(Plug PARAMS P.xml DEPS mid)\nrv_headless(Plug)\n",
        "plugin/Plug.cpp": '#include "mid/Mid.h"\n',
        "program/CMakeLists.txt": "rv_executable(Prog DEPS high)\n",
        "program/main.cpp": '#include "high/High.h"\n',
        "tool/CMakeLists.txt": "add_executable(tool Tool.cpp)\ntarget_link_libraries(tool PRIVATE low)\n",
        "tool/Tool.cpp": '#include "low/Low.h"\n',
        "bench/CMakeLists.txt": "rv_benchmark(bench_${stem} ${src} DEPS ${deps})\n",
        "bench/MidBench.cpp": '// bench-deps: mid\n#include "mid/Mid.h"\n#include "low/tests/LowFixture.h"\n',
    }
    cases = [
        ("a clean tree", {}, None),
        ("an include upward", {"mid/Up.cpp": '#include "high/High.h"\n'},
         "mid/Up.cpp: includes high/High.h of high, which mid does not link"),
        ("an include of an unlinked library in a program", {"tool/Tool.cpp": '#include "mid/Mid.h"\n'},
         "tool/Tool.cpp: includes mid/Mid.h of mid, which tool does not link"),
        ("an include of an unlinked library in a plug-in", {"plugin/Plug.cpp": '#include "high/High.h"\n'},
         "plugin/Plug.cpp: includes high/High.h of high, which Plug does not link"),
        ("an include beyond a benchmark's links", {"bench/MidBench.cpp": '// bench-deps: low\n#include "mid/Mid.h"\n'},
         "bench/MidBench.cpp: includes mid/Mid.h of mid, which bench_MidBench does not link"),
        ("an include of a test header", {"high/Bad.cpp": '#include "low/tests/LowFixture.h"\n'},
         "high/Bad.cpp: includes low/tests/LowFixture.h, a header of the tests"),
        ("an include of a program", {"high/Bad.cpp": '#include "program/Main.h"\n'},
         "high/Bad.cpp: includes program/Main.h of Prog, which high does not link"),
        ("a link upward", {"low/CMakeLists.txt": "rv_library(low DEPS high)\n"},
         "low: low links high, which is not above it in the layer table"),
        ("a link of a program", {"high/CMakeLists.txt": "rv_library(high QT DEPS mid Prog)\n"},
         "high: high links Prog, which is not in the layer table"),
        ("a library the table lacks", {"extra/CMakeLists.txt": "rv_library(extra)\n"},
         "extra: library extra is not in the layer table of README.md"),
        ("a plug-in the table lacks", {"extra/CMakeLists.txt": "rv_task_plugin(Extra PARAMS P.xml)\n"},
         "extra: plug-in Extra is not in the layer table of README.md"),
        ("a Qt Widgets link in a headless library",
         {"mid/CMakeLists.txt": "rv_library(mid DEPS low Qt6::Widgets)\nrv_headless(mid)\n"},
         "mid: mid is headless but links Qt6::Widgets (through mid)"),
        ("a headless library on a Qt Widgets library",
         {"low/CMakeLists.txt": "rv_library(low QT)\n"},
         "mid: mid is headless but links Qt6::Widgets (through low)"),
        ("a headless plug-in on Qt PrintSupport",
         {"low/CMakeLists.txt": "rv_library(low DEPS Qt6::PrintSupport)\n"},
         "plugin: Plug is headless but links Qt6::PrintSupport (through mid -> low)"),
        ("a headless row without its guard", {"mid/CMakeLists.txt": "rv_library(mid DEPS low)\n"},
         "mid: mid is headless in the layer table but no rv_headless(mid) guards it"),
        ("a guard the table does not call headless", {"low/CMakeLists.txt": "rv_library(low)\nrv_headless(low)\n"},
         "low: rv_headless(low), but the layer table does not call low headless"),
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
