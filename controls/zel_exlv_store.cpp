// controls/zel_exlv_store.cpp
#include "zel_exlv_store.h"

#include <tuple>

namespace {

// A row: an element's own row (sub null) or one of its sub-element rows.
struct Row {
    // Null marks the empty row, which the walking functions return when they run off either end.
    ZEL_EXLV_ELEMENT* el = nullptr;
    int e = 0;
    ZEL_EXLV_SUBELEMENT* sub = nullptr;
    // Index within the element's chain; it has meaning only while sub is set.
    int s = 0;

    explicit operator bool() const { return el != nullptr; }
    // Row order: (e, element row) < (e, sub 0) < (e, sub 1) < ... < (e + 1, element row).
    auto Order() const { return std::make_tuple(e, sub != nullptr ? s + 1 : 0); }
    // Needs a non-empty row.
    int Height() const { return sub != nullptr ? sub->height : el->height; }
};

// In the other kinds the flag does not unfold anything, so sub-elements count as rows in a tree
// alone, and there only under an element whose flag is 1.
bool Opens(const ZEL_EXLISTVIEW* lv, const ZEL_EXLV_ELEMENT* el) {
    return lv->kind == EXLV_KIND_TREE && el->flag == 1;
}

ZEL_EXLV_SUBELEMENT* LastSub(ZEL_EXLV_ELEMENT* el) {
    ZEL_EXLV_SUBELEMENT* s = el->subhead;
    while (s != nullptr && s->next != nullptr) s = s->next;
    return s;
}

Row ElementRow(ZEL_EXLV_ELEMENT* el, int e) {
    return {el, e, nullptr, 0};
}

// Goes down into an open element first, then along its sub-elements, then on to the next element.
// The last row yields the empty row. The indices are carried along, so no chain has to be counted
// again.
Row Next(const ZEL_EXLISTVIEW* lv, Row r) {
    if (r.sub == nullptr && Opens(lv, r.el) && r.el->subhead != nullptr) return {r.el, r.e, r.el->subhead, 0};
    if (r.sub != nullptr && r.sub->next != nullptr) return {r.el, r.e, r.sub->next, r.s + 1};
    return r.el->next != nullptr ? ElementRow(r.el->next, r.e + 1) : Row{};
}

Row Prev(const ZEL_EXLISTVIEW* lv, Row r) {
    // Sub-element 0 steps back to its own element's row, which stands directly above it.
    if (r.sub != nullptr) return r.s > 0 ? Row{r.el, r.e, r.sub->prev, r.s - 1} : ElementRow(r.el, r.e);
    ZEL_EXLV_ELEMENT* p = r.el->prev;
    if (p == nullptr) return {};
    // The row above an element is the last sub-element of an open predecessor. Its index comes
    // from subcount, so that count must match the chain at all times.
    if (Opens(lv, p) && p->subhead != nullptr) return {p, r.e - 1, LastSub(p), p->subcount - 1};
    return ElementRow(p, r.e - 1);
}

Row LastRow(const ZEL_EXLISTVIEW* lv) {
    if (lv->head == nullptr) return {};
    ZEL_EXLV_ELEMENT* el = lv->head;
    int e = 0;
    for (; el->next != nullptr; el = el->next) ++e;
    if (Opens(lv, el) && el->subhead != nullptr) return {el, e, LastSub(el), el->subcount - 1};
    return ElementRow(el, e);
}

// The row at the position; empty when the position names no row.
Row RowAt(const ZEL_EXLISTVIEW* lv, int issub, int element, int sub) {
    ZEL_EXLV_ELEMENT* el = EXLV_GetElement(lv, element);
    if (el == nullptr) return {};
    if (!issub) return ElementRow(el, element);
    // A sub-element under a closed element exists in the chain but is no row.
    if (!Opens(lv, el) || sub < 0) return {};
    ZEL_EXLV_SUBELEMENT* s = el->subhead;
    for (int i = 0; s != nullptr && i < sub; ++i) s = s->next;
    return s != nullptr ? Row{el, element, s, sub} : Row{};
}

// The scroll position is kept as indices, not pointers, so deleting a record cannot leave it
// dangling. It can name a row that is gone, and the result is then empty until EXLV_ClampFirstRow
// repairs it.
Row FirstRow(const ZEL_EXLISTVIEW* lv) {
    return RowAt(lv, lv->firstissub, lv->firstelement, lv->firstsub);
}

void SetFirst(ZEL_EXLISTVIEW* lv, const Row& r) {
    lv->firstelement = r.e;
    lv->firstissub = r.sub != nullptr ? 1 : 0;
    lv->firstsub = r.sub != nullptr ? r.s : 0;
}

bool IsFirst(const ZEL_EXLISTVIEW* lv, const Row& r) {
    return lv->firstelement == r.e && lv->firstissub == (r.sub != nullptr ? 1 : 0) &&
           (r.sub == nullptr || lv->firstsub == r.s);
}

// The same key as Row::Order, but taken from the stored indices, so it can be compared even when
// they name no existing row.
auto FirstOrder(const ZEL_EXLISTVIEW* lv) {
    return std::make_tuple(lv->firstelement, lv->firstissub ? lv->firstsub + 1 : 0);
}

// Finds the furthest scroll position that leaves no gap under the last row, by adding heights from
// the bottom up. With a view of 100 and five rows of 30, the three last rows cover 90 and the
// fourth from the bottom closes the gap, so the answer is row 1. If all rows together are shorter
// than the view, it is the first row.
Row Greatest(const ZEL_EXLISTVIEW* lv) {
    if (lv->head == nullptr) return {};
    int s = 0;
    for (Row r = LastRow(lv); r; r = Prev(lv, r)) {
        if (lv->height - s <= r.Height()) return r;
        s += r.Height();
    }
    return ElementRow(lv->head, 0);
}

// Links `node` into the chain at head by the key the order uses: before the first greater one
// in a sorted chain, else at the end.
template <class Node, class Key>
void Link(Node*& head, Node* node, bool sorted, Key key) {
    Node* before = nullptr;
    Node* last = nullptr;
    for (Node* n = head; n != nullptr; n = n->next) {
        // Strictly greater, so a node with an equal key goes behind those already there: 5 put
        // into 2, 5, 9 lands before the 9.
        if (sorted && key(n) > key(node)) {
            before = n;
            break;
        }
        last = n;
    }
    if (before != nullptr) {
        node->next = before;
        // The old predecessor is read here and in the next step, so before->prev may be
        // overwritten only at the end.
        node->prev = before->prev;
        if (before->prev != nullptr)
            before->prev->next = node;
        else
            head = node;
        before->prev = node;
        return;
    }
    // In an empty chain last is null and the node becomes the head. The node's next is not written
    // on this path, so it must arrive null.
    node->prev = last;
    if (last != nullptr)
        last->next = node;
    else
        head = node;
}

// What an update takes over of an element or a sub-element record.
template <class Record>
void CopyLook(Record* to, const Record* from) {
    // Identity, links, flag and sub-elements are left out on purpose: an update must not move a
    // record within its chain or cut off what hangs on it.
    to->height = from->height;
    to->iconbmp = from->iconbmp;
    to->statebmp = from->statebmp;
    ZEL_CopyText(to->name, sizeof to->name, from->name);
    ZEL_CopyText(to->text, sizeof to->text, from->text);
}

}  // namespace

