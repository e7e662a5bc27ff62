#!/usr/bin/env python3
"""Checks that the folders inside each layered library include one way only.

The layers file names, for each library folder below src/ ("." is src/ itself), its folders from
the bottom layer to the top; "." stands for the files directly in the library folder, and a
folder may be a path of several levels ("scene/render") where a library's layers interleave with
the parts of one of its folders. A non-test source file may include headers of its own folder and
of the folders listed before it, never of a folder listed after it. Every folder that holds
sources must be listed, so that a new folder takes its place in the order deliberately.

An include is resolved as the compiler finds it: a quoted path first beside the including file
("../unit/tUnitLogic.hpp", "tUnitLogic.hpp"), then below src/ like an angled one
(<game/unit/tUnitLogic.hpp>, "game/unit/tUnitLogic.hpp"); a path that leaves src/ is not checked.

    check_layers.py <src-folder> <layers-file>
    check_layers.py --graph <src-folder> <library>

Prints one line per wrong-way include and exits 1 when there is any. With --graph, prints which
folders of a library include which, with the number of include lines, to help order them.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')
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
            folders = [folder.strip("/") for folder in folders.split()]
            if len(set(folders)) != len(folders):
                raise SystemExit(f"{path}:{number}: a folder is listed twice")
            library = library.strip().strip("/")
            libraries.append(("" if library == "." else library, folders))
    return libraries


def folder_of(library, folders, relative):
    """The layer folder of a path below src/ inside `library`, or None when it lies outside.

    The folder is the longest listed one that holds the path, else the path's first folder below
    the library (which then is an unlisted one)."""
    prefix = library + "/" if library else ""
    if not relative.startswith(prefix):
        return None
    rest = relative[len(prefix):]
    if "/" not in rest:
        return "."
    listed = [folder for folder in folders if folder != "." and rest.startswith(folder + "/")]
    if listed:
        return max(listed, key=len)
    return rest.split("/", 1)[0]


def resolve_include(src, including, line):
    """The path below src/ of the header an include line names, or None (no include, or a header
    outside src/: the system's, a test folder's)."""
    match = INCLUDE.match(line)
    if not match:
        return None
    quoted, angled = match.groups()
    if quoted is not None:
        beside = os.path.normpath(os.path.join(os.path.dirname(including), quoted))
        if os.path.isfile(beside):
            relative = os.path.relpath(beside, src).replace(os.sep, "/")
            return None if relative.startswith("../") else relative
    name = quoted if quoted is not None else angled
    if os.path.isabs(name):
        return None
    relative = os.path.normpath(name).replace(os.sep, "/")
    if relative == ".." or relative.startswith("../") or not os.path.isfile(os.path.join(src, relative)):
        return None
    return relative


def is_test(name):
    stem = os.path.splitext(name)[0]
    return stem.endswith("_test")


def sources(src, library):
    """The non-test sources below a library folder, with their paths below src/."""
    root = os.path.join(src, library) if library else src
    for directory, subdirs, files in os.walk(root):
        subdirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES) and not is_test(name):
                path = os.path.join(directory, name)
                yield path, os.path.relpath(path, src).replace(os.sep, "/")


def check_library(src, library, folders):
    faults = []
    rank = {folder: index for index, folder in enumerate(folders)}
    if not os.path.isdir(os.path.join(src, library) if library else src):
        return [f"{library}: no such folder"]
    for path, relative in sources(src, library):
        own = folder_of(library, folders, relative)
        if own not in rank:
            faults.append(f"{relative}: folder '{own}' is not listed in the layers of {library or '.'}")
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                header = resolve_include(src, path, line)
                if header is None:
                    continue
                target = folder_of(library, folders, header)
                if target is None or target == own:
                    continue
                if target not in rank:
                    faults.append(f"{relative}:{number}: includes '{header}' of unlisted folder '{target}'")
                elif rank[target] > rank[own]:
                    faults.append(f"{relative}:{number}: '{own}' includes '{header}' of '{target}', "
                                  f"a layer above it")
    return faults


def check(src, layers):
    faults = []
    for library, folders in read_layers(layers):
        faults.extend(check_library(src, library, folders))
    return faults


def print_graph(src, library):
    edges = {}
    for path, relative in sources(src, library):
        own = folder_of(library, [], relative)
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                header = resolve_include(src, path, line)
                target = folder_of(library, [], header) if header is not None else None
                if target is not None and target != own:
                    edges[(own, target)] = edges.get((own, target), 0) + 1
    for (own, target), count in sorted(edges.items()):
        print(f"{own} -> {target} ({count})")
    return 0


def report(faults, summary):
    """Prints each fault and, when there is any, the summary after their count; the exit code."""
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} {summary}")
        return 1
    return 0


def main(argv):
    if len(argv) == 4 and argv[1] == "--graph":
        library = argv[3].strip("/")
        return print_graph(argv[2], "" if library == "." else library)
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    src, layers = argv[1], argv[2]
    return report(check(src, layers), f"include(s) against the folder layers ({layers})")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
