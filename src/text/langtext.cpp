// src/text/langtext.cpp
#include "langtext.h"

namespace {
struct LangText {
    int id;
    const char* text;
};
constexpr LangText kEnglish[] = {
    {159, "Active"},
    {160, "Unactive"},
    {163, "Auto Snapshot"},
    {165, "Auto Unlock"},
    {176, "Cancel"},
    {177, "OK"},
    {178, "Yes"},
    {179, "No"},
    {424, "Key Illumination"},
    {427, "None"},
    {428, "Playing Absence Message"},
    {429, "Recording"},
    {430, "ÀÄÂÅÆÁÇČĎÉÈÊËĚÎÏÍĹŇÖÔÓØŘŠŤÜÛÚÝŽ"},
    {431, "àäâåæáçčďéèêëěîïíĺňöôóøřšťüûúýž"},
};
}  // namespace

const char* GetText(int id) {
    for (const LangText& t : kEnglish)
        if (t.id == id) return t.text;
    return "";
}