ZEL_EXLV_ELEMENT* EXLV_AddElement(ZEL_EXLISTVIEW* lv, const ZEL_EXLV_ELEMENT* rec) {
    int found = 0;
    // An id already in the list is updated in place, so ids stay unique and pointers to the
    // element stay valid.
    if (ZEL_EXLV_ELEMENT* el = EXLV_FindElement(lv, rec->id, &found); found) {
        CopyLook(el, rec);
        // In a tree the flag is the open state, which an update must not reset; the other kinds
        // take the new flag.
        if (lv->kind != EXLV_KIND_TREE) el->flag = rec->flag;
        return el;
    }
    auto* el = static_cast<ZEL_EXLV_ELEMENT*>(ZEL_Alloc(sizeof(ZEL_EXLV_ELEMENT), ZEL_Here()));
    el->id = rec->id;
    el->flag = rec->flag;
    CopyLook(el, rec);
    Link(lv->head, el, lv->sorted == 1, [](const ZEL_EXLV_ELEMENT* n) { return n->id; });
    lv->count = ZEL_ChainLength(lv->head);
    return el;
}

ZEL_EXLV_SUBELEMENT* EXLV_AddSubElement(ZEL_EXLISTVIEW* lv, const ZEL_EXLV_SUBELEMENT* rec) {
    int found = 0;
    ZEL_EXLV_ELEMENT* el = EXLV_FindElement(lv, rec->parentid, &found);
    // A sub-element needs its parent in the list first; without it nothing is allocated.
    if (!found) return nullptr;
    // The key has to be unique within its parent only; the same key may occur under another
    // element.
    ZEL_EXLV_SUBELEMENT* sub = EXLV_FindSubElement(lv, rec->parentid, rec->key, &found);
    if (!found) {
        sub = static_cast<ZEL_EXLV_SUBELEMENT*>(ZEL_Alloc(sizeof(ZEL_EXLV_SUBELEMENT), ZEL_Here()));
        sub->parentid = rec->parentid;
        sub->key = rec->key;
        Link(el->subhead, sub, lv->sorted == 1, [](const ZEL_EXLV_SUBELEMENT* n) { return n->key; });
    }
    CopyLook(sub, rec);
    el->subcount = ZEL_ChainLength(el->subhead);
    return sub;
}

