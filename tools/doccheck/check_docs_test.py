#!/usr/bin/env python3
"""The documents' command check finds what a reader could not run: a program that is not built, an
option its --help does not list, a script option it does not take, a preset or target that does
not exist, a README that has grown long, an option of the game's --help that docs/PLAYING.md does
not name, a key of the README's key table that the default bindings leave unbound or the game's
--help does not name, a file the game writes named in another case, and a file of the source tree
that is not there (a path into the tree, or a source file named alone), a guide grown past its
lines; commands outside a Commands section are left alone."""
import json
import os
import stat
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_docs  # noqa: E402

HELP = """#!/bin/sh
echo "usage: game [--headless] [--frames N] [--save-frames=DIR]"
"""
SCRIPT = """#!/bin/sh
while getopts j: opt; do :; done
echo "usage: run [-j jobs] [--quick]"
"""


class DocCheckTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        self.source = os.path.join(self.tmp.name, "source")
        self.build = os.path.join(self.tmp.name, "build")
        self.write(self.source, "CMakePresets.json", json.dumps({
            "configurePresets": [{"name": "default"}], "buildPresets": [{"name": "default"}],
            "testPresets": [{"name": "default"}]}), executable=False)
        self.write(self.build, "src/game/game", HELP)
        self.write(self.source, "scripts/run", SCRIPT)

    def write(self, root, relative, text, executable=True):
        path = os.path.join(root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        if executable:
            os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)

    def faults(self, readme, benchmarks=True):
        self.write(self.source, "README.md", readme, executable=False)
        return check_docs.check_tree(self.source, self.build, benchmarks)

    def test_commands_that_run_as_written_pass(self):
        readme = ("# Game\n\n## Commands\n\n```sh\nscripts/run -j 2 --quick && build/default/src/game/game "
                  "--headless --frames 3 --save-frames=out -- --engine-option\n"
                  "LP_NUM_THREADS=0 build/asan/src/game/game \\\n    --headless\n"
                  "cmake --preset default\nctest --preset default -R name\n```\n\n"
                  "    build/default/src/game/game --frames 1\n")
        self.assertEqual(self.faults(readme), [])

    def test_what_a_reader_could_not_run_fails(self):
        cases = [
            ("an option the help does not list", "build/default/src/game/game --window",
             "README.md:4: build/default/src/game/game lists no option --window in its --help"),
            ("a program that is not built", "build/default/tools/missing --help",
             "README.md:4: build/default/tools/missing is not built"),
            ("a script option", "scripts/run -x", "README.md:4: scripts/run takes no option -x"),
            ("a script that is not there", "scripts/gone", "README.md:4: scripts/gone is no program"),
            ("a preset", "cmake --preset fast", "README.md:4: cmake has no configure preset \"fast\""),
            ("a test preset", "ctest --preset tsan", "README.md:4: ctest has no test preset \"tsan\""),
            ("the second command of a line", "scripts/run && build/default/src/game/game --fullscreen",
             "README.md:4: build/default/src/game/game lists no option --fullscreen"),
            ("a program nowhere", "no-such-program-here --x",
             "README.md:4: no-such-program-here is neither built nor installed"),
        ]
        for label, command, fault in cases:
            with self.subTest(label):
                faults = self.faults(f"# Game\n## Commands\n```\n{command}\n```\n")
                self.assertEqual(len(faults), 1, faults)
                self.assertTrue(faults[0].startswith(fault), faults[0])

    def test_blocks_outside_a_commands_section_and_absent_benchmarks_are_left_alone(self):
        readme = ("# Game\n## Keys\n```\nbuild/default/src/game/game --window\n```\n\n"
                  "    build/default/src/game/game --window\n\n"
                  "## Commands\n```\nbuild/default/bench/game/game_bench --benchmark_filter=x\n```\n")
        self.assertEqual(self.faults(readme, benchmarks=False), [])
        self.assertEqual(len(self.faults(readme, benchmarks=True)), 1)

    def test_files_the_documents_name_are_in_the_source_tree(self):
        self.write(self.source, "src/game/player/tPlayer.cpp", "", executable=False)
        self.write(self.source, "src/game/player/tPlayer.hpp", "", executable=False)
        self.write(self.source, "src/game/CMakeLists.txt", "add_executable(gavrolt main.cpp)\n",
                   executable=False)
        self.write(self.source, "data/shaders/deferredlight.ps", "", executable=False)
        there = ("# Game\nThe player (`src/game/player/tPlayer.cpp`, `src/game/player/tPlayer`, "
                 "`tPlayer.hpp`) in `src/game/player/`; the program `src/game/gavrolt`; "
                 "`data/shaders/deferred*`; `<unistd.h>`; `build/default/src/game/gone`.\n")
        self.assertEqual(self.faults(there), [])
        cases = [
            ("a file moved away", "`src/game/player/tPlayerOnline.cpp`",
             "README.md:2: src/game/player/tPlayerOnline.cpp is not in the source tree"),
            ("a folder that is not there", "in src/game/sonvel/, the",
             "README.md:2: src/game/sonvel is not in the source tree"),
            ("a stem of no file", "`data/shaders/deferred`",
             "README.md:2: data/shaders/deferred is not in the source tree"),
            ("a source file named alone", "the host (`tGameAppLevelHost.cpp`)",
             "README.md:2: no file of the source tree is named tGameAppLevelHost.cpp"),
        ]
        for label, text, fault in cases:
            with self.subTest(label):
                self.assertEqual(self.faults(f"# Game\n{text}\n"), [fault])

    def test_a_long_readme_fails(self):
        faults = self.faults("# Game\n" + "line\n" * check_docs.MAX_README_LINES)
        self.assertEqual(len(faults), 1, faults)
        self.assertTrue(faults[0].startswith("README.md: 201 lines"), faults[0])

    def test_a_long_guide_fails(self):
        self.write(self.source, "docs/ci-time.md", "# Costs\n" + "line\n" * 149, executable=False)
        self.assertEqual(self.faults("# Game\n"), ["docs/ci-time.md: 150 lines, at most 149"])
        self.write(self.source, "docs/ci-time.md", "# Costs\n" + "line\n" * 148, executable=False)
        self.write(self.source, "docs/ARCHITECTURE.md", "# Layers\n" + "line\n" * 600, executable=False)
        self.assertEqual(self.faults("# Game\n"), [])


