#!/usr/bin/env python3
"""Checks that the commands the documents show still run as written.

Every code block under a heading that names "Commands" in README.md and docs/*.md is read line by
line; each command on it (split at &&, ||, ; and |) must name a program that exists: a program of
the build ("build/<preset>/..." is looked for in the build folder the check runs for), a script of
the source tree, or a program on PATH. Each option a command names must be one its program lists:
a built program's --help (a benchmark program is skipped in a build without benchmarks), a
script's own text, cmake's and ctest's --help (the presets and targets named must exist). And
README.md stays short: under MAX_README_LINES lines, and the guides under theirs (MAX_LINES). The
game's own texts agree with it: every option `gavrolt --help` lists is in docs/PLAYING.md, every
key of the README's key table is bound in the sample tree's default bindings
(data/keybindings.xml) and named in `gavrolt --help`, and each file the game writes to its user
folder (a short headless run in a fresh one shows them) is named in the documents as the game
names it on the disk. And every file the documents name is there: each path into the source
tree (`src/...`, `tests/...`, `bench/...`, `tools/...`, `scripts/...`, `data/...`, `cmake/...`)
names a file or folder of the tree (a program the build makes there, a name without its
extension or a name ending in "*" will do), and each source file
named alone (`tPlayer.cpp`) is one of the tree's.
"""
import argparse
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

MAX_README_LINES = 200
# The guides a reader reads in minutes, each kept under its number of lines: the history of how
# something came to be goes in the commits, not in them.
MAX_LINES = {"README.md": MAX_README_LINES, os.path.join("docs", "STATUS.md"): 500,
             os.path.join("docs", "PERFORMANCE.md"): 500, os.path.join("docs", "PLAYING.md"): 500,
             os.path.join("docs", "ci-time.md"): 150}
# Programs that run the rest of their line as a command of its own, with the options they take
# a value for.
WRAPPERS = {"xvfb-run": {"-s", "--server-args", "-n", "--server-num", "-f", "--auth-file"},
            "env": set(), "sudo": set(), "time": set()}
SHELL_WORDS = {"cd", "export", "set", "mkdir", "rm", "ls", "echo", "cat"}
# The game program, from the build folder.
GAME_PROGRAM = os.path.join("src", "game", "gavrolt")
# Key names of the README's key table as the bindings file spells them ("the arrows" are four).
KEY_WORDS = {"Space": ["SPACE"], "Tab": ["TAB"], "Backspace": ["BACKSPACE"], "Home": ["HOME"],
             "Esc": ["ESCAPE"], "Return": ["RETURN"], "left Shift": ["LSHIFT"], "left Ctrl": ["LCTRL"],
             "the arrows": ["UP", "DOWN", "LEFT", "RIGHT"]}
# Mouse buttons of the key table, as the bindings file's mouse section spells them.
MOUSE_WORDS = {"left mouse button": "L", "its left button": "L", "right mouse button": "R",
               "the right button": "R"}
# How a --help names a mouse button of the key table.
MOUSE_HELP = {"L": r"\bleft (mouse )?button", "R": r"\bright (mouse )?button"}
# The short run that shows which files the game writes to a fresh user folder.
WRITING_RUN = ["--headless", "--fast", "--frames", "30"]
# A path into the source tree as the documents give one, and a source file named alone.
TREE_PATH = re.compile(r"(?<![\w./<>$-])((?:src|tests|bench|tools|scripts|data|cmake)/"
                       r"[A-Za-z0-9_./-]*[A-Za-z0-9_])(\*?)")
SOURCE_FILE = re.compile(r"(?<![\w./<*-])([A-Za-z_]\w*\.(?:cpp|hpp|py|cmake))(?![\w/])")
# A file name as the documents give one: a name with an extension of letters.
FILE_NAME = re.compile(r"(?<![\w./-])([A-Za-z][\w-]*\.[A-Za-z]{2,5})(?![\w/-])")


