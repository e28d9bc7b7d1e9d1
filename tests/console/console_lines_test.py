#!/usr/bin/env python3
"""The texts of the station's console lines, read from its sources: perror ends a line with ": "
and the system's reason, so its text holds no line feed (the reason would stand on a line of
its own) and names what failed (no bare "error:"); nor does a printed format carry on a line
after its line feed (": %s" on the next line)."""
import re
import sys
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
SOURCE_SUFFIXES = (".cpp", ".c", ".h")
# Test code, benchmarks and build folders print for the developer only.
SKIPPED_TOP_FOLDERS = ("tests", "bench", ".git")
LITERAL = r'"((?:[^"\\]|\\.)*)"'
# The literals written one after another that the compiler joins into one.
JOINED_LITERALS = re.compile(r'(?:\s*"(?:[^"\\]|\\.)*")+')
PERROR_TEXT = re.compile(r"\bperror\(\s*" + LITERAL + r"\s*\)")
# A function that hands a text parameter of its own to perror: the texts its callers give.
PERROR_PARAMETER = re.compile(r"\bperror\(\s*(\w+)\s*\)")
FORMAT = re.compile(r"\b(?:printf|fprintf\s*\(\s*\w+\s*,|PF_Trace|PF_Say)\s*\(?\s*" + LITERAL)


def perror_texts(text):
    """(line, text) of each text the file hands to perror, directly or through a function of its
    own whose parameter goes to perror."""
    found = [(text.count("\n", 0, m.start()) + 1, m.group(1)) for m in PERROR_TEXT.finditer(text)]
    for m in PERROR_PARAMETER.finditer(text):
        parameter = m.group(1)
        definitions = list(re.finditer(r"(\w+)\(((?:[^()]|\([^()]*\))*\bconst char\*\s*" + parameter + r"\b(?:[^()]|\([^()]*\))*)\)\s*\{",
                                       text[:m.start()]))
        if not definitions:
            continue
        function, parameters = definitions[-1].group(1), definitions[-1].group(2)
        position = [p.strip().split()[-1].lstrip("*") for p in parameters.split(",")].index(parameter)
        for call in re.finditer(r"\b" + function + r"\(", text):
            arguments = re.match(r"((?:[^()]|\([^()]*\))*)\)", text[call.end():])
            parts = re.findall(r'"(?:[^"\\]|\\.)*"|[^,]+', arguments.group(1)) if arguments else []
            if len(parts) > position and (literal := re.fullmatch(r"\s*" + LITERAL + r"\s*", parts[position])):
                found.append((text.count("\n", 0, call.start()) + 1, literal.group(1)))
    return found


def problems_of(name, text):
    """What is wrong with the console lines of one file, a line each."""
    found = []
    for line, said in perror_texts(text):
        if "\\n" in said:
            found.append(f"{name}:{line}: perror text \"{said}\" holds a line feed: the reason lands on a line of its own")
        elif said.rstrip(" :").strip().lower() in ("", "error", "failed"):
            found.append(f"{name}:{line}: perror text \"{said}\" names nothing")
        elif said.endswith(":"):
            found.append(f"{name}:{line}: perror text \"{said}\" ends in a colon: perror adds its own")
    for m in FORMAT.finditer(text):
        line = text.count("\n", 0, m.start()) + 1
        if "\\n:" in m.group(1):
            found.append(f"{name}:{line}: format \"{m.group(1)}\" carries its line on after a line feed")
        whole = re.findall(LITERAL, JOINED_LITERALS.match(text, m.start(1) - 1).group(0))
        if not "".join(whole).endswith("\\n"):
            found.append(f"{name}:{line}: format \"{m.group(1)}\" leaves its line open")
    return found


def tree_problems(root):
    found = []
    for path in sorted(root.rglob("*")):
        rel = path.relative_to(root)
        if path.suffix in SOURCE_SUFFIXES and rel.parts[0] not in SKIPPED_TOP_FOLDERS and "build" not in rel.parts[0]:
            found += problems_of(rel.as_posix(), path.read_text(encoding="utf-8", errors="replace"))
    return found


class Cases(unittest.TestCase):
    def test_a_whole_line_that_names_what_failed_passes(self):
        text = 'void F() {\n  perror("/dev/mixer");\n  std::fprintf(stderr, "%s: %s\\n", a, b);\n}\n'
        self.assertEqual(problems_of("f.cpp", text), [])

    def test_texts_that_split_their_line_or_name_nothing_are_named(self):
        cases = [
            ('  perror("error:\\n");\n', 'perror text "error:\\n" holds a line feed'),
            ('  perror("create thread error!\\n");\n', 'perror text "create thread error!\\n" holds a line feed'),
            ('  perror("error");\n', 'perror text "error" names nothing'),
            ('  perror("file read error:");\n', 'perror text "file read error:" ends in a colon'),
            ('  std::fprintf(stderr, "Create X error!\\n: %s\\n", r);\n', "carries its line on after a line feed"),
            ('  std::printf("fputs error to pipe");\n', 'format "fputs error to pipe" leaves its line open'),
            ('  PF_Trace("begin ");\n', 'format "begin " leaves its line open'),
        ]
        for body, want in cases:
            with self.subTest(body):
                found = problems_of("f.cpp", "void F() {\n" + body + "}\n")
                self.assertEqual(len(found), 1, found)
                self.assertIn(want, found[0])

    def test_a_format_written_as_joined_literals_ends_its_line_with_the_last(self):
        text = 'void F() {\n  std::printf(\n      "one line "\n      "ended here\\n");\n}\n'
        self.assertEqual(problems_of("f.cpp", text), [])

    def test_a_text_given_to_a_function_that_hands_it_to_perror_is_read_too(self):
        text = ('int StartTask(int index, void (*body)(int&), const char* failure) {\n  perror(failure);\n  return 1;\n}\n'
                'int A() { return StartTask(1, Body, "Create pthread error!\\n"); }\n'
                'int B() { return StartTask(2, Body, "the mixer task"); }\n')
        self.assertEqual(problems_of("f.cpp", text),
                         ['f.cpp:5: perror text "Create pthread error!\\n" holds a line feed: the reason lands on a '
                          "line of its own"])


class Tree(unittest.TestCase):
    def test_the_stations_console_lines_are_whole_and_name_what_failed(self):
        self.assertEqual(tree_problems(ROOT), [])


if __name__ == "__main__":
    sys.exit(unittest.main())