BINDINGS = """<?xml version="1.0" encoding="ISO-8859-1" ?>
<EkrKeyBindings><Gamepad count="1"><i><Name>SELECT</Name><Key>A</Key></i></Gamepad>
<Keyboard count="4"><i><Name>MOVE</Name><Key>W</Key></i><i><Name>SELECT</Name><Key>SPACE</Key></i>
<i><Name>MENU_UP</Name><Key>UP</Key></i><i><Name>BACK</Name><Key>S</Key></i></Keyboard>
<Mouse count="1"><i><Name>SELECT</Name><Key>L</Key></i></Mouse></EkrKeyBindings>
"""
# The game: its --help, and otherwise a run that writes its settings to the user folder.
GAME_HELP = """#!/bin/sh
if [ "$1" = "--help" ]; then
    echo "Usage: gavrolt [options]"
    echo "  --headless   draw without a window"
    echo "  --level NAME the level"
    echo "Keys: W or Space select, the left button clicks."
    exit 0
fi
mkdir -p "$XDG_DATA_HOME/game" && echo "<settings/>" > "$XDG_DATA_HOME/game/gfxsettings.xml"
"""


class GameTextsTest(unittest.TestCase):
    """The README's keys against the bindings and the game's --help, the game's --help against
    docs/PLAYING.md, the files the game writes against the names the documents give them."""

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        self.source = os.path.join(self.tmp.name, "source")
        self.build = os.path.join(self.tmp.name, "build")
        DocCheckTest.write(self, self.source, "CMakePresets.json", "{}", executable=False)
        DocCheckTest.write(self, self.source, "data/keybindings.xml", BINDINGS, executable=False)
        DocCheckTest.write(self, self.build, "src/game/gavrolt", GAME_HELP)

    def faults(self, table_row, playing):
        readme = ("# Game\n\n| Key or button | What it does |\n|---|---|\n"
                  f"| {table_row} | something |\n| closing the window, Ctrl-C | ends |\n\nAfter.\n")
        DocCheckTest.write(self, self.source, "README.md", readme, executable=False)
        DocCheckTest.write(self, self.source, "docs/PLAYING.md", playing, executable=False)
        return check_docs.check_tree(self.source, self.build, True)

    def test_keys_and_options_the_files_agree_on_pass(self):
        self.assertEqual(self.faults("W or Space; a click on \"Play\"; the left mouse button (gamepad: Back held)",
                                     "`--headless` and `--level NAME`; `gfxsettings.xml`."), [])

    def test_an_unbound_key_or_an_undocumented_option_fails(self):
        cases = [
            ("a letter", "W, Q", "`--headless --level`", "README.md: the key table's Q is bound"),
            ("a named key", "Esc", "`--headless --level`", "README.md: the key table's ESCAPE is bound"),
            ("the arrows, one of them unbound", "the arrows", "`--headless --level`",
             "README.md: the key table's DOWN is bound"),
            ("a mouse button", "aim; the right button held", "`--headless --level`",
             "README.md: the key table's mouse button R is bound"),
            ("an option", "W", "`--headless` only", "docs/PLAYING.md: no word on the option --level"),
            ("a key the help does not name", "W, S", "`--headless --level`",
             "gavrolt --help: no word on the key table's S"),
            ("a file name in another case than the game's", "W", "`--headless --level`, `gfxSettings.xml`",
             "docs/PLAYING.md:1: gfxSettings.xml is written as gfxsettings.xml"),
        ]
        for label, row, playing, fault in cases:
            with self.subTest(label):
                faults = self.faults(row, playing)
                self.assertTrue(faults and faults[0].startswith(fault), faults)


if __name__ == "__main__":
    unittest.main()
