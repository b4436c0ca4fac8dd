#!/usr/bin/env python3
"""Writes the sample handbook that the program, its tests and its benchmarks run on.

    python3 tools/make_sample.py sample           write the tree, then verify it
    python3 tools/make_sample.py --check sample   only verify an existing tree

The output depends on nothing but this script, tools/sample/ and the program's contents table
(src/contents/contents_table.cpp, read as text), so two runs give the same bytes. Layout:
teoria/ (INDEX.HTML, 0.mht .. 38.mht, 00.mht), poisk/ (0.txt .. 35.txt, in windows-1251 with
CRLF line ends, first line the title) and Spravka/ (the help pages).

Words the sample is built to show in a search (the search is a case-sensitive substring match):
  "противовес"  found in several index files but not in 14.txt, which has only
                "Противовес" at the start of a sentence;
  "насос"       also found inside longer words ("насосы", "гидронасос"), in some files only so;
  "экзамен"     found in 0.txt only, so its result opens teoria/0.mht.
"""

from __future__ import annotations

import argparse
import os
import sys

# The tree lives in the repository; keep __pycache__ folders out of it.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

try:
    from sample.build import build  # noqa: E402
    from sample.check import check_tree  # noqa: E402
except ValueError as error:  # the program's contents table could not be read
    print("make_sample: %s" % error, file=sys.stderr)
    sys.exit(1)


def write_tree(root: str, files: dict[str, bytes]) -> None:
    for path, data in sorted(files.items()):
        full = os.path.join(root, *path.split("/"))
        os.makedirs(os.path.dirname(full), exist_ok=True)
        # Skip identical files so that a rerun leaves modification times alone.
        if os.path.exists(full):
            with open(full, "rb") as f:
                if f.read() == data:
                    continue
        with open(full, "wb") as f:
            f.write(data)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("root", help="folder to write, usually 'sample'")
    parser.add_argument("--check", action="store_true", help="verify only, write nothing")
    args = parser.parse_args()
    files, archives = build()
    if not args.check:
        write_tree(args.root, files)
    problems = check_tree(args.root, files, archives)
    for problem in problems:
        print("make_sample: " + problem, file=sys.stderr)
    if problems:
        return 1
    size = sum(len(data) for data in files.values())
    print("make_sample: %d files, %d KB, verified" % (len(files), size // 1024))
    return 0


if __name__ == "__main__":
    sys.exit(main())
