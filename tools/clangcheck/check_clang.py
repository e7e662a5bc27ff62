#!/usr/bin/env python3
"""Checks that the libraries build with clang as well as with GCC: every compile of a library
source in the build's compile database (the unity units of several sources each and the files
compiled alone, tests and tools left out) is run again through clang with -fsyntax-only, with
the build's own flags less GCC's own ones. Clang parses and checks the code and reports every
warning the build makes an error. The standard library headers the sources include, most of
what each compile parses, are parsed once into a precompiled header for each set of flags
that shapes them.

Usage: check_clang.py <compile_commands.json> <source root> <clang++> [-j jobs]
Exits 0 when every unit passes, 1 when one fails (its messages are printed), 77 (skipped)
when no clang is given.
"""

import argparse
import glob
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

# Flags of GCC's alone, which clang refuses or warns about.
GCC_ONLY = ("-fno-var-tracking-assignments", "-fno-crossjumping", "-Wno-subobject-linkage", "--param")
# Flags that make an object file or its dependency list; a syntax check makes neither.
OUTPUT_WITH_VALUE = ("-o", "-MT", "-MF", "-MQ")
OUTPUT_ALONE = ("-c", "-MD", "-MMD")
# The build's own precompiled header: clang would take GCC's compiled form of it beside it and
# refuse it. It holds standard headers only, which the check's own precompiled header holds too;
# the warning about a precompiled header that cannot be used goes with it.
BUILD_PCH = "cmake_pch.hxx"


def library_sources(entry, source_root):
    """The sources a compile reads: the files a unit includes, or the file itself."""
    path = entry["file"]
    if "/Unity/" not in path:
        return [path]
    with open(path, encoding="utf-8") as unit:
        return re.findall(r'^#include "([^"]+)"', unit.read(), re.M)


def is_library_compile(entry, source_root):
    sources = library_sources(entry, source_root)
    src = os.path.join(source_root, "src") + os.sep
    sources = [os.path.realpath(s) for s in sources]
    return bool(sources) and all(s.startswith(src) and not s.endswith("_test.cpp") for s in sources)


def clang_command(entry, clang):
    words = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    out = [clang]
    skip = False
    for at, word in enumerate(words[1:], start=1):
        if skip:
            skip = False
            continue
        if word in OUTPUT_WITH_VALUE or (
                word == "-include" and at + 1 < len(words) and words[at + 1].endswith(BUILD_PCH)):
            skip = True
            continue
        if word in OUTPUT_ALONE or word == "-Winvalid-pch" or word.startswith(GCC_ONLY) or word.startswith("-g"):
            continue
        out.append(word)
    return out + ["-fsyntax-only"]


def standard_headers(source_root):
    """The standard library headers (<vector>, <cmath>, ...) that the sources include."""
    names = set()
    for path in glob.glob(os.path.join(source_root, "src", "**", "*.[ch]pp"), recursive=True):
        with open(path, encoding="utf-8", errors="replace") as file:
            names.update(re.findall(r"^#include <([a-z_0-9]+)>", file.read(), re.M))
    return sorted(names)


def header_flags(command):
    """The flags a precompiled header must share with the compiles that use it."""
    return tuple(w for w in command[1:] if w.startswith(("-D", "-U", "-std", "-O", "-f")) and w != "-fsyntax-only")


def precompile(clang, flags, headers, folder, index):
    source = os.path.join(folder, "standard%d.hpp" % index)
    with open(source, "w", encoding="utf-8") as file:
        file.writelines("#include <%s>\n" % name for name in headers)
    output = os.path.join(folder, "standard%d.pch" % index)
    result = subprocess.run([clang, "-x", "c++-header", *flags, source, "-o", output],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        raise RuntimeError("the standard headers do not precompile:\n" + result.stdout)
    return output


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("database")
    parser.add_argument("source_root")
    parser.add_argument("clang")
    parser.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 1)
    args = parser.parse_args()
    if not args.clang or args.clang.endswith("-NOTFOUND"):
        print("clang++ is not installed (scripts/setup installs it): the clang check is skipped")
        return 77
    with open(args.database, encoding="utf-8") as file:
        database = json.load(file)
    source_root = os.path.realpath(args.source_root)
    compiles = [e for e in database if is_library_compile(e, source_root)]
    if not compiles:
        print("no library compile in " + args.database)
        return 1

    start = time.monotonic()
    commands = [clang_command(entry, args.clang) for entry in compiles]
    headers = standard_headers(source_root)
    failed = 0
    with tempfile.TemporaryDirectory(prefix="clang-check-") as folder, \
            ThreadPoolExecutor(max(1, args.jobs)) as pool:
        sets = sorted({header_flags(command) for command in commands})
        pchs = dict(zip(sets, pool.map(lambda pair: precompile(args.clang, pair[1], headers, folder, pair[0]),
                                       enumerate(sets))))

        def check(pair):
            entry, command = pair
            command = command[:1] + ["-include-pch", pchs[header_flags(command)]] + command[1:]
            result = subprocess.run(command, cwd=entry["directory"], stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT, text=True)
            return entry["file"], result.returncode, result.stdout

        for path, code, output in pool.map(check, zip(compiles, commands)):
            if code != 0:
                failed += 1
                print("clang fails on " + path + ":\n" + output)
    print("%d library compiles checked with %s in %.0f s on %d jobs: %d failed"
          % (len(compiles), os.path.basename(args.clang), time.monotonic() - start, args.jobs, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