def documents(source):
    found = [os.path.join(source, "README.md")]
    docs = os.path.join(source, "docs")
    if os.path.isdir(docs):
        found += sorted(os.path.join(docs, name) for name in os.listdir(docs) if name.endswith(".md"))
    return [path for path in found if os.path.isfile(path)]


def command_blocks(text):
    """The code blocks (fenced, or indented by four spaces after a blank line) under a heading
    that names Commands, as lists of (line number, line)."""
    blocks = []
    under_commands = False
    fenced = None  # the block being read, or False inside one that is not checked
    indented = None
    previous_blank = True
    for number, line in enumerate(text.splitlines(), 1):
        if fenced is not None:
            if line.strip().startswith("```"):
                if fenced is not False:
                    blocks.append(fenced)
                fenced = None
            elif fenced is not False:
                fenced.append((number, line))
            continue
        if indented is not None:
            if line.startswith("    ") or not line.strip():
                if line.strip():
                    indented.append((number, line[4:]))
                previous_blank = not line.strip()
                continue
            blocks.append(indented)
            indented = None
        heading = re.match(r"#{1,6}\s+(.*)", line)
        if heading:
            under_commands = re.search(r"\bCommands\b", heading.group(1)) is not None
        elif line.strip().startswith("```"):
            fenced = [] if under_commands else False
        elif under_commands and previous_blank and line.startswith("    ") and line.strip():
            indented = [(number, line[4:])]
        previous_blank = not line.strip()
    if indented:
        blocks.append(indented)
    return blocks


def commands(block):
    """The commands of a block: (line number, words), with continued lines joined and comments
    and prompts dropped."""
    joined = []
    pending = ""
    start = 0
    for number, line in block:
        text = line.strip()
        if not pending:
            start = number
        if text.startswith("$ "):
            text = text[2:]
        if text.endswith("\\"):
            pending += text[:-1] + " "
            continue
        joined.append((start, pending + text))
        pending = ""
    if pending:
        joined.append((start, pending))
    result = []
    for number, text in joined:
        if not text or text.startswith("#"):
            continue
        lexer = shlex.shlex(text, posix=True, punctuation_chars=";&|")
        lexer.whitespace_split = True
        lexer.commenters = "#"
        words = []
        for word in lexer:
            if word in ("&&", "||", ";", "|", "&"):
                if words:
                    result.append((number, words))
                words = []
            else:
                words.append(word)
        if words:
            result.append((number, words))
    return result