// The scroll position is not adjusted here, so it may name a missing row afterwards;
// EXLV_ClampFirstRow brings it back into range.
int EXLV_DeleteElement(ZEL_EXLISTVIEW* lv, int id) {
    int found = 0;
    ZEL_EXLV_ELEMENT* el = EXLV_FindElement(lv, id, &found);
    if (!found) return 0;
    EXLV_ClearSubElements(lv, el);  // never leaves sub-elements behind unreachable
    ZEL_ChainUnlink(lv->head, el);
    ZEL_Free(el);
    --lv->count;
    return 1;
}

int EXLV_DeleteSubElement(ZEL_EXLISTVIEW* lv, int id, int key) {
    int found = 0;
    ZEL_EXLV_SUBELEMENT* sub = EXLV_FindSubElement(lv, id, key, &found);
    if (!found) return 0;
    // Cannot fail, because the sub-element was just found under this very element.
    ZEL_EXLV_ELEMENT* el = EXLV_FindElement(lv, id, &found);
    ZEL_ChainUnlink(el->subhead, sub);
    ZEL_Free(sub);
    // Kept equal to the chain's length, since Prev and LastRow take the last index from it.
    --el->subcount;
    return 1;
}

int EXLV_ClearSubElements(ZEL_EXLISTVIEW*, ZEL_EXLV_ELEMENT* element) {
    for (ZEL_EXLV_SUBELEMENT* s = element->subhead; s != nullptr;) {
        // Read before the record is freed, as the link is gone with it.
        ZEL_EXLV_SUBELEMENT* next = s->next;
        ZEL_Free(s);
        s = next;
    }
    element->subhead = nullptr;
    // Head and count are reset together, so the element can be filled again at once.
    element->subcount = 0;
    return 1;
}

// Returns 1 if there was anything to delete, 0 for a list already empty.
int EXLV_DeleteAllElements(ZEL_EXLISTVIEW* lv) {
    const int any = lv->head != nullptr ? 1 : 0;
    for (ZEL_EXLV_ELEMENT* el = lv->head; el != nullptr;) {
        ZEL_EXLV_ELEMENT* next = el->next;
        EXLV_ClearSubElements(lv, el);
        ZEL_Free(el);
        el = next;
    }
    lv->head = nullptr;
    lv->count = 0;
    return any;
}

int EXLV_CountElements(const ZEL_EXLISTVIEW* lv) {
    return ZEL_ChainLength(lv->head);
}

ZEL_EXLV_ELEMENT* EXLV_FindElement(const ZEL_EXLISTVIEW* lv, int id, int* found) {
    for (ZEL_EXLV_ELEMENT* el = lv->head; el != nullptr; el = el->next)
        if (el->id == id) {
            *found = 1;
            return el;
        }
    *found = 0;
    return nullptr;
}

