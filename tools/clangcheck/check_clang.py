#!/usr/bin/env python3
"""Checks that code GCC builds builds with clang as well: every compile of the given targets in
the build's compile database (the unity units of several sources each and the files compiled
alone) is run again through clang with -fsyntax-only, with the build's own flags less GCC's own
ones. Clang parses and checks the code and reports every warning the build makes an error. The
standard library headers the sources include, most of what each compile parses, are parsed once
into a precompiled header for each set of flags that shapes them.

The targets are those that only the build without sanitizers makes: the sanitizer build
compiles everything else with clang itself, its warnings made errors.

Usage: check_clang.py <compile_commands.json> <source root> <clang++> [-j jobs] --targets <target>...
Exits 0 when every unit passes, 1 when one fails (its messages are printed) or when a target
has no compile in the database, 77 (skipped) when no clang is given.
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


# The object folder of a target's compiles, in an output path.
TARGET_DIR = re.compile(r"(?:^|/)CMakeFiles/([^/]+)\.dir/")


def compile_words(entry):
    return shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])


def target_of(entry):
    """The target a compile belongs to: the object folder of its output, or None."""
    output = entry.get("output")
    if output is None:
        words = compile_words(entry)
        output = next((words[at + 1] for at, word in enumerate(words[:-1]) if word == "-o"), "")
    match = TARGET_DIR.search(output)
    return match.group(1) if match else None


def is_checked_compile(entry, targets):
    # The build's own precompiled headers are made, not checked: the units that read them are.
    return target_of(entry) in targets and not entry["file"].endswith(BUILD_PCH + ".cxx")


def clang_command(entry, clang):
    words = compile_words(entry)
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
    paths = [p for folder in ("src", "bench")
             for p in glob.glob(os.path.join(source_root, folder, "**", "*.[ch]pp"), recursive=True)]
    for path in paths:
        with open(path, encoding="utf-8", errors="replace") as file:
            names.update(re.findall(r"^#include <([a-z_0-9]+)>", file.read(), re.M))
    return sorted(names)


def shapes_standard_headers(word):
    """Whether a flag can change what the standard headers declare: the language, optimisation
    and code flags, and the macros they read (NDEBUG and reserved names such as _GNU_SOURCE or
    _GLIBCXX_ASSERTIONS). The targets' own macros (paths, features) do not; clang takes a
    precompiled header with macros on the command line that the header was made without, so
    compiles that differ only in those share one header."""
    if word.startswith(("-D", "-U")):
        name = word[2:].split("=", 1)[0]
        return name == "NDEBUG" or name.startswith("_")
    return word.startswith(("-std", "-O", "-f")) and word != "-fsyntax-only"


def header_flags(command):
    """The flags a precompiled header must share with the compiles that use it."""
    return tuple(w for w in command[1:] if shapes_standard_headers(w))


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
    parser.add_argument("--targets", nargs="*", default=[])
    args = parser.parse_args()
    if not args.clang or args.clang.endswith("-NOTFOUND"):
        print("clang++ is not installed (scripts/setup installs it): the clang check is skipped")
        return 77
    with open(args.database, encoding="utf-8") as file:
        database = json.load(file)
    source_root = os.path.realpath(args.source_root)
    targets = set(args.targets)
    if not targets:
        print("no target to check: the build makes none that the sanitizer build leaves out")
        return 0
    compiles = [e for e in database if is_checked_compile(e, targets)]
    missing = sorted(targets - {target_of(e) for e in compiles})
    if missing:
        print("no compile of %s in %s" % (", ".join(missing), args.database))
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
    print("%d compiles of %d targets checked with %s in %.0f s on %d jobs: %d failed"
          % (len(compiles), len(targets), os.path.basename(args.clang), time.monotonic() - start, args.jobs, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
