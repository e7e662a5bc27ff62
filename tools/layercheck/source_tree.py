"""The fixture the checks' tests share: a temporary source tree that a test writes files into."""
import os
import tempfile
import unittest


class SourceTreeTest(unittest.TestCase):
    """self.src is an empty src/ folder inside a temporary folder (self.tmp.name), removed after the test."""

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        self.src = os.path.join(self.tmp.name, "src")

    def write(self, relative, text):
        """Writes a file below src/, making its folders."""
        path = os.path.join(self.src, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
