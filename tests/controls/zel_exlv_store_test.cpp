// The expandable list's row store without a screen: order, rows, the greatest first row,
// scrolling by rows and windows, hit tests, and invariants over random changes.
#include "zel_exlv_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// Drives the row store of an expandable list on a bare ZEL_EXLISTVIEW, with no window behind it.
// The fixture sets up a tree 275 high, fills it through Add and AddSub, and empties it after each
// test. A first visible row is compared as a First value: Top reads the one held in the list, and
// Greatest asks the store for the furthest one that scrolling may reach. The last test makes
// random changes and checks the store's counts against its own walk of the linked lists.
class Store : public testing::Test {
protected:
    void SetUp() override {
        lv.kind = EXLV_KIND_TREE;
        lv.height = 275;
    }
    void TearDown() override { EXLV_DeleteAllElements(&lv); }
    // An id already in the list updates that element in place. The defaults give a closed row of
    // 55, five of which fill the 275 of SetUp.
    void Add(int id, int height = 55, int flag = 0) {
        ZEL_EXLV_ELEMENT e{};
        e.id = id;
        e.height = height;
        e.flag = flag;
        std::snprintf(e.name, sizeof e.name, "element %d", id);
        EXLV_AddElement(&lv, &e);
    }
    ZEL_EXLV_SUBELEMENT* AddSub(int parent, int key, int height = 55) {
        ZEL_EXLV_SUBELEMENT s{};
        s.parentid = parent;
        s.key = key;
        s.height = height;
        return EXLV_AddSubElement(&lv, &s);
    }
    std::vector<int> Ids() const {
        std::vector<int> ids;
        for (auto* e = lv.head; e != nullptr; e = e->next) ids.push_back(e->id);
        return ids;
    }
    std::vector<int> Keys(int id) const {
        std::vector<int> keys;
        for (int i = 0; auto* s = EXLV_GetSubElement(&lv, id, i); ++i) keys.push_back(s->key);
        return keys;
    }
    // Holds positions, not ids: element counts from 0 along the list, and sub matters when issub
    // is set. With elements 1, 2 and 3 stored, position 1 is the element with id 2.
    struct First {
        int element, issub, sub;
        bool operator==(const First&) const = default;
    };
    First Top() const { return {lv.firstelement, lv.firstissub, lv.firstsub}; }
    First Greatest() const {
        First g{};
        EXLV_GetLastFirstRow(&lv, &g.element, &g.issub, &g.sub);
        return g;
    }
    ZEL_EXLISTVIEW lv{};
};

TEST_F(Store, IdsAndKeysStandSortedOrInTheOrderOfAddition) {
    for (int sorted : {1, 0}) {
        lv.sorted = sorted;
        for (int id : {5, 3, 9}) Add(id);
        for (int key : {5, 3, 9}) AddSub(3, key);
        const std::vector<int> want = sorted ? std::vector<int>{3, 5, 9} : std::vector<int>{5, 3, 9};
        EXPECT_EQ(Ids(), want) << sorted;
        EXPECT_EQ(Keys(3), want) << sorted;
        // An update keeps its place; a sub-element of no element is not stored.
        Add(5, 53);
        EXPECT_EQ(Ids(), want);
        EXPECT_EQ(EXLV_CountElements(&lv), 3);
        EXPECT_EQ(AddSub(42, 1), nullptr);
        EXLV_DeleteAllElements(&lv);
    }
}

TEST_F(Store, RowsOf55InA275WindowPageByFiveAndStopAtTheGreatestFirstRow) {
    for (int id = 0; id < 12; ++id) Add(id);
    EXPECT_EQ(Greatest(), (First{7, 0, 0}));  // the fifth row from the end
    EXPECT_EQ(EXLV_PageScroll(&lv, 1), 1);
    EXPECT_EQ(Top(), (First{5, 0, 0}));
    EXPECT_EQ(EXLV_PageScroll(&lv, 0), 1);
    EXPECT_EQ(Top(), (First{0, 0, 0}));
    EXLV_PageScroll(&lv, 1);
    // A full page from row 5 would reach row 10, but the greatest first row is 12 - 5 = 7. The
    // scroll stops there and still returns 1 because the first row moved.
    EXPECT_EQ(EXLV_PageScroll(&lv, 1), 1);
    EXPECT_EQ(Top(), (First{7, 0, 0}));
    EXPECT_EQ(EXLV_PageScroll(&lv, 1), 0);
    EXPECT_EQ(EXLV_LineScroll(&lv, 1), 0);
    EXPECT_EQ(EXLV_CountRowsAbove(&lv), 7);
    EXPECT_EQ(EXLV_CountRows(&lv), 12);
}

TEST_F(Store, AnEmptyOrShortListHasNothingToScroll) {
    EXPECT_EQ(EXLV_CountRows(&lv), 0);
    EXPECT_EQ(EXLV_CountRowsAbove(&lv), 0);
    EXPECT_EQ(EXLV_PageScroll(&lv, 1), 0);
    Add(1);
    Add(2);
    EXPECT_EQ(Greatest(), (First{0, 0, 0}));
    EXPECT_EQ(EXLV_LineScroll(&lv, 1), 0);
    EXPECT_EQ(EXLV_PageScroll(&lv, 1), 0);
    EXPECT_EQ(EXLV_LineScroll(&lv, 0), 0);
}