// A missing id returns the number of elements, not -1: with three elements the result is 3 and
// found is 0. The caller has to look at found before using the index.
int EXLV_IndexOfElement(const ZEL_EXLISTVIEW* lv, int id, int* found) {
    int i = 0;
    for (const ZEL_EXLV_ELEMENT* el = lv->head; el != nullptr; el = el->next, ++i)
        if (el->id == id) {
            *found = 1;
            return i;
        }
    *found = 0;
    return i;
}

ZEL_EXLV_ELEMENT* EXLV_GetElement(const ZEL_EXLISTVIEW* lv, int index) {
    ZEL_EXLV_ELEMENT* el = index >= 0 ? lv->head : nullptr;
    // An index past the end runs into the null at the chain's end and returns it, as a negative
    // one does.
    for (int i = 0; el != nullptr && i < index; ++i) el = el->next;
    return el;
}

ZEL_EXLV_SUBELEMENT* EXLV_FindSubElement(const ZEL_EXLISTVIEW* lv, int id, int key, int* found) {
    // This call sets found to 1 for an existing parent, so it is cleared again before the key is
    // searched; otherwise a missing key would pass as found.
    ZEL_EXLV_ELEMENT* el = EXLV_FindElement(lv, id, found);
    *found = 0;
    for (ZEL_EXLV_SUBELEMENT* s = el != nullptr ? el->subhead : nullptr; s != nullptr; s = s->next)
        if (s->key == key) {
            *found = 1;
            return s;
        }
    return nullptr;
}

int EXLV_IndexOfSubElement(const ZEL_EXLISTVIEW* lv, int id, int key, int* found) {
    ZEL_EXLV_ELEMENT* el = EXLV_FindElement(lv, id, found);
    *found = 0;
    int i = 0;
    for (const ZEL_EXLV_SUBELEMENT* s = el != nullptr ? el->subhead : nullptr; s != nullptr; s = s->next, ++i)
        if (s->key == key) {
            *found = 1;
            return i;
        }
    // The number of sub-elements passed, or 0 if the parent is missing; found tells these from a
    // real index.
    return i;
}

ZEL_EXLV_SUBELEMENT* EXLV_GetSubElement(const ZEL_EXLISTVIEW* lv, int id, int index) {
    int found = 0;
    ZEL_EXLV_ELEMENT* el = EXLV_FindElement(lv, id, &found);
    ZEL_EXLV_SUBELEMENT* s = el != nullptr && index >= 0 ? el->subhead : nullptr;
    for (int i = 0; s != nullptr && i < index; ++i) s = s->next;
    return s;
}

// Returns the index of the last element it closed, or -1 if none was open. The first row may have
// been a sub-element that is now hidden, so EXLV_ClampFirstRow belongs after it.
int EXLV_CloseAll(ZEL_EXLISTVIEW* lv) {
    int last = -1, i = 0;
    for (ZEL_EXLV_ELEMENT* el = lv->head; el != nullptr; el = el->next, ++i)
        if (el->flag == 1) {
            el->flag = 0;
            last = i;
        }
    return last;
}

int EXLV_CountRows(const ZEL_EXLISTVIEW* lv) {
    int rows = 0;
    for (const ZEL_EXLV_ELEMENT* el = lv->head; el != nullptr; el = el->next)
        rows += 1 + (Opens(lv, el) ? el->subcount : 0);
    return rows;
}

int EXLV_CountRowsAbove(const ZEL_EXLISTVIEW* lv) {
    int rows = 0, i = 0;
    const ZEL_EXLV_ELEMENT* el = lv->head;
    for (; el != nullptr && i < lv->firstelement; el = el->next, ++i)
        rows += 1 + (Opens(lv, el) ? el->subcount : 0);
    // Inside an open element its own row and the sub-elements before the first one lie above: with
    // firstsub 1 that is the element's row and sub-element 0, so 2 rows.
    if (el != nullptr && lv->firstissub && Opens(lv, el)) rows += lv->firstsub + 1;
    return rows;
}

void EXLV_GetLastFirstRow(const ZEL_EXLISTVIEW* lv, int* element, int* issub, int* sub) {
    // For an empty list all three results are 0, the same as for the first element's row.
    const Row r = Greatest(lv);
    *element = r.e;
    *issub = r.sub != nullptr ? 1 : 0;
    *sub = r.sub != nullptr ? r.s : 0;
}

