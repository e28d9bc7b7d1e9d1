#!/usr/bin/env python3
"""The layer check of scripts/layers, on small trees of its own: an include that runs upward is
named, and the includes a library may make are not; a build folder missing an archive is not
judged."""
import importlib.machinery
import importlib.util
import sys
import tempfile
import unittest
from pathlib import Path

SCRIPT = Path(__file__).resolve().parents[2] / "scripts" / "layers"
loader = importlib.machinery.SourceFileLoader("layers", str(SCRIPT))
spec = importlib.util.spec_from_loader("layers", loader)
layers = importlib.util.module_from_spec(spec)
loader.exec_module(layers)

# CMake's --graphviz output for: program -> high -> low, low -> Threads::Threads.
DOT = """digraph "Tree" {
    "node0" [ label = "program", shape = egg ];
    "node1" [ label = "high", shape = octagon ];
    "node2" [ label = "low", shape = octagon ];
    "node3" [ label = "Threads::Threads", shape = pentagon ];
    "node0" -> "node1"  // program -> high
    "node1" -> "node2"  // high -> low
    "node2" -> "node3"  // low -> Threads::Threads
}
"""


class Tree:
    """A source tree with low/ and high/ libraries and a program, and its compile commands."""

    def __init__(self, test, files):
        folder = tempfile.TemporaryDirectory()
        test.addCleanup(folder.cleanup)
        self.root = Path(folder.name).resolve()
        for rel, text in files.items():
            (self.root / rel).parent.mkdir(parents=True, exist_ok=True)
            (self.root / rel).write_text(text)
        commands = []
        for rel in files:
            if rel.endswith(".cpp"):
                target = "program" if rel.startswith("app/") else rel.split("/")[0]
                command = (f"g++ -I{self.root}/low -I{self.root}/high -o {target}/CMakeFiles/{target}.dir/"
                           f"{Path(rel).name}.o -c {self.root / rel}")
                commands.append({"file": str(self.root / rel), "command": command})
        self.graph, self.programs = layers.parse_graph(DOT)
        self.sources = layers.read_sources(self.root, commands)
        self.owners = layers.header_owners(self.root, self.sources, self.graph, self.programs)

    def upward(self):
        return [(f, line, name, t, o) for f, line, name, t, o in
                layers.upward_includes(self.root, self.sources, self.owners, self.graph)]


BASE = {
    "low/low.h": "#pragma once\nint Low();\n",
    "low/low.cpp": '#include "low.h"\nint Low() { return 1; }\n',
    "high/high.h": "#pragma once\nint High();\n",
    "high/high_internal.h": "#pragma once\n",
    "high/high.cpp": '#include "high.h"\n#include "high_internal.h"\n#include "low.h"\nint High() { return Low(); }\n',
    "app/main.cpp": '#include "high.h"\n#include "low.h"\nint main() { return High(); }\n',
}


class Graph(unittest.TestCase):
    def test_the_build_graph_gives_the_links_and_the_programs_without_imported_targets(self):
        graph, programs = layers.parse_graph(DOT)
        self.assertEqual(graph, {"program": {"high"}, "high": {"low"}, "low": set()})
        self.assertEqual(programs, {"program"})

    def test_a_program_a_library_runs_to_make_its_sources_is_no_link_of_it(self):
        generator = DOT.replace("}\n", '    "node4" [ label = "generator", shape = egg ];\n'
                                       '    "node2" -> "node4"  // low -> generator\n}\n')
        graph, programs = layers.parse_graph(generator)
        self.assertEqual(graph["low"], set())
        self.assertEqual(programs, {"program", "generator"})

    def test_layers_go_bottom_up_and_a_circle_shares_one_layer(self):
        graph = {"a": set(), "b": {"a"}, "c": {"b", "d"}, "d": {"c", "a"}, "e": {"c"}}
        self.assertEqual(layers.layers(graph, set()), [["a"], ["b"], ["c", "d"], ["e"]])
        self.assertEqual(layers.circles(graph, set()), [["c", "d"]])

    def test_the_picture_keeps_only_the_links_no_other_path_gives(self):
        graph = {"a": set(), "b": {"a"}, "c": {"a", "b"}}
        picture = layers.render(graph, set())
        self.assertIn('"c" -> "b";', picture)
        self.assertIn('"b" -> "a";', picture)
        self.assertNotIn('"c" -> "a";', picture)


