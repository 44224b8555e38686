#!/usr/bin/env python3
"""The workbench's folders are layers: a folder includes only folders listed before it in
workbench/CMakeLists.txt. Prints every include that points up the list and fails if there is one."""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1])
listing = (root / "workbench" / "CMakeLists.txt").read_text()
order = re.search(r"foreach\(dir ([^)]*)\)", listing).group(1).split()
rank = {folder: i for i, folder in enumerate(order)}
include = re.compile(r'^\s*#\s*include\s+"workbench/([a-z]+)/', re.M)

upward = []
for folder in order:
    for path in sorted((root / "workbench" / folder).glob("*.[ch]*")):
        for used in include.findall(path.read_text(errors="replace")):
            if used in rank and rank[used] > rank[folder]:
                upward.append(f"{path.relative_to(root)} includes workbench/{used}/")
for line in upward:
    print(line)
sys.exit(1 if upward else 0)