int EXLV_ClampFirstRow(ZEL_EXLISTVIEW* lv) {
    // A sub-element row that is gone (its element closed, or it was removed) gives way to its
    // element's row, so that the list never starts at a row that does not exist.
    if (lv->firstissub && !FirstRow(lv) && EXLV_GetElement(lv, lv->firstelement) != nullptr) {
        SetFirst(lv, ElementRow(EXLV_GetElement(lv, lv->firstelement), lv->firstelement));
        // Goes one level deep at most, because firstissub is 0 now. The result is 0 whatever the
        // inner call returns, since the position has already moved.
        EXLV_ClampFirstRow(lv);
        return 0;
    }
    const Row greatest = Greatest(lv);
    // Comparing keys also catches an index past the end: position 7 with a greatest of 3 is set to
    // 3.
    if (FirstOrder(lv) <= greatest.Order()) return 1;
    SetFirst(lv, greatest);
    return 0;
}

int EXLV_LineScroll(ZEL_EXLISTVIEW* lv, int down) {
    const Row first = FirstRow(lv);
    // Scrolling down stops at the greatest first row, not at the last row; scrolling up stops
    // where Prev finds nothing.
    if (!first || (down && IsFirst(lv, Greatest(lv)))) return 0;
    const Row to = down ? Next(lv, first) : Prev(lv, first);
    if (!to) return 0;
    SetFirst(lv, to);
    return 1;
}

int EXLV_PageScroll(ZEL_EXLISTVIEW* lv, int down) {
    const Row first = FirstRow(lv);
    if (!first) return down ? 0 : 1;
    if (!down) {
        // The top of the list is the answer if the rows above do not fill a whole view.
        Row to = ElementRow(lv->head, 0);
        int s = 0;
        for (Row r = Prev(lv, first); r; r = Prev(lv, r)) {
            s += r.Height();
            // With a view of 100 and rows of 30, the sums 30, 60 and 90 are too small and 120 is
            // enough, so the page goes up four rows.
            if (s >= lv->height) {
                to = r;
                break;
            }
        }
        SetFirst(lv, to);
        return 1;
    }
    const Row greatest = Greatest(lv);
    int s = 0;
    for (Row r = first; r; r = Next(lv, r)) {
        // The sum covers the rows before r, so r is the first row lying wholly below the view. The
        // greatest first row caps it, so that no gap opens at the bottom.
        if (s >= lv->height) {
            SetFirst(lv, r.Order() <= greatest.Order() ? r : greatest);
            return 1;
        }
        s += r.Height();
    }
    // The rows ran out before filling the view, so the end is reached; 0 tells that nothing moved.
    if (IsFirst(lv, greatest)) return 0;
    SetFirst(lv, greatest);
    return 1;
}

int EXLV_GetRowTop(const ZEL_EXLISTVIEW* lv, int issub, int element, int sub, int* top) {
    *top = lv->height;
    const Row target = RowAt(lv, issub, element, sub);
    if (!target) return 0;
    int t = 0;
    // The walk starts at the first shown row, so a target scrolled out above is not met. It then
    // returns 0 with top left at the view's height, just outside.
    for (Row r = FirstRow(lv); r && t <= lv->height; r = Next(lv, r)) {
        if (r.Order() == target.Order()) {
            if (t > lv->height - target.el->height) return 0;
            *top = t;
            return 1;
        }
        t += r.Height();
    }
    return 0;
}

int EXLV_HitTest(const ZEL_EXLISTVIEW* lv, int y, int* issub, int* id) {
    int t = 0;
    for (Row r = FirstRow(lv); r && t < y; r = Next(lv, r)) {
        const int b = t + r.Height();
        // Both edges are excluded: with rows of 30, y = 45 hits the second row, while y = 30 lies
        // on the border and hits none. For a sub-element the id returned is that of its element.
        if (t < y && y < b) {
            *issub = r.sub != nullptr ? 1 : 0;
            *id = r.el->id;
            return 1;
        }
        t = b;
    }
    return 0;
}
