"""The README's walks as a newcomer follows them in the browser: the lines of the walk blocks of the
README or a page of docs/, and the points their text gives (as the C++ tests'
tests/harness/readme_text.h reads them)."""

import os
import re


class Readme:
    def __init__(self, source, page="README.md"):
        self.page = page
        with open(os.path.join(source, page), encoding="utf-8") as f:
            self.text = f.read()

    def walk(self, name):
        """The lines of the block after "<!-- walk: NAME -->"."""
        match = re.search(r"<!-- walk: %s -->\s*```text\n(.*?)```" % re.escape(name), self.text, re.S)
        if not match:
            raise AssertionError("%s has no walk block %r" % (self.page, name))
        return [line.strip() for line in match.group(1).splitlines() if line.strip()]

    def tap(self, phrase):
        """The point of the first "`tap X Y`" after `phrase`, which the page holds once."""
        if self.text.count(phrase) != 1:
            raise AssertionError("%s holds %r %d times, not once" % (self.page, phrase, self.text.count(phrase)))
        match = re.compile(r"`tap (\d+) (\d+)`").search(self.text, self.text.index(phrase))
        return int(match.group(1)), int(match.group(2))
