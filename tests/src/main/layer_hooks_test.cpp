// The hand-over at start-up: every hook a lower library declares is set to what the libraries
// above it do, none left at the default the library has alone. A hook is an aggregate of
// function pointers; its fields are walked by their places, so that a field added to a hook and
// not handed over is caught without naming it here. A new kind of hook joins HookKinds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "call_neighbours.h"
#include "callwin_neighbours.h"
#include "langtext.h"
#include "main.h"
#include "mediainterface.h"
#include "newwin.h"
#include "osa_handover.h"
#include "public_neighbours.h"
#include "rtc_common.h"
#include "settings_neighbours.h"
#include "systemui_neighbours.h"
#include "testmode_neighbours.h"
#include "text_breaks.h"
#include "zel_provided.h"

namespace {

// Initialises a field that is a function pointer, and no other.
struct AnyFunctionPointer {
    template <typename Pointer>
    requires std::is_function_v<std::remove_pointer_t<Pointer>>
    operator Pointer() const;
};

template <typename Kind, std::size_t... place>
constexpr bool BeginsWithFunctionPointers(std::index_sequence<place...>) {
    return requires {
        Kind{(static_cast<void>(place), AnyFunctionPointer{})...};
    };
}

// How many function pointers the hook's fields begin with.
template <typename Kind, std::size_t count = 0>
constexpr std::size_t LeadingFunctionPointers() {
    if constexpr (BeginsWithFunctionPointers<Kind>(std::make_index_sequence<count + 1>{}))
        return LeadingFunctionPointers<Kind, count + 1>();
    else
        return count;
}

// The places (from 0) of the hook's fields that hold the default its library has alone.
template <typename Kind>
std::vector<std::size_t> FieldsLeftAtDefault(const Kind& given) {
    using Field = std::uintptr_t;
    constexpr std::size_t fields = LeadingFunctionPointers<Kind>();
    static_assert(sizeof(void (*)()) == sizeof(Field));
    static_assert(fields * sizeof(Field) == sizeof(Kind), "a hook holds function pointers only");
    const Kind unset{};
    std::array<Field, fields> givenFields{};
    std::array<Field, fields> defaultFields{};
    std::memcpy(givenFields.data(), &given, sizeof given);
    std::memcpy(defaultFields.data(), &unset, sizeof unset);
    std::vector<std::size_t> left;
    for (std::size_t place = 0; place < fields; ++place)
        if (givenFields[place] == defaultFields[place]) left.push_back(place);
    return left;
}

template <typename Kind>
class LayerHooks : public testing::Test {};
using HookKinds = testing::Types<SWRTC_DESKTOP, MEDIA_NEIGHBOURS, ZEL_NEIGHBOURS, PUBLIC_NEIGHBOURS,
                                 WINDOW_FUNCTIONS, CALL_NEIGHBOURS, SYSTEMUI_NEIGHBOURS, SETTINGS_NEIGHBOURS,
                                 CALLWIN_NEIGHBOURS, TESTMODE_NEIGHBOURS>;
TYPED_TEST_SUITE(LayerHooks, HookKinds);

TYPED_TEST(LayerHooks, StartUpHandsOverEveryField) {
    SetLowerLayerHooks(InputEngine::Station);
    EXPECT_THAT(FieldsLeftAtDefault(HandedOver<TypeParam>()), testing::IsEmpty())
        << "the places (from 0) of the fields left unset";
}

// The check itself: a field left at its default is found by its place.
TEST(LayerHookCheck, FindsAFieldLeftAtItsDefault) {
    SetLowerLayerHooks(InputEngine::Station);
    WINDOW_FUNCTIONS given = HandedOver<WINDOW_FUNCTIONS>();
    given.settings = WINDOW_FUNCTIONS{}.settings;
    EXPECT_THAT(FieldsLeftAtDefault(given), testing::ElementsAre(7));
    SYSTEMUI_NEIGHBOURS systemUi = HandedOver<SYSTEMUI_NEIGHBOURS>();
    systemUi.getBootScreenWnd = SYSTEMUI_NEIGHBOURS{}.getBootScreenWnd;
    systemUi.loadVORNPagePictures = SYSTEMUI_NEIGHBOURS{}.loadVORNPagePictures;
    EXPECT_THAT(FieldsLeftAtDefault(systemUi),
                testing::ElementsAre(0, LeadingFunctionPointers<SYSTEMUI_NEIGHBOURS>() - 1));
}

// The windowing layer breaks the pages' texts in the language they are shown in.
TEST(LineBreakerLanguage, StartUpNamesTheShownLanguage) {
    SetLowerLayerHooks(InputEngine::Station);
    EXPECT_EQ(TB_Language(), GetCurrentLanguageTag());
    EXPECT_NE(TB_Language(), "");
}

}  // namespace
