#!/usr/bin/env python3
"""The checkout's pages against the checkout: every relative link and picture of a page names a
file of the checkout (and, for a link to a part of a page, one of that page's headings), and
docs/layout.md names every folder of the checkout down to two levels. The checks' own cases run on
small checkouts of their own.

Usage: pages_test.py SOURCE_DIR
"""
import re
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path, PurePosixPath

LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")  # [text](target) and ![alt](target)
CODE_SPAN = re.compile(r"`+[^`]*`+")
HEADING = re.compile(r"^#{1,6}\s+(.*?)\s*#*\s*$")
FENCE = re.compile(r"^\s*(```|~~~)")
SCHEME = re.compile(r"^[a-z][a-z0-9+.-]*:", re.IGNORECASE)
LAYOUT = "docs/layout.md"
LAYOUT_DEPTH = 2


def tracked_files(root):
    """The checkout's files, as paths relative to it: what a fresh clone has, not a build's."""
    out = subprocess.run(["git", "-C", str(root), "ls-files", "-z"], check=True, capture_output=True).stdout
    return {PurePosixPath(name) for name in out.decode().split("\0") if name}


def prose_lines(text):
    """The lines of a page outside its fenced code blocks, numbered from 1."""
    fenced = False
    for number, line in enumerate(text.splitlines(), 1):
        if FENCE.match(line):
            fenced = not fenced
        elif not fenced:
            yield number, line


def slug(heading):
    """The anchor a heading gets: lower case, its punctuation dropped, its spaces hyphens."""
    text = heading.lower().replace("`", "")
    return re.sub(r"[^\w\- ]", "", text).replace(" ", "-")


def anchors(text):
    seen = {}
    found = set()
    for _, line in prose_lines(text):
        match = HEADING.match(line)
        if not match:
            continue
        base = slug(match.group(1))
        count = seen.get(base, 0)
        seen[base] = count + 1
        found.add(base if count == 0 else "%s-%d" % (base, count))
    return found


def normalise(path):
    """The path with its "." and ".." steps taken; None when it leaves the checkout."""
    parts = []
    for part in path.parts:
        if part == "..":
            if not parts:
                return None
            parts.pop()
        elif part != ".":
            parts.append(part)
    return PurePosixPath(*parts) if parts else PurePosixPath(".")


def link_faults(root, files):
    """Each relative link or picture of a tracked page whose file or heading the checkout lacks."""
    folders = {folder for name in files for folder in name.parents}
    faults = []
    for page in sorted(name for name in files if name.suffix == ".md"):
        text = (root / page).read_text(encoding="utf-8")
        for number, line in prose_lines(text):
            for target in LINK.findall(CODE_SPAN.sub("code", line)):
                if SCHEME.match(target):
                    continue
                path, _, anchor = target.partition("#")
                where = "%s:%d: %s" % (page, number, target)
                linked = page if not path else normalise(page.parent / path.split("?")[0])
                if linked is None or (linked not in files and linked not in folders):
                    faults.append(where + ": no such file in the checkout")
                elif anchor and linked.suffix == ".md" and anchor not in anchors(
                        (root / linked).read_text(encoding="utf-8")):
                    faults.append(where + ": no such heading in " + str(linked))
    return faults


def layout_faults(root, files):
    """Each folder of the checkout down to two levels that docs/layout.md does not name."""
    layout = (root / LAYOUT).read_text(encoding="utf-8")
    folders = {PurePosixPath(*name.parts[:depth]) for name in files
               for depth in range(1, min(len(name.parts) - 1, LAYOUT_DEPTH) + 1)}
    return ["%s names no `%s/`" % (LAYOUT, folder) for folder in sorted(folders)
            if "`%s/" % folder not in layout]


