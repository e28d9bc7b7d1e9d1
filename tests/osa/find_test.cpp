// The file search: suffix lists, matching, folders, the card prefix and handle checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "osa_dir.h"
#include "temp_root.h"

namespace {

// Exercises a file search that hands out one match per call. The fixture puts six files and one
// folder in /vfat/upd. A search starts with OSA_FileFindOpen, or with a First call that also
// returns the first match; Drain then collects the remaining matches and OSA_FindFinalize ends the
// search. Results are compared as sets, so these comparisons do not depend on the order in which
// entries are listed. The remaining tests cover refused arguments, dead handles, stopping early
// and a missing card folder.
struct Found {
    std::string path;
    int isDir;
    // Orders by path alone, so a path reported twice collapses into one set element even if its
    // flag differs; tests that must notice repeats compare OSA_FileFindCounts as well.
    bool operator<(const Found& o) const { return path < o.path; }
    bool operator==(const Found& o) const { return path == o.path && isDir == o.isDir; }
};

// GoogleTest prints set elements through this when a comparison fails; a folder shows a trailing
// slash.
std::ostream& operator<<(std::ostream& os, const Found& f) {
    return os << f.path << (f.isDir ? "/" : "");
}

// Every match of a running search.
std::set<Found> Drain(OSA_FIND_HANDLE h) {
    std::set<Found> all;
    char out[400];
    // Starts at a value that is neither answer, so the 0 expected after the loop must have been
    // written by the search.
    int isDir = -1;
    while (OSA_FileFindNext(h, out, &isDir) == 1) all.insert({out, isDir});
    // The call that finds nothing more must clear both outputs, not leave the last match in them.
    EXPECT_STREQ(out, "");
    EXPECT_EQ(isDir, 0);
    return all;
}

class FileFind : public testing::Test {
protected:
    void SetUp() override {
        // The names cover both letter cases, a name without a suffix, and e.img.txt, where only
        // the last suffix may count.
        for (const char* f : {"a.img", "B.IMG", "c.gz", "d.tar", "readme", "e.img.txt"})
            root.write(std::string("/vfat/upd/") + f, "x");
        std::filesystem::create_directories(root.path("/vfat/upd/sub.dir"));
    }
    TempRoot root;
};

}  // namespace