class Checker:
    def __init__(self, source, build, benchmarks):
        self.source = source
        self.build = build
        self.benchmarks = benchmarks
        self.help_texts = {}
        self.targets = None
        with open(os.path.join(source, "CMakePresets.json"), encoding="utf-8") as presets:
            data = json.load(presets)
        self.presets = {kind: {p["name"] for p in data.get(kind, [])}
                        for kind in ("configurePresets", "buildPresets", "testPresets")}

    def help_text(self, argv):
        key = tuple(argv)
        if key not in self.help_texts:
            try:
                run = subprocess.run(argv, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                     timeout=60, errors="replace")
                self.help_texts[key] = run.stdout + run.stderr
            except (OSError, subprocess.TimeoutExpired) as error:
                self.help_texts[key] = None
                print(f"warning: {' '.join(argv)}: {error}", file=sys.stderr)
        return self.help_texts[key]

    def build_targets(self):
        if self.targets is None:
            self.targets = set()
            ninja = shutil.which("ninja")
            if ninja and os.path.isfile(os.path.join(self.build, "build.ninja")):
                run = subprocess.run([ninja, "-C", self.build, "-t", "targets", "all"], capture_output=True,
                                     text=True, timeout=60)
                self.targets = {line.split(":", 1)[0] for line in run.stdout.splitlines() if ":" in line}
        return self.targets

    @staticmethod
    def options(words):
        """The options a command names, before a "--" that hands the rest on."""
        named = []
        for word in words:
            if word == "--":
                break
            if re.match(r"--?[A-Za-z]", word):
                named.append(word.split("=", 1)[0])
        return named

    @staticmethod
    def lists(text, option):
        return re.search(r"(?<![\w-])" + re.escape(option) + r"(?![\w-])", text) is not None

    def check(self, words):
        """The faults of one command, as texts."""
        while words and re.match(r"[A-Za-z_][A-Za-z0-9_]*=", words[0]):
            words = words[1:]
        if not words:
            return []
        program = words[0]
        if program in WRAPPERS:
            rest = words[1:]
            while rest and rest[0].startswith("-"):
                takes_value = rest[0] in WRAPPERS[program]
                rest = rest[2:] if takes_value else rest[1:]
            if program == "xvfb-run" and not shutil.which(program):
                return [f"{program} is not installed"]
            return self.check(rest)
        if program in SHELL_WORDS:
            return []
        if program.startswith("build/"):
            return self.check_built(program, words)
        if "/" in program:
            return self.check_script(program, words)
        if program in ("cmake", "ctest"):
            return self.check_cmake(program, words)
        if not shutil.which(program):
            return [f"{program} is neither built nor installed"]
        return []

    def check_built(self, program, words):
        parts = program.split("/", 2)
        if len(parts) < 3:
            return [f"{program} names no program of a build"]
        relative = parts[2]
        path = os.path.join(self.build, relative)
        if not os.path.isfile(path) or not os.access(path, os.X_OK):
            if relative.startswith("bench/") and not self.benchmarks:
                return []
            return [f"{program} is not built ({path} is missing)"]
        text = self.help_text([path, "--help"])
        if text is None:
            return [f"{program} --help does not run"]
        return [f"{program} lists no option {option} in its --help"
                for option in self.options(words[1:]) if not self.lists(text, option)]

    def check_script(self, program, words):
        path = os.path.join(self.source, program)
        if not os.path.isfile(path) or not os.access(path, os.X_OK):
            return [f"{program} is no program of the source tree"]
        with open(path, encoding="utf-8", errors="replace") as script:
            text = script.read()
        faults = []
        for option in self.options(words[1:]):
            letter = re.escape(option.lstrip("-"))
            # A script's options are its usage line's, or the letters of its getopts.
            if not self.lists(text, option) and not re.search(r"getopts\s+\S*" + letter, text):
                faults.append(f"{program} takes no option {option}")
        return faults

    def check_cmake(self, program, words):
        if not shutil.which(program):
            return [f"{program} is not installed"]
        faults = []
        building = program == "cmake" and "--build" in words
        kind = "buildPresets" if building else ("testPresets" if program == "ctest" else "configurePresets")
        for index, word in enumerate(words):
            value = words[index + 1] if index + 1 < len(words) else ""
            if word.startswith("--preset="):
                word, value = "--preset", word.split("=", 1)[1]
            if word == "--preset" and value not in self.presets[kind]:
                faults.append(f"{program} has no {kind[:-7]} preset \"{value}\"")
            if word in ("--target", "-t") and building:
                for target in value.split(","):
                    if self.build_targets() and target not in self.build_targets():
                        faults.append(f"the build has no target {target}")
        help_argv = [program, "--build"] if building else [program, "--help"]
        text = self.help_text(help_argv) or ""
        faults += [f"{' '.join(help_argv)} lists no option {option}"
                   for option in self.options(words[1:]) if not self.lists(text, option)]
        return faults


def help_options(help_text):
    """The options a program's --help lists: each line that starts, indented, with one."""
    return [match.group(1) for match in re.finditer(r"^\s+(--[A-Za-z][\w-]*)", help_text, re.MULTILINE)]


