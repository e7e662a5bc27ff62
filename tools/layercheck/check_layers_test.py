#!/usr/bin/env python3
"""The folder-layer check finds a wrong-way include in every form the compiler accepts."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402
from source_tree import SourceTreeTest  # noqa: E402

LAYERS = """\
# the bottom layer first
.: base game
game: low mid/inner mid .
"""


class LayerCheckTest(SourceTreeTest):
    def setUp(self):
        super().setUp()
        self.layers = os.path.join(self.tmp.name, "layers.txt")
        with open(self.layers, "w", encoding="utf-8") as f:
            f.write(LAYERS)
        for header in ("base/tBase.hpp", "game/low/tLow.hpp", "game/mid/tMid.hpp", "game/mid/inner/tInner.hpp",
                       "game/tTop.hpp"):
            self.write(header, "#pragma once\n")

    def faults(self):
        return check_layers.check(self.src, self.layers)

    def test_an_upward_include_fails_in_every_form(self):
        cases = [
            ("full quoted path", "game/low/tQuoted.cpp", '#include "game/mid/tMid.hpp"'),
            ("angled path", "game/low/tAngled.cpp", "#include <game/mid/tMid.hpp>"),
            ("path beside the file", "game/low/tBeside.cpp", '#include "../mid/tMid.hpp"'),
            ("path climbing out of the library", "base/tClimb.cpp", '#include "../game/low/tLow.hpp"'),
            ("spaced directive", "game/low/tSpaced.hpp", '  #  include   <game/tTop.hpp>'),
            ("dotted full path", "game/low/tDotted.cpp", '#include "game/low/../mid/tMid.hpp"'),
            ("folder inside a folder", "game/mid/inner/tUp.cpp", '#include "../tMid.hpp"'),
        ]
        for label, relative, line in cases:
            with self.subTest(label):
                self.write(relative, line + "\n")
                faults = self.faults()
                self.assertEqual(len(faults), 1, faults)
                self.assertTrue(faults[0].startswith(relative + ":1: "), faults[0])
                self.assertIn("a layer above it", faults[0])
                os.remove(os.path.join(self.src, relative))

    def test_downward_and_outside_includes_pass(self):
        self.write("game/tTop.cpp", '#include "tTop.hpp"\n#include "mid/tMid.hpp"\n#include <game/low/tLow.hpp>\n'
                                    '#include "../base/tBase.hpp"\n#include <vector>\n#include "../../outside.hpp"\n')
        self.write("game/mid/tMid.cpp", '#include "inner/tInner.hpp"\n#include "../low/tLow.hpp"\n')
        self.write("game/low/tLow_test.cpp", '#include "game/tTop.hpp"\n')
        self.assertEqual(self.faults(), [])

    def test_an_unlisted_folder_is_named(self):
        self.write("game/new/tNew.cpp", "\n")
        self.write("game/low/tLow.cpp", '#include "../extra/tExtra.hpp"\n')
        self.write("game/extra/tExtra.hpp", "#pragma once\n")
        faults = self.faults()
        self.assertIn("game/new/tNew.cpp: folder 'new' is not listed in the layers of game", faults)
        self.assertIn("game/low/tLow.cpp:1: includes 'game/extra/tExtra.hpp' of unlisted folder 'extra'", faults)


if __name__ == "__main__":
    unittest.main()