class Problems(unittest.TestCase):
    def test_a_tree_whose_libraries_link_downward_only_has_none(self):
        tree = Tree(self, BASE)
        self.assertEqual(layers.problems(tree.root, tree.sources, tree.owners, tree.graph, tree.programs), [])

    def test_libraries_that_link_each_other_in_a_circle_are_named(self):
        tree = Tree(self, BASE)
        graph = {**tree.graph, "low": {"high"}}
        self.assertEqual(layers.problems(tree.root, tree.sources, tree.owners, graph, tree.programs),
                         ["libraries that link each other in a circle: high low"])

    def test_an_upward_include_is_named_with_its_file_and_line(self):
        tree = Tree(self, {**BASE, "low/low.cpp": '#include "low.h"\n#include "high.h"\nint Low() { return 1; }\n'})
        self.assertEqual(layers.problems(tree.root, tree.sources, tree.owners, tree.graph, tree.programs),
                         ["low/low.cpp:2: includes high.h of high, which low does not link"])


class Symbols(unittest.TestCase):
    GRAPH = {"program": {"high"}, "high": {"low"}, "low": set()}

    def build(self, archives):
        """A source tree with the picture of GRAPH and a build folder whose rules make low's and
        high's archives, of which those named are there (empty)."""
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        root = Path(folder.name)
        (root / "docs").mkdir()
        (root / "docs/layers.dot").write_text(layers.render(self.GRAPH, {"program"}))
        build = root / "build"
        build.mkdir()
        (build / "build.ninja").write_text("".join(
            f"build {name}/lib{name}.a: CXX_STATIC_LIBRARY_LINKER__{name}_Debug {name}/{name}.o\n"
            for name in ("low", "high")))
        for name in archives:
            (build / name).mkdir()
            (build / name / f"lib{name}.a").write_bytes(b"!<arch>\n")
        return root, build

    def test_a_build_with_every_archive_is_judged(self):
        self.assertEqual(layers.check_symbols(*self.build(["low", "high"])), [])

    def test_a_build_missing_an_archive_it_must_read_is_not_judged(self):
        root, build = self.build(["low"])
        self.assertEqual(layers.check_symbols(root, build),
                         [f"high/libhigh.a of high is not built in {build}: only a whole build is judged"])

    def test_calls_down_within_and_outside_the_tree_pass(self):
        symbols = {"low": ({"Low"}, {"malloc"}), "high": ({"High"}, {"Low", "free"})}
        self.assertEqual(layers.unlinked_calls(symbols, self.GRAPH), [])

    def test_a_function_a_lower_library_declares_and_a_higher_one_defines_is_named(self):
        symbols = {"low": ({"Low"}, {"High"}), "high": ({"High"}, {"Low"})}
        self.assertEqual(layers.unlinked_calls(symbols, self.GRAPH), [("low", "high", "High")])


class Includes(unittest.TestCase):
    def test_includes_down_and_within_a_library_pass(self):
        self.assertEqual(Tree(self, BASE).upward(), [])

    def test_an_include_from_a_lower_library_to_a_higher_one_is_named(self):
        tree = Tree(self, {**BASE, "low/low.cpp": '#include "low.h"\n#include "high.h"\nint Low() { return 1; }\n'})
        self.assertEqual(tree.upward(), [("low/low.cpp", 2, "high.h", "low", "high")])

    def test_a_header_of_a_lower_library_that_includes_a_higher_header_is_named(self):
        tree = Tree(self, {**BASE, "low/low.h": '#pragma once\n#include "high_internal.h"\nint Low();\n'})
        self.assertEqual(tree.upward(), [("low/low.h", 2, "high_internal.h", "low", "high")])

    def test_an_include_the_compiler_cannot_find_from_a_lower_library_is_named_too(self):
        tree = Tree(self, {**BASE, "low/low.cpp": '#include "low.h"\n#include "high_internal.h"\n'})
        tree.sources["low/low.cpp"] = ("low", [tree.root / "low"])
        self.assertEqual(tree.upward(), [("low/low.cpp", 2, "high_internal.h", "low", "high")])

    def test_an_angle_bracket_include_of_a_higher_library_is_named(self):
        for name in ("high.h", "../high/high.h"):
            with self.subTest(name):
                tree = Tree(self, {**BASE, "low/low.cpp": f'#include "low.h"\n#include <{name}>\n'})
                self.assertEqual(tree.upward(), [("low/low.cpp", 2, name, "low", "high")])

    def test_an_angle_bracket_include_the_include_folders_do_not_hold_is_not_the_trees(self):
        # The system's or a third party's, though a header of the tree bears its name.
        includes = "".join(f"#include <{name}>\n" for name in ("vector", "gtest/gtest.h", "time.h"))
        tree = Tree(self, {**BASE, "high/time.h": "#pragma once\n", "low/low.cpp": '#include "low.h"\n' + includes})
        tree.sources["low/low.cpp"] = ("low", [tree.root / "low"])
        self.assertEqual(tree.upward(), [])

    def test_a_header_without_a_source_of_its_name_belongs_to_the_source_its_name_begins_with(self):
        self.assertEqual(Tree(self, BASE).owners["high/high_internal.h"], "high")


if __name__ == "__main__":
    sys.exit(unittest.main())