TEST_F(Store, LineUpFromAnElementWhosePredecessorIsOpenLandsOnItsLastSubElement) {
    lv.height = 110;
    Add(1, 55, 1);
    for (int key : {1, 2, 3}) AddSub(1, key);
    Add(2);
    Add(3);
    // Position 1 is the element with id 2. The row just above it is the last of the three
    // sub-elements of the open element 1.
    lv.firstelement = 1;
    EXPECT_EQ(EXLV_LineScroll(&lv, 0), 1);
    EXPECT_EQ(Top(), (First{0, 1, 2}));
    EXPECT_EQ(EXLV_CountRowsAbove(&lv), 3);
    // The scroll before left issub at 1, so this puts the first row on sub-element 0, and one line
    // up from there is the element's own row.
    lv.firstsub = 0;
    EXPECT_EQ(EXLV_LineScroll(&lv, 0), 1);
    EXPECT_EQ(Top(), (First{0, 0, 0}));
    // A closed predecessor: its own row.
    EXLV_FindElement(&lv, 1, &lv.count)->flag = 0;
    lv.firstelement = 1;
    EXLV_LineScroll(&lv, 0);
    EXPECT_EQ(Top(), (First{0, 0, 0}));
}

TEST_F(Store, AHitOnARowBoundaryHitsNothingAndASubElementRowNamesItsElement) {
    Add(7, 55, 1);
    AddSub(7, 1, 50);
    Add(8);
    struct Case {
        int y, hit, issub, id;
    };
    // The rows span 0 to 55, 55 to 105 and 105 to 160. The edges 0, 55, 105 and 160 belong to no
    // row, and 200 lies below the last one.
    for (const Case& c : {Case{0, 0, 0, 0},
                          {1, 1, 0, 7},
                          {54, 1, 0, 7},
                          {55, 0, 0, 0},
                          {56, 1, 1, 7},
                          {104, 1, 1, 7},
                          {105, 0, 0, 0},
                          {106, 1, 0, 8},
                          {160, 0, 0, 0},
                          {200, 0, 0, 0}}) {
        int issub = 0, id = 0;
        EXPECT_EQ(EXLV_HitTest(&lv, c.y, &issub, &id), c.hit) << c.y;
        if (c.hit) {
            EXPECT_EQ((std::pair{issub, id}), (std::pair{c.issub, c.id})) << c.y;
        }
    }
}

TEST_F(Store, ChoiceListsAddNoRowsForChosenElements) {
    lv.kind = EXLV_KIND_SINGLE;
    Add(1, 55, 1);
    Add(2);
    EXPECT_EQ(AddSub(1, 1) != nullptr, true);  // the store keeps it; the window never sends it
    // In a tree the open element 1 would add a row for its sub-element and the count would be 3.
    EXPECT_EQ(EXLV_CountRows(&lv), 2);
}

// Over random changes the reported counts match a walk of the rows, and a clamp never leaves
// the first row past the greatest.
TEST_F(Store, RandomChangesKeepCountsAndTheClampedFirstRowSound) {
    // A fixed seed repeats the run. The order in which a call's arguments are drawn is left to the
    // compiler, so another build may make other changes.
    std::mt19937 random(7);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    lv.sorted = 1;
    for (int step = 0; step < 3000; ++step) {
        switch (pick(7)) {
            case 0:
                Add(pick(20), 40 + pick(30), pick(2));
                break;
            case 1:
                AddSub(pick(20), pick(10), 30 + pick(40));
                break;
            case 2:
                EXLV_DeleteElement(&lv, pick(20));
                break;
            case 3:
                EXLV_DeleteSubElement(&lv, pick(20), pick(10));
                break;
            case 4:
                // Ids stop at 19, so at most twenty elements exist and a null answer is normal
                // here. The flag is changed without a store call, which can hide the current first
                // row until the clamp below.
                if (auto* e = EXLV_GetElement(&lv, pick(25)); e != nullptr) e->flag ^= 1;
                break;
            case 5:
                EXLV_PageScroll(&lv, pick(2));
                break;
            default:
                EXLV_LineScroll(&lv, pick(2));
                break;
        }
        EXLV_ClampFirstRow(&lv);
        const First g = Greatest();
        const First t = Top();
        // An element's own row ranks 0 and its sub-element n ranks n + 1, so comparing the pairs
        // gives row order: sub-element 2 of element 0 is (0, 3), ahead of element 1 at (1, 0).
        EXPECT_LE(std::tuple(t.element, t.issub ? t.sub + 1 : 0),
                  std::tuple(g.element, g.issub ? g.sub + 1 : 0));
        // A walk of the rows.
        int rows = 0, above = 0, index = 0;
        for (auto* e = lv.head; e != nullptr; e = e->next, ++index) {
            const int own = 1 + (e->flag == 1 ? e->subcount : 0);
            if (index < t.element) above += own;
            if (index == t.element && t.issub) above += t.sub + 1;
            rows += own;
            int subs = 0;
            for (auto* s = e->subhead; s != nullptr; s = s->next) ++subs;
            ASSERT_EQ(subs, e->subcount);
        }
        ASSERT_EQ(EXLV_CountRows(&lv), rows);
        ASSERT_EQ(EXLV_CountRowsAbove(&lv), above);
        ASSERT_EQ(EXLV_CountElements(&lv), lv.count);
    }
}

}  // namespace
