// The etc-file calls: single keys of INI files on the disk.
#include "etcfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "temp_root.h"

namespace {

// Gives each test its own root and makes that root's /usr/app the working directory, so "./a.cfg"
// and "/usr/app/a.cfg" name the same file.
class EtcFile : public testing::Test {
protected:
    void SetUp() override {
        // Relative names are the working directory's, as on the unit.
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(root_.path("/usr/app"));
    }
    // Runs before root_ is destroyed, so the process no longer stands in the root's folder by
    // then.
    void TearDown() override { std::filesystem::current_path(previous_); }
    mode_t Mode(const std::string& unitPath) const {
        struct stat st {};
        stat(root_.path(unitPath).c_str(), &st);
        // The mask keeps the permission bits and drops the file type that st_mode also holds.
        return st.st_mode & 07777;
    }
    TempRoot root_;
    std::filesystem::path previous_;
};

}  // namespace

TEST_F(EtcFile, ReadsOneKeyOrSaysWhatIsMissing) {
    root_.write("/usr/app/result.cfg",
                "[callin]\ntestcount=12\nlong=abcdefgh\n[bad]\nn=x1\nbig=99999999999\nsp= 7 \n");
    struct Case {
        const char *file, *section, *key;
        int rc;
        const char* value;
    };
    // Section and key names match whatever their case. The eight letters of "abcdefgh" are cut to
    // five plus the terminator in the six-byte buffer, and the call still answers ETC_OK.
    const Case cases[] = {
        {"./result.cfg", "callin", "testcount", ETC_OK, "12"},
        {"result.cfg", "CALLIN", "TestCount", ETC_OK, "12"},
        {"/usr/app/result.cfg", "callin", "testcount", ETC_OK, "12"},
        {"./result.cfg", "callin", "long", ETC_OK, "abcde"},  // cut to the buffer
        {"./result.cfg", "callout", "testcount", ETC_SECTIONNOTFOUND, "kept"},
        {"./result.cfg", "callin", "okcount", ETC_KEYNOTFOUND, "kept"},
        {"./missing.cfg", "callin", "testcount", ETC_FILENOTFOUND, "kept"},
        {nullptr, "callin", "testcount", ETC_INVALIDOBJ, "kept"},
        {"./result.cfg", "", "testcount", ETC_INVALIDOBJ, "kept"},
    };
    for (const auto& c : cases) {
        // Starts as "kept" so that a failed call can be seen to leave the caller's buffer alone.
        char buf[6] = "kept";
        EXPECT_EQ(GetValueFromEtcFile(c.file, c.section, c.key, buf, sizeof buf), c.rc) << c.key;
        EXPECT_STREQ(buf, c.value) << c.key;
    }
    char buf[6] = "kept";
    EXPECT_EQ(GetValueFromEtcFile("./result.cfg", "callin", "testcount", buf, 0), ETC_INVALIDOBJ);

    struct IntCase {
        const char *section, *key;
        int rc, value;
    };
    // Spaces around the number are accepted, so " 7 " gives 7. "x1" is no number and 99999999999
    // is beyond a 32-bit int; both answer ETC_INTCONV and leave value at -1.
    const IntCase ints[] = {{"callin", "testcount", ETC_OK, 12},
                            {"bad", "sp", ETC_OK, 7},
                            {"bad", "n", ETC_INTCONV, -1},
                            {"bad", "big", ETC_INTCONV, -1},
                            {"callin", "none", ETC_KEYNOTFOUND, -1}};
    for (const auto& c : ints) {
        int value = -1;
        EXPECT_EQ(GetIntValueFromEtcFile("./result.cfg", c.section, c.key, &value), c.rc) << c.key;
        EXPECT_EQ(value, c.value) << c.key;
    }
}

TEST_F(EtcFile, WritesCreateReplaceAndKeepTheRest) {
    EXPECT_EQ(SetValueToEtcFile("./ts_param", "param", "x0", "100"), ETC_OK);
    EXPECT_EQ(root_.read("/usr/app/ts_param"), "[param]\nx0=100\n");
    // A file the call creates is readable and writable by its owner alone.
    EXPECT_EQ(Mode("/usr/app/ts_param"), 0600u);
    EXPECT_EQ(SetValueToEtcFile("./ts_param", "param", "y0", "200"), ETC_OK);
    EXPECT_EQ(SetValueToEtcFile("./ts_param", "other", "k", "v"), ETC_OK);
    // The match ignores case and the line keeps its place, but the key takes the new spelling:
    // x0=100 becomes X0=101 while the header stays [param].
    EXPECT_EQ(SetValueToEtcFile("./ts_param", "PARAM", "X0", "101"), ETC_OK);
    EXPECT_EQ(root_.read("/usr/app/ts_param"), "[param]\nX0=101\ny0=200\n[other]\nk=v\n");

    root_.write("/usr/app/shared.cfg", "; kept as it is\n[s]\nk=v\n");
    // Differs from the 0600 of a new file, so the last check shows that a rewrite keeps the mode
    // the file had.
    chmod(root_.path("/usr/app/shared.cfg").c_str(), 0644);
    EXPECT_EQ(SetValueToEtcFile("/usr/app/shared.cfg", "s", "k", "v"), ETC_OK);  // no change: no rewrite
    // The comment line is the witness here: a real rewrite drops it, as the next write shows.
    EXPECT_EQ(root_.read("/usr/app/shared.cfg"), "; kept as it is\n[s]\nk=v\n");
    EXPECT_EQ(SetValueToEtcFile("/usr/app/shared.cfg", "s", "k", "w"), ETC_OK);
    EXPECT_EQ(root_.read("/usr/app/shared.cfg"), "[s]\nk=w\n");
    EXPECT_EQ(Mode("/usr/app/shared.cfg"), 0644u);
}

