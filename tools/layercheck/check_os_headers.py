#!/usr/bin/env python3
"""Checks that each library reaches the operating system only through its platform folder.

A source file of a library below src/ may include an operating-system header (the POSIX and Linux
interfaces: sockets, files and folders, processes and signals, threads, clocks, memory mapping,
dynamic loading, call stacks) only when it lies in the platform folder that LIBRARIES names for
its library. Test code is not held to it: files named *_test.* and the test-support folders a
library lists (fake servers, peer processes and temporary folders talk to the system directly).

The C and C++ standard headers are the language's, not the system's: <ctime>, <csignal>,
<cerrno>, <cstdlib>, <thread> and the like pass. Their C forms <time.h> and <signal.h> count as
operating-system headers, because this tree includes them only for their POSIX calls
(clock_gettime, nanosleep, kill). <strings.h> (strcasecmp), <cxxabi.h> (the compiler's demangler),
<limits.h> and <locale.h> reach no system service and pass.

An include is an operating-system header when it names one of OS_HEADERS or a path under one of
OS_HEADER_FOLDERS and does not resolve to a file of the tree (check_layers resolves it the way the
compiler does).

    check_os_headers.py <src-folder>

Prints one line per include outside a platform folder and exits 1 when there is any.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402

OS_HEADERS = frozenset((
    "unistd.h", "fcntl.h", "dirent.h", "poll.h", "pthread.h", "sched.h", "semaphore.h", "signal.h",
    "spawn.h", "time.h", "netdb.h", "ifaddrs.h", "dlfcn.h", "execinfo.h", "malloc.h", "termios.h",
    "pwd.h", "grp.h", "syslog.h",
))
OS_HEADER_FOLDERS = ("sys/", "arpa/", "net/", "netinet/", "linux/", "asm/")


class Library:
    """One library folder below src/ and where it may reach the system.

    platform: the folder below src/ whose files alone include OS headers (None: no file may).
    test_support: folders below src/ that hold test helpers only.
    pending: files below src/ that still include OS headers outside the platform folder, each
    to be moved into it; a listed file that no longer includes one is reported, so that the
    list only shrinks."""

    def __init__(self, folder, platform, test_support=(), pending=()):
        self.folder = folder
        self.platform = platform
        self.test_support = tuple(test_support)
        self.pending = tuple(pending)


# Every folder directly below src/ that holds sources is a library listed here or the platform
# folder of one. The engine and the game share src/platform, the stand-ins of the system's
# interfaces; Vorn, Nimbral and AvuServices are separate libraries with a platform folder each.
LIBRARIES = (
    Library("engine", platform="platform"),
    Library("game", platform="platform"),
    Library("squirrel", platform=None),
    Library("vorn", platform="vorn/platform", test_support=("vorn/testing",)),
    Library("nimbral", platform="nimbral/platform", test_support=("nimbral/testing",)),
    Library("avuservices", platform="avuservices/platform", test_support=("avuservices/testSupport",)),
)


def is_os_header(name):
    name = os.path.normpath(name).replace(os.sep, "/")
    return name in OS_HEADERS or name.startswith(OS_HEADER_FOLDERS)


def os_includes(src, path):
    """The (line number, header) of each OS header a file includes."""
    found = []
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            match = check_layers.INCLUDE.match(line)
            if not match:
                continue
            quoted, angled = match.groups()
            name = quoted if quoted is not None else angled
            if not is_os_header(name):
                continue
            # A quoted name that is a file of the tree ("net/Socket.hpp" beside the file) is ours.
            if quoted is not None and check_layers.resolve_include(src, path, line) is not None:
                continue
            found.append((number, name))
    return found


def inside(relative, folder):
    return folder is not None and (relative + "/").startswith(folder.rstrip("/") + "/")


def check_library(src, library):
    faults = []
    root = os.path.join(src, library.folder)
    if not os.path.isdir(root):
        return [f"{library.folder}: no such folder"]
    pending_seen = set()
    for path, relative in check_layers.sources(src, library.folder):
        if inside(relative, library.platform) or any(inside(relative, f) for f in library.test_support):
            continue
        includes = os_includes(src, path)
        if relative in library.pending:
            if includes:
                pending_seen.add(relative)
            continue
        for number, header in includes:
            where = f"outside {library.platform}/" if library.platform else f"and no file of {library.folder} may"
            faults.append(f"{relative}:{number}: includes <{header}>, an operating-system header, {where}")
    for relative in library.pending:
        if relative not in pending_seen:
            faults.append(f"{relative}: listed as pending in the table of {os.path.basename(__file__)} but "
                          f"includes no operating-system header outside the platform folder; remove it")
    return faults


def unlisted_folders(src, libraries):
    listed = {library.folder for library in libraries}
    listed.update(library.platform.split("/", 1)[0] for library in libraries if library.platform)
    faults = []
    for name in sorted(os.listdir(src)):
        if name in listed or not os.path.isdir(os.path.join(src, name)):
            continue
        if any(True for _ in check_layers.sources(src, name)):
            faults.append(f"{name}: a library folder that {os.path.basename(__file__)} does not list")
    return faults


def check(src, libraries=LIBRARIES):
    faults = unlisted_folders(src, libraries)
    for library in libraries:
        faults.extend(check_library(src, library))
    return faults


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    return check_layers.report(check(argv[1]), "operating-system include(s) outside a platform folder")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
