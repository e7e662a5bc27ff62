#!/usr/bin/env python3
"""Checks that the folders inside each layered library include one way only.

The layers file names, for each library folder below src/, its sub-folders from the bottom layer
to the top; "." stands for the files directly in the library folder. A non-test source file may
include headers of its own folder and of the folders listed before it, never of a folder listed
after it. Every sub-folder that holds sources must be listed, so that a new folder takes its place
in the order deliberately.

    check_layers.py <src-folder> <layers-file>
    check_layers.py --graph <src-folder> <library>

Prints one line per wrong-way include and exits 1 when there is any. With --graph, prints which
folders of a library include which, with the number of include lines, to help order them.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_SUFFIXES = (".cpp", ".hpp", ".h", ".inl")


def read_layers(path):
    libraries = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            if ":" not in line:
                raise SystemExit(f"{path}:{number}: expected '<library>: <folder>...'")
            library, folders = line.split(":", 1)
            folders = folders.split()
            if len(set(folders)) != len(folders):
                raise SystemExit(f"{path}:{number}: a folder is listed twice")
            libraries.append((library.strip().strip("/"), folders))
    return libraries


def folder_of(library, relative):
    """The layer folder of a path below src/ inside `library`, or None when it lies outside."""
    prefix = library + "/"
    if not relative.startswith(prefix):
        return None
    rest = relative[len(prefix):]
    return rest.split("/", 1)[0] if "/" in rest else "."


def is_test(name):
    stem = os.path.splitext(name)[0]
    return stem.endswith("_test")


def check_library(src, library, folders):
    faults = []
    rank = {folder: index for index, folder in enumerate(folders)}
    root = os.path.join(src, library)
    if not os.path.isdir(root):
        return [f"{library}: no such folder"]
    for directory, subdirs, files in os.walk(root):
        subdirs.sort()
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES) or is_test(name):
                continue
            path = os.path.join(directory, name)
            relative = os.path.relpath(path, src).replace(os.sep, "/")
            own = folder_of(library, relative)
            if own not in rank:
                faults.append(f"{relative}: folder '{own}' is not listed in the layers of {library}")
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = folder_of(library, match.group(1))
                    if target is None or target == own:
                        continue
                    if target not in rank:
                        faults.append(f"{relative}:{number}: includes '{match.group(1)}' of unlisted folder '{target}'")
                    elif rank[target] > rank[own]:
                        faults.append(f"{relative}:{number}: '{own}' includes '{match.group(1)}' of '{target}', "
                                      f"a layer above it")
    return faults


def print_graph(src, library):
    root = os.path.join(src, library)
    edges = {}
    for directory, subdirs, files in os.walk(root):
        for name in files:
            if not name.endswith(SOURCE_SUFFIXES) or is_test(name):
                continue
            path = os.path.join(directory, name)
            own = folder_of(library, os.path.relpath(path, src).replace(os.sep, "/"))
            with open(path, encoding="utf-8", errors="replace") as f:
                for line in f:
                    match = INCLUDE.match(line)
                    target = folder_of(library, match.group(1)) if match else None
                    if target is not None and target != own:
                        edges[(own, target)] = edges.get((own, target), 0) + 1
    for (own, target), count in sorted(edges.items()):
        print(f"{own} -> {target} ({count})")
    return 0


def main(argv):
    if len(argv) == 4 and argv[1] == "--graph":
        return print_graph(argv[2], argv[3].strip("/"))
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    src, layers = argv[1], argv[2]
    faults = []
    for library, folders in read_layers(layers):
        faults.extend(check_library(src, library, folders))
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) against the folder layers ({layers})")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