def undocumented_options(help_text, playing_text):
    return [f"docs/PLAYING.md: no word on the option {option} that gavrolt --help lists"
            for option in help_options(help_text) if not Checker.lists(playing_text, option)]


def key_table_entries(readme_text):
    """The keys and mouse buttons the README's key table names, as (the table's word, "key" or
    "mouse", the names the bindings file gives them)."""
    entries = []
    in_table = False
    for line in readme_text.splitlines():
        if line.startswith("| Key or button"):
            in_table = True
            continue
        if in_table and not line.startswith("|"):
            break
        if not in_table or line.startswith("|---"):
            continue
        cell = line.split("|")[1]
        # What a gamepad does, the signal that ends the game and the quoted screen buttons are no
        # keys of the file.
        cell = re.sub(r"\(gamepad:[^)]*\)", "", cell)
        cell = re.sub(r"Ctrl-C|\"[^\"]*\"", "", cell)
        for word, names in KEY_WORDS.items():
            if word in cell:
                entries.append((word, "key", names))
                cell = cell.replace(word, "")
        for word, name in MOUSE_WORDS.items():
            if word in cell:
                entries.append((word, "mouse", [name]))
        entries += [(letter, "key", [letter]) for letter in re.findall(r"(?<![\w-])([A-Z])(?![\w-])", cell)]
    return entries


def key_table_keys(readme_text):
    """The keys and mouse buttons the README's key table names: (keyboard keys, mouse buttons)."""
    entries = key_table_entries(readme_text)
    keys = [name for _, kind, names in entries if kind == "key" for name in names]
    buttons = [name for _, kind, names in entries if kind == "mouse" for name in names]
    return keys, buttons


def keys_missing_from_help(readme_text, help_text):
    """A fault for each key or button of the README's key table that the game's --help does not
    name (a mouse button as its left or right button)."""
    faults = []
    for word, kind, names in key_table_entries(readme_text):
        found = (re.search(MOUSE_HELP[names[0]], help_text) is not None if kind == "mouse"
                 else Checker.lists(help_text, word))
        fault = f"gavrolt --help: no word on the key table's {word}"
        if not found and fault not in faults:
            faults.append(fault)
    return faults


def written_files(program):
    """The names of the files the game writes to a fresh user folder in a short headless run."""
    with tempfile.TemporaryDirectory() as home:
        environment = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"))
        try:
            subprocess.run([os.path.abspath(program)] + WRITING_RUN, stdin=subprocess.DEVNULL, capture_output=True,
                           timeout=90, env=environment, cwd=home)
        except (OSError, subprocess.TimeoutExpired) as error:
            print(f"warning: {program} {' '.join(WRITING_RUN)}: {error}", file=sys.stderr)
        return {name for _, _, names in os.walk(home) for name in names}


def misnamed_files(name, text, written):
    """A fault for each file name of a document that names a file the game writes otherwise (in
    another case)."""
    spelled = {file.lower(): file for file in written}
    faults = []
    for number, line in enumerate(text.splitlines(), 1):
        for match in FILE_NAME.finditer(line):
            given = match.group(1)
            actual = spelled.get(given.lower())
            if actual is not None and actual != given:
                faults.append(f"{name}:{number}: {given} is written as {actual}")
    return faults


def unbound_keys(readme_text, bindings_xml):
    root = ElementTree.fromstring(bindings_xml)
    bound = {section: {item.findtext("Key") for item in root.findall(f"{section}/i")}
             for section in ("Keyboard", "Mouse")}
    keys, buttons = key_table_keys(readme_text)
    faults = [f"README.md: the key table's {key} is bound to nothing in data/keybindings.xml"
              for key in dict.fromkeys(keys) if key not in bound["Keyboard"]]
    faults += [f"README.md: the key table's mouse button {button} is bound to nothing in data/keybindings.xml"
               for button in dict.fromkeys(buttons) if button not in bound["Mouse"]]
    return faults