class Checkout:
    """A git checkout of `files` (path: text), with a file left untracked beside them."""

    def __init__(self, test, files, untracked=()):
        folder = tempfile.TemporaryDirectory()
        test.addCleanup(folder.cleanup)
        self.root = Path(folder.name)
        for rel, text in files.items():
            (self.root / rel).parent.mkdir(parents=True, exist_ok=True)
            (self.root / rel).write_text(text)
        subprocess.run(["git", "init", "-q", str(self.root)], check=True)
        subprocess.run(["git", "-C", str(self.root), "add", "."], check=True)
        for rel in untracked:
            (self.root / rel).parent.mkdir(parents=True, exist_ok=True)
            (self.root / rel).write_text("built\n")
        self.files = tracked_files(self.root)


RUN_HEAD = "# Running: `scripts/run`\n\n## How a run ends\n\n"
# A checkout whose pages say what is true.
SOUND = {
    "README.md": "# Top\n\n![A picture](docs/pictures/a.png) [the run](docs/run.md#how-a-run-ends)\n"
                 "[the tools](tools/) [a link out](https://example.org/x.md) [here](#top)\n"
                 "```sh\n[not a link](nowhere.md)\n```\n`[a code span](nowhere.md)`\n",
    "docs/run.md": RUN_HEAD + "[up](../README.md#top)\n",
    "docs/pictures/a.png": "png\n",
    "docs/layout.md": "`docs/` (`docs/pictures/`), `tools/`, `tools/peer/`, `scripts/`\n",
    "tools/peer/deep/peer.cpp": "\n",
    "scripts/run": "\n",
}


class TheChecks(unittest.TestCase):
    def faults(self, changes, untracked=()):
        files = dict(SOUND)
        files.update(changes)
        checkout = Checkout(self, {k: v for k, v in files.items() if v is not None}, untracked)
        return link_faults(checkout.root, checkout.files) + layout_faults(checkout.root, checkout.files)

    def test_pages_that_say_what_is_true_have_no_fault(self):
        self.assertEqual(self.faults({}), [])

    def test_each_fault_is_named_where_it_is(self):
        cases = [
            ("a link to a page that is not there",
             {"docs/run.md": RUN_HEAD + "[tests](tests.md)\n"}, (),
             "docs/run.md:5: tests.md: no such file in the checkout"),
            ("a link relative to the checkout, not to its page",
             {"docs/run.md": RUN_HEAD + "[the picture](docs/pictures/a.png)\n"}, (),
             "docs/run.md:5: docs/pictures/a.png: no such file in the checkout"),
            ("a picture that is not there",
             {"docs/pictures/a.png": None}, (),
             "README.md:3: docs/pictures/a.png: no such file in the checkout"),
            ("a link to a file a build made, not the checkout",
             {"docs/run.md": RUN_HEAD + "[the log](../build/out.log)\n"}, ("build/out.log",),
             "docs/run.md:5: ../build/out.log: no such file in the checkout"),
            ("a link out of the checkout",
             {"docs/run.md": RUN_HEAD + "[up](../../x.md)\n"}, (),
             "docs/run.md:5: ../../x.md: no such file in the checkout"),
            ("a link to a heading the page no longer has",
             {"docs/run.md": "# Running\n\n## How a run stops\n"}, (),
             "README.md:3: docs/run.md#how-a-run-ends: no such heading in docs/run.md"),
            ("a link to a heading of its own page that is not there",
             {"docs/run.md": RUN_HEAD + "[below](#how-it-ends)\n"}, (),
             "docs/run.md:5: #how-it-ends: no such heading in docs/run.md"),
            ("a folder docs/layout.md leaves out",
             {"docs/layout.md": "`docs/` (`docs/pictures/`), `tools/`, `scripts/`\n"}, (),
             "docs/layout.md names no `tools/peer/`"),
        ]
        for what, changes, untracked, fault in cases:
            with self.subTest(what):
                self.assertEqual(self.faults(changes, untracked), [fault])


class TheCheckoutsPages(unittest.TestCase):
    def test_every_link_and_picture_names_what_the_checkout_holds(self):
        self.assertEqual(link_faults(SOURCE, tracked_files(SOURCE)), [])

    def test_the_layout_page_names_every_folder(self):
        self.assertEqual(layout_faults(SOURCE, tracked_files(SOURCE)), [])


if __name__ == "__main__":
    SOURCE = Path(sys.argv.pop(1)).resolve()
    unittest.main()