TEST_F(EtcFile, RefusedWritesLeaveTheFileAlone) {
    root_.write("/usr/app/a.cfg", "[s]\nk=v\n");
    struct Case {
        const char *file, *section, *key, *value;
        int rc;
    };
    // A line break in a value would add lines of its own to the file, here a whole section, and
    // '=' in a key or ']' in a section would read back as a different name. Empty and null names
    // are refused with the same code; a missing folder is an I/O failure instead.
    const Case cases[] = {
        {"./a.cfg", "s", "k", "1\n[evil]\nx=1", ETC_INVALIDOBJ},
        {"./a.cfg", "s", "k=x", "1", ETC_INVALIDOBJ},
        {"./a.cfg", "s]", "k", "1", ETC_INVALIDOBJ},
        {"./a.cfg", "", "k", "1", ETC_INVALIDOBJ},
        {"./a.cfg", "s", nullptr, "1", ETC_INVALIDOBJ},
        {"./a.cfg", "s", "k", nullptr, ETC_INVALIDOBJ},
        {"./nofolder/a.cfg", "s", "k", "1", ETC_FILEIOFAILED},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SetValueToEtcFile(c.file, c.section, c.key, c.value), c.rc) << c.key;
    // One check covers the whole table, because none of the refused writes may have touched the
    // file.
    EXPECT_EQ(root_.read("/usr/app/a.cfg"), "[s]\nk=v\n");
    // A file that cannot be read is not replaced by one holding the new key only.
    std::filesystem::create_directory(root_.path("/usr/app/dir.cfg"));
    EXPECT_EQ(SetValueToEtcFile("./dir.cfg", "s", "k", "1"), ETC_FILEIOFAILED);
    EXPECT_TRUE(std::filesystem::is_directory(root_.path("/usr/app/dir.cfg")));
}

TEST_F(EtcFile, WritersOnSeveralThreadsLoseNothing) {
    // Makes 160 different keys such as t2k17 in one section of one file. Each write has to keep
    // the keys already there, so two writers working from the same old content would lose one of
    // the new keys.
    constexpr int kThreads = 4, kKeys = 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int k = 0; k < kKeys; ++k) {
                const std::string key = "t" + std::to_string(t) + "k" + std::to_string(k);
                SetValueToEtcFile("./many.cfg", "s", key.c_str(), std::to_string(k).c_str());
            }
        });
    // The reads start only when all writers have finished.
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t)
        for (int k = 0; k < kKeys; ++k) {
            int value = -1;
            const std::string key = "t" + std::to_string(t) + "k" + std::to_string(k);
            EXPECT_EQ(GetIntValueFromEtcFile("./many.cfg", "s", key.c_str(), &value), ETC_OK) << key;
            EXPECT_EQ(value, k);
        }
}

TEST_F(EtcFile, ReadsFollowEveryWrite) {
    // The value is one digit each time, so the file's length never changes between rounds; a
    // reader that judged by length alone would return the former value.
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(SetValueToEtcFile("./c.cfg", "s", "k", std::to_string(i % 10).c_str()), ETC_OK);
        int value = -1;
        ASSERT_EQ(GetIntValueFromEtcFile("./c.cfg", "s", "k", &value), ETC_OK);
        EXPECT_EQ(value, i % 10);
    }
    // Another program replaces the file.
    root_.write("/usr/app/c.cfg.new", "[s]\nk=42\n");
    // The rename puts another file under the same name without going through SetValueToEtcFile, so
    // the next read has to notice the change on the disk itself.
    std::filesystem::rename(root_.path("/usr/app/c.cfg.new"), root_.path("/usr/app/c.cfg"));
    int value = -1;
    EXPECT_EQ(GetIntValueFromEtcFile("./c.cfg", "s", "k", &value), ETC_OK);
    EXPECT_EQ(value, 42);
    // A removed file must be noticed as well, not answered with the 42 read before.
    std::filesystem::remove(root_.path("/usr/app/c.cfg"));
    EXPECT_EQ(GetIntValueFromEtcFile("./c.cfg", "s", "k", &value), ETC_FILENOTFOUND);
}
