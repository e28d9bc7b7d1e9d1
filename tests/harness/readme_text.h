// tests/harness/readme_text.h — the checkout's README and its pages under docs/ as a newcomer
// follows them: the lines of their walk blocks and the points their text gives, read by the tests
// that type and tap them.
#pragma once
#include <string>
#include <utility>
#include <vector>

class Readme {
public:
    // The checkout's README.md, or the page at that path in the checkout ("docs/pages.md"); a
    // test failure when it cannot be read.
    explicit Readme(const std::string& page = "README.md");

    // The lines of the block that follows "<!-- walk: NAME -->" (typed lines, or shell commands);
    // none (and a test failure) without it.
    std::vector<std::string> Walk(const std::string& name) const;
    // The point of the `nth` "`tap X Y`" after `phrase`, which the page must hold once; {-1, -1}
    // (and a test failure) otherwise.
    std::pair<int, int> Tap(const std::string& phrase, int nth = 0) const;
    // The first `count` whole numbers of the text after `phrase`, which the page must hold once
    // (a formula, a held touch); fewer (and a test failure) when the text ends first.
    std::vector<int> Numbers(const std::string& phrase, std::size_t count) const;

private:
    std::size_t Once(const std::string& phrase) const;  // where it starts; npos when not once
    std::string page_;
    std::string text_;
};
