#!/usr/bin/env python3
"""The operating-system include check catches an OS header outside a platform folder and allows it
inside one, in tests and in test-support folders."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_os_headers  # noqa: E402
from check_os_headers import Library  # noqa: E402
from source_tree import SourceTreeTest  # noqa: E402

LIBRARIES = (
    Library("engine", platform="platform"),
    Library("script", platform=None),
    Library("net", platform="net/platform", test_support=("net/testing",), pending=("net/old/Legacy.cpp",)),
)


class OsHeaderCheckTest(SourceTreeTest):
    def setUp(self):
        super().setUp()
        self.write("engine/base/tBase.hpp", "#pragma once\n")
        self.write("script/Vm.cpp", "#include <cstdio>\n")
        self.write("net/platform/Sockets.cpp", "#include <sys/socket.h>\n#include <unistd.h>\n")
        self.write("net/old/Legacy.cpp", "#include <netdb.h>\n")

    def faults(self):
        return check_os_headers.check(self.src, LIBRARIES)

    def test_an_os_header_outside_the_platform_folder_fails(self):
        cases = [
            ("a POSIX header", "engine/base/tClock.cpp", "#include <unistd.h>", "unistd.h"),
            ("a folder of system headers", "engine/base/tNet.hpp", "#include <netinet/in.h>", "netinet/in.h"),
            ("the C form of a standard header", "engine/base/tTime.cpp", "#include <time.h>", "time.h"),
            ("a quoted system header", "engine/base/tThread.cpp", '#include "pthread.h"', "pthread.h"),
            ("a spaced directive", "net/core/Core.cpp", "  #  include   <sys/mman.h>", "sys/mman.h"),
            ("a library without a platform folder", "script/Io.cpp", "#include <fcntl.h>", "fcntl.h"),
            ("a test-named folder", "net/core_test/Helper.cpp", "#include <poll.h>", "poll.h"),
        ]
        for label, relative, line, header in cases:
            with self.subTest(label):
                self.write(relative, "#include <vector>\n" + line + "\n")
                faults = self.faults()
                self.assertEqual(len(faults), 1, faults)
                self.assertTrue(faults[0].startswith(f"{relative}:2: includes <{header}>"), faults[0])
                os.remove(os.path.join(self.src, relative))

    def test_standard_headers_tests_and_the_platform_folder_pass(self):
        # The engine's platform is a library of its own (src/platform), which the check leaves alone.
        self.write("platform/kernel/Lock.hpp", "#include <pthread.h>\n")
        self.write("net/platform/deeper/Files.hpp", "#include <dirent.h>\n#include <sys/stat.h>\n")
        self.write("net/core/Socket_test.cpp", "#include <arpa/inet.h>\n")
        self.write("net/core/Fixture_test.hpp", "#include <signal.h>\n")
        self.write("net/testing/PeerProcess.hpp", "#include <spawn.h>\n#include <sys/wait.h>\n")
        self.write("engine/base/tAll.cpp", "#include <ctime>\n#include <csignal>\n#include <cerrno>\n"
                                           "#include <thread>\n#include <strings.h>\n#include <cxxabi.h>\n"
                                           "#include <limits.h>\n#include <zlib.h>\n")
        # A quoted path of the tree that starts like a system folder is a header of ours.
        self.write("net/core/Peer.cpp", '#include "net/platform/Sockets.hpp"\n#include "sys/Local.hpp"\n')
        self.write("net/core/sys/Local.hpp", "#pragma once\n")
        self.write("net/platform/Sockets.hpp", "#pragma once\n")
        self.assertEqual(self.faults(), [])

    def test_the_pending_list_only_shrinks(self):
        self.write("net/old/Legacy.cpp", "#include <cstring>\n")
        self.assertEqual(len(self.faults()), 1)
        self.assertTrue(self.faults()[0].startswith("net/old/Legacy.cpp: listed as pending"), self.faults())

    def test_an_unlisted_library_folder_is_named(self):
        self.write("tools/Tool.cpp", "#include <cstdio>\n")
        self.write("data/readme.txt", "not a source\n")
        self.assertEqual(self.faults(), ["tools: a library folder that check_os_headers.py does not list"])


if __name__ == "__main__":
    unittest.main()
