// The home-automation module's typed commands: the status each one makes the module report
// (channel, interface datapoint and data, as the station's dispatcher reads them), and the
// usage for what it cannot take.
#include "ha_commands.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using HaBytes = HomeSample::Bytes;

// The payload of a channel status frame: header, channel, datapoint, data.
HaBytes PayloadOf(const HaBytes& frame) {
    return frame.size() > 5 ? HaBytes(frame.begin() + 3, frame.end() - 2) : HaBytes{};
}

TEST(HaCommands, EachReportsItsStatus) {
    struct Case {
        const char* line;
        HaBytes payload;
    };
    const Case cases[] = {
        {"ha status 0 1 01", {0x00, 0, 1, 0x01}},
        {"status 93 2 ff 0A", {0x00, 93, 2, 0xFF, 0x0A}},
        {"ha intrusion", {0x00, HomeSample::kArming, 38, 0, 0, 0, 0x10}},
        {"ha fault battery", {0x00, HomeSample::kArming, 13, 0x00, 0x20, 0x00, 0x00}},
        {"ha fault power", {0x00, HomeSample::kArming, 13, 0x00, 0x02, 0x00, 0x00}},
        {"ha weather temperature 21.5", {0x00, 29, 7, 0x0C, 0x33}},
        {"ha weather temperature -2", {0x00, 29, 7, 0x87, 0x38}},
        {"ha weather rain 1", {0x00, 29, 6, 1}},
        {"ha weather wind 10", {0x00, 29, 9, 0x03, 0xE8}},
        {"ha weather light 10240", {0x00, 29, 5, 0x4F, 0xD0}},
        {"ha energy solar 2.4", {0x00, 29, 10, 0x00, 0xF0}},
        {"ha energy solar-today 5400", {0x00, 29, 12, 0x00, 0x00, 0x15, 0x18}},
        {"ha energy use 0.8", {0x00, 29, 19, 0x00, 0x50}},
        {"ha energy use-today 999", {0x00, 29, 20, 0x00, 0x00, 0x03, 0xE7}},
        {"ha energy battery 50", {0x00, 29, 22, 128}},
        {"ha energy battery 100", {0x00, 29, 22, 255}},
        {"ha energy health 1.5", {0x00, 29, 23, 0x00, 0x96}},
        {"ha window 1 open", {0x00, HomeSample::kFirstWindow, 2, 255}},
        {"ha window 2 tilted", {0x00, HomeSample::kFirstWindow + 1, 2, 50}},
        {"ha window 2 closed", {0x00, HomeSample::kFirstWindow + 1, 2, 0}},
    };
    for (const auto& c : cases) {
        HomeSample sample;
        HaCommands commands(sample);
        const HaAction a = commands.Command(c.line);
        ASSERT_EQ(a.frames.size(), 1u) << c.line << ": " << a.text;
        EXPECT_EQ(PayloadOf(a.frames[0]), c.payload) << c.line;
        EXPECT_EQ(a.text.rfind("ha_peer: ", 0), 0u) << c.line;
    }
}

TEST(HaCommands, WhatTheyCannotTakeGetsItsUsageAndSendsNothing) {
    HomeSample sample;
    HaCommands commands(sample);
    for (const char* line : {"ha dance",
                             "ha status 0 1",
                             "ha status 94 1 01",
                             "ha status 0 1 1ff",
                             "ha status x 1 01",
                             "ha fault",
                             "ha fault fire",
                             "ha intrusion 3",
                             "ha weather",
                             "ha weather temperature warm",
                             "ha weather rain 2",
                             "ha weather temperature inf",
                             "ha energy battery 101",
                             "ha energy solar-today -1",
                             "ha energy",
                             "ha window 3 open",
                             "ha window 1 ajar",
                             "ha window 0 open",
                             "ha download 17",
                             "ha download -1",
                             "ha download two"}) {
        const HaAction a = commands.Command(line);
        EXPECT_TRUE(a.frames.empty()) << line;
        EXPECT_FALSE(a.text.empty()) << line;
        EXPECT_FALSE(a.silence.has_value()) << line;
    }
    EXPECT_NE(commands.Command("ha help").text.find("ha window N open|tilted|closed"), std::string::npos);
    EXPECT_EQ(commands.Command("ha").text, HaCommands::Help());
}

