// tests/harness/readme_text.cpp
#include "readme_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "harness_paths.h"

namespace {
// Reads a documentation page into memory once and finds commands, tap points and numbers in it by
// plain text search. Tap() and Numbers() anchor their search on a phrase through Once(), while
// Walk() looks for a marker comment. A missing item is recorded as a test failure and the call
// still returns, so callers get an empty or short result.
constexpr std::string_view kFence = "```";
}  // namespace

Readme::Readme(const std::string& page) : page_(page) {
    const std::string path = std::string(VALLORN_SOURCE_DIR) + "/" + page;
    std::ifstream in(path);
    text_.assign(std::istreambuf_iterator<char>(in), {});
    EXPECT_FALSE(text_.empty()) << "no " << page << " at " << path;
}

std::vector<std::string> Readme::Walk(const std::string& name) const {
    // Each step hands npos on to the next, so the single check on `end` covers a missing marker,
    // fence or line end.
    const auto marker = text_.find("<!-- walk: " + name + " -->");
    const auto fence = marker == std::string::npos ? marker : text_.find(kFence, marker);
    const auto start = fence == std::string::npos ? fence : text_.find('\n', fence);  // after its language
    const auto end = start == std::string::npos ? start : text_.find(kFence, start);
    if (end == std::string::npos) {
        ADD_FAILURE() << page_ << " has no walk block " << name;
        return {};
    }
    std::vector<std::string> lines;
    // For "```sh\nA\nB\n```" start is 5 and end is 10, so the block is "A\nB\n" and the lines are
    // A and B.
    std::istringstream block(text_.substr(start + 1, end - start - 1));
    for (std::string line; std::getline(block, line);) lines.push_back(line);
    return lines;
}

std::size_t Readme::Once(const std::string& phrase) const {
    const auto at = text_.find(phrase);
    // Searching from at + 1 finds overlapping repeats too.
    if (at == std::string::npos || text_.find(phrase, at + 1) != std::string::npos) {
        ADD_FAILURE() << page_ << " holds \"" << phrase << "\" not once";
        return std::string::npos;
    }
    return at;
}

std::pair<int, int> Readme::Tap(const std::string& phrase, int nth) const {
    const auto at = Once(phrase);
    if (at == std::string::npos) return {-1, -1};
    auto tap = text_.find("`tap ", at);
    for (int i = 0; i < nth && tap != std::string::npos; ++i) tap = text_.find("`tap ", tap + 1);
    // Skips the five characters of "`tap ", so "`tap 120 45`" reads as 120 and 45. With no tap
    // left the stream is empty and both stay -1.
    std::istringstream point(tap == std::string::npos ? "" : text_.substr(tap + 5, 12));
    int x = -1, y = -1;
    point >> x >> y;
    EXPECT_GE(y, 0) << "no tap after \"" << phrase << "\"";
    return {x, y};
}

std::vector<int> Readme::Numbers(const std::string& phrase, std::size_t count) const {
    std::vector<int> numbers;
    const auto at = Once(phrase);
    if (at == std::string::npos) return numbers;
    // Only runs of digits count: "3.5" gives 3 and 5, and a minus sign is dropped.
    for (auto digit = text_.find_first_of("0123456789", at + phrase.size());
         digit != std::string::npos && numbers.size() < count;) {
        const auto end = text_.find_first_not_of("0123456789", digit);
        numbers.push_back(std::stoi(text_.substr(digit, end - digit)));
        digit = text_.find_first_of("0123456789", end);
    }
    EXPECT_EQ(numbers.size(), count) << "numbers after \"" << phrase << "\"";
    return numbers;
}