def tree_files(source):
    """The names of the source tree's files, build folders and version control left out."""
    names = set()
    for root, folders, files in os.walk(source):
        folders[:] = [folder for folder in folders if folder not in ("build", ".git")]
        names.update(files)
    return names


def tree_path_exists(source, path, glob):
    full = os.path.join(source, path)
    if os.path.exists(full):
        return True
    folder, base = os.path.split(full)
    if not os.path.isdir(folder):
        return False
    entries = os.listdir(folder)
    # A name without its extension (a class's files), a glob's stem, or a program the folder's
    # CMakeLists.txt builds (the same path below a build folder).
    if any(entry.startswith(base + ".") or (glob and entry.startswith(base)) for entry in entries):
        return True
    lists = os.path.join(folder, "CMakeLists.txt")
    if os.path.isfile(lists):
        with open(lists, encoding="utf-8", errors="replace") as text:
            return re.search(r"(?<![\w-])" + re.escape(base) + r"(?![\w-])", text.read()) is not None
    return False


def missing_files(name, text, source, names):
    """A fault for each path into the source tree and each source file named alone that the tree
    does not hold, outside the command blocks (whose programs the command check looks for)."""
    faults = []
    commanded = {number for block in command_blocks(text) for number, _ in block}
    for number, line in enumerate(text.splitlines(), 1):
        if number in commanded:
            continue
        for match in TREE_PATH.finditer(line):
            if not tree_path_exists(source, match.group(1), match.group(2) == "*"):
                faults.append(f"{name}:{number}: {match.group(1)} is not in the source tree")
        for match in SOURCE_FILE.finditer(line):
            if match.group(1) not in names:
                faults.append(f"{name}:{number}: no file of the source tree is named {match.group(1)}")
    return faults


def check_game_texts(source, build, checker):
    faults = []
    readme_path = os.path.join(source, "README.md")
    bindings_path = os.path.join(source, "data", "keybindings.xml")
    if os.path.isfile(readme_path) and os.path.isfile(bindings_path):
        with open(readme_path, encoding="utf-8") as readme, open(bindings_path, "rb") as bindings:
            faults += unbound_keys(readme.read(), bindings.read())
    program = os.path.join(build, GAME_PROGRAM)
    if not os.path.isfile(program):
        return faults
    text = checker.help_text([program, "--help"])
    if text is None:
        return faults + ["gavrolt --help does not run"]
    playing_path = os.path.join(source, "docs", "PLAYING.md")
    if os.path.isfile(playing_path):
        with open(playing_path, encoding="utf-8") as playing:
            faults += undocumented_options(text, playing.read())
    if os.path.isfile(readme_path):
        with open(readme_path, encoding="utf-8") as readme:
            faults += keys_missing_from_help(readme.read(), text)
    written = written_files(program)
    for path in documents(source):
        with open(path, encoding="utf-8") as document:
            faults += misnamed_files(os.path.relpath(path, source), document.read(), written)
    return faults


def check_tree(source, build, benchmarks):
    faults = []
    checker = Checker(source, build, benchmarks)
    names = tree_files(source)
    for path in documents(source):
        with open(path, encoding="utf-8") as document:
            text = document.read()
        name = os.path.relpath(path, source)
        if name in MAX_LINES and len(text.splitlines()) >= MAX_LINES[name]:
            faults.append(f"{name}: {len(text.splitlines())} lines, at most {MAX_LINES[name] - 1}")
        faults += missing_files(name, text, source, names)
        for block in command_blocks(text):
            for number, words in commands(block):
                faults += [f"{name}:{number}: {fault}" for fault in checker.check(words)]
    return faults + check_game_texts(source, build, checker)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--benchmarks", default="ON")
    arguments = parser.parse_args()
    benchmarks = arguments.benchmarks.upper() in ("1", "ON", "TRUE", "YES")
    faults = check_tree(arguments.source, arguments.build, benchmarks)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