// A status line that cannot be sent says which of its words is wrong, not that the command is
// unknown.
TEST(HaCommands, AWrongStatusSaysWhatIsWrong) {
    struct Case {
        const char* line;
        const char* says;
    };
    const Case cases[] = {
        {"ha status 200 1 00", "\"200\" is no channel 0-93"},
        {"ha status 94 1 01", "\"94\" is no channel 0-93"},
        {"ha status x 1 01", "\"x\" is no channel"},
        {"ha status 0 256 01", "\"256\" is no datapoint 0-255"},
        {"ha status 0 1 1ff", "\"1ff\" is no hex byte"},
        {"ha status 0 1", "at least one data byte"},
        {"ha status", "at least one data byte"},
    };
    HomeSample sample;
    HaCommands commands(sample);
    for (const auto& c : cases) {
        const HaAction a = commands.Command(c.line);
        EXPECT_TRUE(a.frames.empty()) << c.line;
        EXPECT_NE(a.text.find(c.says), std::string::npos) << c.line << ": " << a.text;
        EXPECT_NE(a.text.find("usage: ha status CH DP HH"), std::string::npos) << c.line << ": " << a.text;
    }
}

// What a person pasted by mistake comes back as one short printable line.
TEST(HaCommands, AnUnknownLineIsShownPrintableAndCut) {
    HomeSample sample;
    HaCommands commands(sample);
    const std::string pasted = "ha \x1b[2J\x07" + std::string(100000, 'y');
    const std::string text = commands.Command(pasted).text;
    EXPECT_NE(text.find("unknown command \"ha ?[2J?yyy"), std::string::npos) << text;
    EXPECT_LT(text.size(), 200u);
    EXPECT_TRUE(std::all_of(text.begin(), text.end() - 1, [](char c) { return c >= 0x20 && c < 0x7F; }))
        << text;
}

// A silent module sends nothing of its own until it is back; an alarm is reported once; a
// download brings the page channels it names and a report of every kept value with the
// station's next read.
TEST(HaCommands, SilenceHoldsTheReportsAnAlarmIsOnceAndADownloadBringsItsChannels) {
    HomeSample sample;
    HaCommands commands(sample);
    EXPECT_EQ(commands.Command("ha silent").silence, true);
    EXPECT_TRUE(commands.Command("ha intrusion").frames.empty());
    EXPECT_EQ(commands.Command("ha back").silence, false);
    EXPECT_EQ(commands.Command("ha intrusion").frames.size(), 1u);

    // The station reads the arming state again and again: the alarm was reported once, or each
    // read would raise it anew.
    EXPECT_EQ(PayloadOf(sample.Answer(SimHomeModule::Frame(1, {0x11, HomeSample::kArming, 38})).at(0)),
              (HaBytes{0x00, HomeSample::kArming, 38, 0, 0, 0, 0}));

    const HaAction three = commands.Command("ha download 3");
    // The clear frame, the places 0..29 and the two window sensors, the run frame.
    ASSERT_EQ(three.frames.size(), 1u + 32u + 1u);
    EXPECT_EQ(three.frames[1][3 + 1 + 5], 48) << "channel 0 is a light";
    EXPECT_EQ(three.frames[4][3 + 1 + 4], 0xFF) << "channel 3 has no device";
    EXPECT_EQ(commands.Command("ha download").frames.size(), 1u + 32u + 1u);
    const SimHomeModule::Bytes read = SimHomeModule::Frame(1, {0x11, 0, 1});
    EXPECT_GT(sample.Answer(read).size(), 20u) << "the read's answer and every kept value";
    EXPECT_EQ(sample.Answer(read).size(), 1u) << "only the first read after a download";
}

}  // namespace
