"""The README's walk as a newcomer follows it in the browser: the lines of its walk blocks and the
points its text gives (as the C++ tests' tests/harness/readme_text.h reads them)."""

import os
import re


class Readme:
    def __init__(self, source):
        with open(os.path.join(source, "README.md"), encoding="utf-8") as f:
            self.text = f.read()

    def walk(self, name):
        """The lines of the block after "<!-- walk: NAME -->"."""
        match = re.search(r"<!-- walk: %s -->\s*```text\n(.*?)```" % re.escape(name), self.text, re.S)
        if not match:
            raise AssertionError("the README has no walk block %r" % name)
        return [line.strip() for line in match.group(1).splitlines() if line.strip()]

    def tap(self, phrase):
        """The point of the first "`tap X Y`" after `phrase`, which the README holds once."""
        if self.text.count(phrase) != 1:
            raise AssertionError("the README holds %r %d times, not once" % (phrase, self.text.count(phrase)))
        match = re.compile(r"`tap (\d+) (\d+)`").search(self.text, self.text.index(phrase))
        return int(match.group(1)), int(match.group(2))