TEST_F(FileFind, SuffixListsSelectTheEntries) {
    // Expected from every accepted list, because folders are returned whatever suffixes are asked
    // for.
    const Found sub{"/vfat/upd/sub.dir", 1};
    struct Case {
        const char* list;
        bool starts;
        std::set<Found> want;
    };
    // Suffixes match without regard to case: "IMG||" finds a.img and B.IMG. The list "img|tar|x"
    // is accepted without a closing "||" and selects img and tar, while "img|gz", with a single
    // bar, is refused. At most 15 suffixes fit.
    const Case cases[] = {
        {"img|gz||", true, {{"/vfat/upd/a.img", 0}, {"/vfat/upd/B.IMG", 0}, {"/vfat/upd/c.gz", 0}, sub}},
        {"IMG||", true, {{"/vfat/upd/a.img", 0}, {"/vfat/upd/B.IMG", 0}, sub}},
        {"img|tar|x", true, {{"/vfat/upd/a.img", 0}, {"/vfat/upd/B.IMG", 0}, {"/vfat/upd/d.tar", 0}, sub}},
        {"*||",
         true,
         {{"/vfat/upd/a.img", 0},
          {"/vfat/upd/B.IMG", 0},
          {"/vfat/upd/c.gz", 0},
          {"/vfat/upd/d.tar", 0},
          {"/vfat/upd/readme", 0},
          {"/vfat/upd/e.img.txt", 0},
          sub}},
        {"a|b|c|d|e|f|g|h|i|j|k|l|m|n|gz||", true, {{"/vfat/upd/c.gz", 0}, sub}},  // 15 suffixes
        {"a|b|c|d|e|f|g|h|i|j|k|l|m|n|o|gz||", false, {}},                         // 16
        {"img|", false, {}},
        {"img|gz", false, {}},
        {"||", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        OSA_FIND_HANDLE h = OSA_FileFindOpen("/vfat/upd", c.list, "/vfat");
        ASSERT_EQ(h != OSA_FIND_INVALID, c.starts) << c.list;
        if (!c.starts) continue;
        EXPECT_EQ(Drain(h), c.want) << c.list;
        // The count includes folders and is read before the handle is finalized. For "img|gz||" it
        // is 4: three files and sub.dir. A match reported twice would raise it above the size of
        // the set.
        EXPECT_EQ(OSA_FileFindCounts(h), static_cast<int>(c.want.size()));
        EXPECT_EQ(OSA_FindFinalize(h), 1);
    }
}

TEST_F(FileFind, FirstMatchOfTheCard) {
    char out[400];
    OSA_FIND_HANDLE h = OSA_FileFindFirst("/vfat/upd/", "gz|tar||", out, nullptr);
    ASSERT_NE(h, OSA_FIND_INVALID);
    // No flag was requested, so the first match is entered as a file; if it were the folder, the
    // set would hold sub.dir with 0 and differ from the expected one.
    std::set<Found> all{{out, 0}};
    all.merge(Drain(h));
    EXPECT_EQ(all,
              (std::set<Found>{{"/vfat/upd/c.gz", 0}, {"/vfat/upd/d.tar", 0}, {"/vfat/upd/sub.dir", 1}}));
    EXPECT_EQ(OSA_FindFinalize(h), 1);
}

// Without a flag the caller could not tell a folder from a file, so the first match has to be a
// file. Five folders beside one file make it likely that a folder is met before it.
TEST_F(FileFind, FirstWithoutAFlagSkipsFolders) {
    for (const char* d : {"d1", "d2", "d3", "d4", "d5"})
        std::filesystem::create_directories(root.path(std::string("/vfat/mix/") + d));
    root.write("/vfat/mix/only.img", "x");
    char out[400];
    OSA_FIND_HANDLE h = OSA_FileFindFirstEx("/vfat/mix", "img||", out, nullptr, "");
    ASSERT_NE(h, OSA_FIND_INVALID);
    EXPECT_STREQ(out, "/vfat/mix/only.img");
    OSA_FindFinalize(h);

    std::filesystem::create_directories(root.path("/vfat/dirs/only"));
    int isDir = -1;
    h = OSA_FileFindFirstEx("/vfat/dirs", "img||", out, &isDir, "");
    ASSERT_NE(h, OSA_FIND_INVALID);
    EXPECT_STREQ(out, "/vfat/dirs/only");
    EXPECT_EQ(isDir, 1);
    OSA_FindFinalize(h);
    // The same folder succeeds with a flag and fails without one, since its only entry is a
    // folder; the output is cleared on that failure.
    EXPECT_EQ(OSA_FileFindFirstEx("/vfat/dirs", "img||", out, nullptr, ""), OSA_FIND_INVALID);
    EXPECT_STREQ(out, "");
}

TEST_F(FileFind, SearchesThatCannotStartAreRefused) {
    root.write("/usr/app/x.img", "x");
    // Both planted files would match "img||", so a refusal comes from the location and not from an
    // empty result. "/vfatx/upd" begins with "/vfat" but not with "/vfat/".
    root.write("/vfatx/upd/x.img", "x");
    char out[400] = "kept";
    int isDir = 7;
    struct Case {
        const char* dir;
        const char* list;
        const char* prefix;
    };
    // Must outlive the table below, which keeps only the pointer from c_str().
    const std::string longPrefix(129, 'p');
    const Case cases[] = {
        {"/usr/app", "img||", "/vfat"},     // outside the card
        {"/vfatx/upd", "img||", "/vfat/"},  // prefix not matching
        {"/vfat/none", "img||", "/vfat"},   // no such folder
        {"/vfat/upd", "img|", "/vfat"},     // refused list
        {nullptr, "img||", ""},
        {"/vfat/upd", nullptr, ""},
        {"/vfat/upd", "img||", longPrefix.c_str()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OSA_FileFindFirstEx(c.dir, c.list, out, &isDir, c.prefix), OSA_FIND_INVALID)
            << (c.dir ? c.dir : "null");
        EXPECT_EQ(OSA_FileFindOpen(c.dir, c.list, c.prefix), OSA_FIND_INVALID);
    }
    // This variant takes no prefix argument and still refuses a folder outside the card.
    EXPECT_EQ(OSA_FileFindFirst("/usr/app", "img||", out, &isDir), OSA_FIND_INVALID);
    EXPECT_EQ(OSA_FileFindFirstEx("/vfat/upd", "img||", nullptr, &isDir, ""), OSA_FIND_INVALID);
}

TEST_F(FileFind, StaleAndForeignHandlesAreAnsweredWithZero) {
    OSA_FIND_HANDLE h = OSA_FileFindOpen("/vfat/upd", "img||", "");
    ASSERT_NE(h, OSA_FIND_INVALID);
    EXPECT_EQ(OSA_FindFinalize(h), 1);
    int foreign = 0x8A1B2C3D;
    char out[400];
    // A finalized handle, the invalid value, null, and the address of an int that is no search:
    // each operation has to answer 0 for all four, including a second finalize.
    for (OSA_FIND_HANDLE bad : {h, OSA_FIND_INVALID, OSA_FIND_HANDLE{nullptr}, OSA_FIND_HANDLE{&foreign}}) {
        EXPECT_EQ(OSA_FileFindNext(bad, out, nullptr), 0);
        EXPECT_EQ(OSA_FileFindStart(bad, out, nullptr), 0);
        EXPECT_EQ(OSA_FileFindCounts(bad), 0);
        EXPECT_EQ(OSA_FileFindStop(bad), 0);
        EXPECT_EQ(OSA_FindFinalize(bad), 0);
    }
}

TEST_F(FileFind, StopEndsTheSearchAtTheNextEntry) {
    for (int i = 0; i < 20; ++i) root.write("/vfat/stop/skip" + std::to_string(i) + ".no", "x");
    root.write("/vfat/stop/m.img", "x");
    OSA_FIND_HANDLE h = OSA_FileFindOpen("/vfat/stop", "img||", "");
    ASSERT_NE(h, OSA_FIND_INVALID);
    // Stopping does not release the handle; it still answers the calls below and needs its
    // finalize.
    EXPECT_EQ(OSA_FileFindStop(h), 1);
    char out[400];
    int steps = 0;
    while (OSA_FileFindStart(h, out, nullptr) == 1) ++steps;
    EXPECT_LE(steps, 1);  // each step looks at one entry only; one of the entries matches
    EXPECT_LT(OSA_FileFindCounts(h), 2);
    EXPECT_EQ(OSA_FindFinalize(h), 1);
    EXPECT_EQ(OSA_FileFindStart(h, nullptr, nullptr), 0);
}

// Uses no fixture, because std::filesystem::remove deletes a folder only when it is empty and
// SetUp would have filled /vfat.
TEST(FileFindFirst, WithoutTheCardFolderNothingIsSearched) {
    TempRoot root;
    std::filesystem::remove(root.path("/vfat"));
    root.write("/vfat", "a file where the card folder should be");
    root.write("/usr/app/x.img", "x");
    char out[400];
    EXPECT_STREQ(OSA_GetVFAT(), "");
    // x.img would match, so the refusal shows that a missing card folder does not open up the
    // other folders.
    EXPECT_EQ(OSA_FileFindFirst("/usr/app", "img||", out, nullptr), OSA_FIND_INVALID);
}
