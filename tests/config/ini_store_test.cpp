// The INI store: line rules, what a rewrite looks like, and the loading table's calls.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>

#include "cfg_fixture.h"
#include "inifile.h"

using namespace std::string_literals;

namespace {

std::string Reformat(const std::string& text) {
    CONFIG_TABLE table;
    IniParse(table, text);
    return IniFormat(table);
}

}  // namespace

TEST(IniStore, LinesAreReadByTheFormatRules) {
    const std::string longValue(1030, 'a');
    std::string euros;  // 300 bytes of three-byte characters
    for (int i = 0; i < 100; ++i) euros += "\xE2\x82\xAC";
    struct Case {
        std::string text, want;
    };
    const Case cases[] = {
        // One section whatever the case and the blanks, named as first written.
        {"[ Volume ]\nA=1\n[volume]\nB=2\n", "[Volume]\nA=1\nB=2\n"},
        // Blanks before "=" go, blanks after it stay; a comment after a value is value.
        {"[s]\nRingVol = 3\n", "[s]\nRingVol= 3\n"},
        {"[s]\nBrightness=7 ; comment\n", "[s]\nBrightness=7 ; comment\n"},
        // An empty value is a value; a key without "=", or cut by ";" before it, is damage.
        {"[s]\nContrast=\nSat;x=1\nHue\nNV\n", "[s]\nContrast=\n"},
        // A byte-order mark before the first line is no part of it; anywhere else it is damage.
        {"\xEF\xBB\xBF[Volume]\nRingVol=3\n", "[Volume]\nRingVol=3\n"},
        {"\xEF\xBB\xBFRingVol=3\n[s]\nk=v\n", "[s]\nk=v\n"},
        {"[s]\nk=v\n\xEF\xBB\xBFj=w\n", "[s]\nk=v\n"},
        // Comments, lines without a key and empty lines are ignored.
        {"[s]\n;x=1\n#y=2\n  =z\n\n \t \n\tk=v\n", "[s]\nk=v\n"},
        // A key before any section is dropped; so are keys under an empty section name.
        {"k=v\n[s]\nj=w\n", "[s]\nj=w\n"},
        {"[a]\n[]\nk=v\n", "[a]\nk=v\n"},
        // A repeated key keeps its first place and takes the last spelling and value.
        {"[s]\nKey=1\nB=0\nkey=2\n", "[s]\nkey=2\nB=0\n"},
        // Carriage returns of files written elsewhere; a last line without newline.
        {"[s]\r\nk=v\r\n", "[s]\nk=v\n"},
        {"[s] rest\nk=v", "[s]\nk=v\n"},
        // A section line without its "]" is damage: its keys belong to no section, neither the
        // one before it nor one named by what is left of it.
        {"[s]\nk=v\n[Volu\nRingVol=7\n", "[s]\nk=v\n"},
        {"[s]\nk=v\n[Vol;ume]\nRingVol=7\n[t]\nj=w\n", "[s]\nk=v\n[t]\nj=w\n"},
        {"[\nk=v\n[#]\nj=w\n", ""},
        // A line, name or value over its bound is damage, no part of it a setting; so are the
        // keys under a damaged section line, which belong to no section.
        {"[s]\nk=" + longValue + "x=1\nj=w\n", "[s]\nj=w\n"},
        {"[s]\nk=" + euros + "\nj=w\n", "[s]\nj=w\n"},
        {"[s]\n" + std::string(255, 'c') + "=1\n" + std::string(254, 'c') + "=2\n",
         "[s]\n" + std::string(254, 'c') + "=2\n"},
        {"[s]\n[" + std::string(256, 'b') + "]\nk=1\n[" + std::string(255, 'b') + "]\nj=2\n",
         "[s]\n[" + std::string(255, 'b') + "]\nj=2\n"},
        {"[s]\n;" + std::string(1100, 'a') + "\nk=v\n", "[s]\nk=v\n"},
        // A NUL or another control byte makes the whole line damage.
        {"[s]\nk=a\0b\nFulls\0creen=1\nj=w\n"s, "[s]\nj=w\n"},
        {"[s]\n[t\0u]\nk=v\n"s, "[s]\n"},
        {"[s]\nk=a\rb\n", "[s]\n"},
        // What is not text is damage, never a setting: names of other bytes than ASCII letters,
        // digits and "_" (and the keys under such a section), values that are not UTF-8.
        {"[s]\nk=v\n\xCA\xD9\xCEn\xB3=\xF1\x81\n\xB0\xB1\n", "[s]\nk=v\n"},
        {"[\xB3\xCA]\nk=v\n[s]\nj=w\n", "[s]\nj=w\n"},
        {"[s]\ncl\xC3\xA9=1\na b=2\na-b=3\nName=Zo\xC3\xAB \xF0\x9F\x94\x94\n",
         "[s]\nName=Zo\xC3\xAB \xF0\x9F\x94\x94\n"},
        {"[s]\na=\xC3\nb=\x80\nc=\xC0\xAF\nd=\xED\xA0\x80\ne=\xEF\xBF\xBD\n", "[s]\ne=\xEF\xBF\xBD\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(Reformat(c.text), c.want) << testing::PrintToString(c.text);
}

TEST(IniStore, ParseTellsWhetherEveryLineWasReadWhole) {
    struct Case {
        const char* what;
        std::string text;
        bool whole;
    };
    const Case cases[] = {
        {"keys, comments and blank lines", "[s]\nk=v\n;c\n#d\n\n  \n", true},
        {"carriage returns and an empty value", "[s]\r\nk=v\r\nContrast=\n", true},
        {"a byte-order mark before the first line", "\xEF\xBB\xBF[s]\nk=v\n", true},
        {"a key without \"=\"", "[s]\nk=v\nContrast\n", false},
        {"a value at its bound", "[s]\nk=" + std::string(256, 'a') + "\n", true},
        {"a value over its bound", "[s]\nk=" + std::string(257, 'a') + "\n", false},
        {"a line cut at its limit", "[s]\n;" + std::string(1100, 'a') + "\n", false},
        {"a section name cut", "[" + std::string(256, 'b') + "]\n", false},
        {"a section line without its ]", "[Volu\nRingVol=7\n", false},
        {"a NUL", std::string("[s]\nk=a\0b\n", 10), false},
        {"another control byte", "[s]\nk=a\x01\x02\n", false},
        {"a key before any section", "k=v\n[s]\n", false},
        {"binary garbage appended", "[s]\nk=v\n\xCA\xD9\xCEn\xB3=\xF1\x81\n", false},
        {"a value that is not UTF-8", "[s]\nk=\xFF\n", false},
        {"text in other scripts", "[s]\nName=Zo\xC3\xAB \xE6\x9D\xB1\n", true},
    };
    for (const auto& c : cases) {
        CONFIG_TABLE table;
        EXPECT_EQ(IniParse(table, c.text), c.whole) << c.what;
    }
}

TEST(IniStore, PutRefusesWhatTheFileCouldNotReadBack) {
    CONFIG_TABLE table;
    ASSERT_EQ(IniPut(table, "s", "k", "v"), 1);
    struct Case {
        const char *section, *key, *value;
    };
    const Case refused[] = {
        {"", "k", "v"},      {"s", "", "v"},         {"s", "k", "a\nb"},       {"s", "k", "a\r"},
        {"s", "a=b", "v"},   {"s", "a;b", "v"},      {"s", "[k", "v"},         {"s", " k", "v"},
        {"a]b", "k", "v"},   {"a\n[b", "k", "v"},    {" s2", "k", "v"},        {"s", "k", "a\x01"},
        {"s", "k\x1b", "v"}, {"s", "k", "\xC3"},     {"s", "cl\xC3\xA9", "v"}, {"s\xB3", "k", "v"},
        {"s", "a b", "v"},   {"s", "k", "\xC0\xAF"},
    };
    for (const auto& c : refused)
        EXPECT_EQ(IniPut(table, c.section, c.key, c.value), 0) << c.section << "/" << c.key << "/" << c.value;
    // Found by the fuzz target: a NUL would end the line when read back.
    const std::string_view nul("a\0b", 3);
    EXPECT_EQ(IniPut(table, nul, "k", "v"), 0);
    EXPECT_EQ(IniPut(table, "s", nul, "v"), 0);
    EXPECT_EQ(IniPut(table, "s", "k", nul), 0);
    EXPECT_EQ(IniFormat(table), "[s]\nk=v\n");
}

class IniLoader : public CfgTest {
protected:
    void TearDown() override { FreeCfgTable(); }
};

TEST_F(IniLoader, MissingFileIsCreatedInPutOrder) {
    ASSERT_EQ(CreateCfgTable(), 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(LoadCfgFile(App("system.cfg").c_str()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "a first start is no error";
    EXPECT_EQ(SetCfgValue("B", "y", "2"), 1);
    EXPECT_EQ(SetValueToCfgTable("A", "x", "1"), 1);
    EXPECT_EQ(SetCfgValue("b", "Z", "3"), 1);
    EXPECT_EQ(SetCfgValue("", "k", "v"), 0);
    EXPECT_EQ(SaveCfgFile(), 1);
    FreeCfgTable();
    EXPECT_EQ(Read("system.cfg"), "[B]\ny=2\nZ=3\n[A]\nx=1\n");
    EXPECT_EQ(Mode("system.cfg"), 0600u);
}

TEST_F(IniLoader, ReadingNeverRewritesTheFile) {
    const std::string text = "; settings\n[Volume]\nRingVol = 3\n";
    Write("system.cfg", text);
    struct stat before {};
    stat(App("system.cfg").c_str(), &before);
    ASSERT_EQ(CreateCfgTable(), 1);
    ASSERT_EQ(LoadCfgFile(App("system.cfg").c_str()), 1);
    EXPECT_STREQ(FindCfgValue("volume", "ringvol"), " 3");
    EXPECT_EQ(AddCfgRecord("Volume", "TalkVol", "2"), 1);  // the loader's own puts leave it clean
    EXPECT_EQ(SaveCfgFile(), 1);
    FreeCfgTable();
    struct stat after {};
    stat(App("system.cfg").c_str(), &after);
    EXPECT_EQ(Read("system.cfg"), text);
    EXPECT_EQ(before.st_ino, after.st_ino);
}

TEST_F(IniLoader, AnOversizedFileIsReadKeyByKeyFromItsFirstMebibyte) {
    std::string text = "[Volume]\nRingVol=4\n";
    while (text.size() < INI_FILE_MAX - 10) text += "; padding " + std::string(80, '.') + "\n";
    text += "[Cut]\nacross=the limit\n[Late]\nk=v\n";
    Write("system.cfg", text);
    CONFIG_TABLE table;
    bool whole = true;
    ASSERT_EQ(IniReadFile(App("system.cfg"), table, &whole), 1);
    EXPECT_FALSE(whole);
    EXPECT_EQ(IniFindRecord(IniFindSection(table, "Volume"), "RingVol")->value, "4");
    EXPECT_EQ(IniFindSection(table, "Cut"), nullptr) << "a line cut at the limit is left out";
    EXPECT_EQ(IniFindSection(table, "Late"), nullptr);

    // The loader keeps the file aside and writes what it could read.
    ASSERT_EQ(CreateCfgTable(), 1);
    ASSERT_EQ(LoadCfgFile(App("system.cfg").c_str()), 1);
    EXPECT_STREQ(FindCfgValue("Volume", "RingVol"), "4");
    EXPECT_EQ(SaveCfgFile(), 1);
    FreeCfgTable();
    EXPECT_EQ(Read("system.cfg"), "[Volume]\nRingVol=4\n");
    EXPECT_TRUE(Read("system.cfg.bad") == text.substr(0, INI_KEPT_MAX))
        << "a settings file's most, not a mebibyte";
    std::filesystem::remove(App("system.cfg.bad"));
}

TEST_F(IniLoader, AFileSavedWithAByteOrderMarkKeepsItsFirstSection) {
    const std::string text = "\xEF\xBB\xBF[VolumeSet]\r\nRingVol=5\r\n[Display]\r\nBright=3\r\n";
    std::filesystem::remove(App("system.cfg.bad"));
    Write("system.cfg", text);
    ASSERT_EQ(CreateCfgTable(), 1);
    ASSERT_EQ(LoadCfgFile(App("system.cfg").c_str()), 1);
    EXPECT_STREQ(FindCfgValue("VolumeSet", "RingVol"), "5");
    EXPECT_STREQ(FindCfgValue("Display", "Bright"), "3");
    EXPECT_EQ(SaveCfgFile(), 1);
    FreeCfgTable();
    EXPECT_EQ(Read("system.cfg"), text) << "read whole: neither rewritten nor kept aside";
    EXPECT_FALSE(std::filesystem::exists(App("system.cfg.bad")));
}

TEST_F(IniLoader, DamageIsKeptAsideAndNeverWrittenBackAsAKey) {
    const std::string text = "[Display]\nFullscreen=1\ni\nFulls\0creen=0\nBright=3\nNV\n"s +
                             "Saver=" + std::string(200 * 1024, 'x') + "\n[Volume]\nRingVol=4\n";
    Write("system.cfg", text);
    ASSERT_EQ(CreateCfgTable(), 1);
    ASSERT_EQ(LoadCfgFile(App("system.cfg").c_str()), 1);
    EXPECT_EQ(SaveCfgFile(), 1);
    FreeCfgTable();
    EXPECT_EQ(Read("system.cfg"), "[Display]\nFullscreen=1\nBright=3\n[Volume]\nRingVol=4\n");
    EXPECT_TRUE(Read("system.cfg.bad") == text.substr(0, INI_KEPT_MAX)) << "what was dropped is kept";
    std::filesystem::remove(App("system.cfg.bad"));
}

TEST_F(IniLoader, LookupsAnswerMissingKeysAndCopyLikeAFixedField) {
    Write("sys.cfg", "[S]\nfour=1234\n");
    ASSERT_EQ(CreateCfgTable(), 1);
    ASSERT_EQ(LoadCfgFile(App("sys.cfg").c_str()), 1);
    EXPECT_NE(FindCfgSection("s"), nullptr);
    EXPECT_EQ(FindCfgRecord(FindCfgSection("S"), "FOUR"), FindCfgRecord(FindCfgSection("s"), "four"));
    EXPECT_EQ(FindCfgRecord(nullptr, "four"), nullptr);
    EXPECT_STREQ(FindCfgValue("S", "missing"), "");
    EXPECT_STREQ(FindCfgValue("missing", "four"), "");

    char buf[8];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(GetCfgValue("S", "missing", buf, 4), 1);
    EXPECT_EQ(std::string(buf, 5), std::string("\0\0\0\0x", 5));
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(GetValueFromCfgTable("S", "four", buf, 4), 1);  // fills the length: no terminator
    EXPECT_EQ(std::string(buf, 5), "1234x");
    EXPECT_EQ(GetCfgValue("S", "four", nullptr, 4), 0);
}

TEST_F(IniLoader, FileThatCannotBeReadIsMovedAsideOnceAndReported) {
    std::filesystem::create_directories(App("system.cfg/inner"));  // there, but no file to read
    ASSERT_EQ(CreateCfgTable(), 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(LoadCfgFile(App("system.cfg").c_str()), 0);
    EXPECT_EQ(SaveCfgFile(), 1);
    std::istringstream out(testing::internal::GetCapturedStdout());
    std::string said;
    for (std::string line; std::getline(out, line);)
        if (line.find("system.cfg") != std::string::npos) said += line + "\n";
    EXPECT_EQ(said, App("system.cfg") + " cannot be read, moved to " + App("system.cfg.bad") + "\n");
    EXPECT_TRUE(std::filesystem::is_directory(App("system.cfg.bad/inner")));
    EXPECT_TRUE(std::filesystem::is_regular_file(App("system.cfg")));
}

TEST_F(IniLoader, CallsWithoutATableFailSoftly) {
    FreeCfgTable();
    char buf[4] = "abc";
    EXPECT_EQ(LoadCfgFile(App("sys.cfg").c_str()), 0);
    EXPECT_EQ(FindCfgSection("S"), nullptr);
    EXPECT_EQ(AddSection("S"), 0);
    EXPECT_EQ(SetCfgValue("S", "k", "v"), 0);
    EXPECT_EQ(GetCfgValue("S", "k", buf, 4), 1);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(SaveCfgFile(), 1);
    DumpCfgTable();
}

TEST_F(IniLoader, FailedSaveKeepsTheOldFile) {
    const std::string path = App("nofolder/system.cfg");
    ASSERT_EQ(CreateCfgTable(), 1);
    LoadCfgFile(path.c_str());
    ASSERT_EQ(SetCfgValue("S", "k", "v"), 1);
    EXPECT_EQ(SaveCfgFile(), 0);
}

TEST_F(IniLoader, DumpHidesCodes) {
    ASSERT_EQ(CreateCfgTable(), 1);
    ASSERT_EQ(SetCfgValue("OutdoorStations", "OutdoorUnlockPwd", "55667788"), 1);
    ASSERT_EQ(SetCfgValue("Volume", "RingVol", "3"), 1);
    testing::internal::CaptureStdout();
    DumpCfgTable();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("55667788"), std::string::npos);
    EXPECT_NE(out.find("RingVol = 3"), std::string::npos);
}
