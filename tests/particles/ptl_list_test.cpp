// The particle list: each operation's links, count and cursor, on nodes of
// the system heap and of a game heap.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "particles/ptl_list.h"
#include "testkit/heaps.h"

namespace {

// Turns a number into a pointer that is stored and compared but not followed. Tests use numbers
// from 1 up, because a null value would look like the end of a walk.
void* V(uintptr_t n) { return reinterpret_cast<void*>(n); }

// The values head to tail, checked against the links tail to head, the
// owner and sentinel marks of every node, and the count.
std::vector<uintptr_t> Walk(const PtlList& list) {
    std::vector<uintptr_t> forward, backward;
    EXPECT_EQ(list.head.sentinel, 1u);
    EXPECT_EQ(list.tail.sentinel, 1u);
    // The null test ends the walk at a broken link, so the failure shows up as a wrong result and
    // not as a crash.
    for (const PtlListNode* n = list.head.next; n && n != &list.tail; n = n->next) {
        EXPECT_EQ(n->sentinel, 0u);
        EXPECT_EQ(n->list, &list);
        forward.push_back(reinterpret_cast<uintptr_t>(n->value));
    }
    for (const PtlListNode* n = list.tail.previous; n && n != &list.head; n = n->previous)
        backward.insert(backward.begin(), reinterpret_cast<uintptr_t>(n->value));
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(ptl_ListCount(&list), static_cast<int32_t>(forward.size()));
    return forward;
}

// Where the cursor is: "none", "head", "tail" or the value of its node.
std::string Cursor(const PtlList& list) {
    if (!list.cursor) return "none";
    // The sentinels are told apart by address before a value is read, since they hold no element.
    if (list.cursor == &list.head) return "head";
    if (list.cursor == &list.tail) return "tail";
    return std::to_string(reinterpret_cast<uintptr_t>(list.cursor->value));
}

// Runs each test twice: with false the list stays as constructed and takes its nodes from new,
// with true they come from a MemHeap set up for the test.
class PtlListTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (!GetParam()) return;
        heaps = std::make_unique<GlobalHeaps>(0x100000, 0x10000, 0x10000);
        ASSERT_EQ(mem_InitHeap(&heap, 700, 0x10000, "list test"), 0);
        ptl_ListInit(&list, &heap);
    }
    void TearDown() override {
        // The nodes have to go back before the heap they live in is released.
        ptl_ListClear(&list);
        if (GetParam()) mem_ReleaseHeap(&heap);
    }
    void Fill(std::initializer_list<uintptr_t> values) {
        // A failed ASSERT leaves only this helper, so the calling test goes on with a shorter
        // list.
        for (uintptr_t v : values) ASSERT_NE(ptl_ListAppend(&list, V(v)), nullptr);
    }

    // Members are destroyed in reverse order, so the list goes before the heap and the global
    // heaps its nodes may depend on.
    std::unique_ptr<GlobalHeaps> heaps;
    MemHeap heap{};
    PtlList list;
};

TEST_P(PtlListTest, EachOperationKeepsTheLinksCountAndCursorRule) {
    // Each case appends start, applies run, then compares the elements and the cursor's place with
    // values and cursor.
    struct Case {
        const char* name;
        std::vector<uintptr_t> start;
        std::function<void(PtlList*)> run;
        std::vector<uintptr_t> values;
        std::string cursor;
    };
    // The cursor rule behind the expected places: a fresh list has its cursor on the head, and
    // inserting does not move it. Removing the cursor's node or clearing the list leaves none, and
    // the next node inserted then becomes the cursor. An insert before null or before a sentinel
    // goes to the end.
    const Case cases[] = {
        {"empty", {}, [](PtlList*) {}, {}, "head"},
        {"appended in order, cursor left at the head",
         {},
         [](PtlList* l) {
             ptl_ListAppend(l, V(1));
             ptl_ListAppend(l, V(2));
         },
         {1, 2},
         "head"},
        {"before a node",
         {1, 2},
         [](PtlList* l) { ptl_ListInsertBefore(l, V(9), ptl_ListNth(l, 1)); },
         {1, 9, 2},
         "head"},
        {"before the first",
         {1, 2},
         [](PtlList* l) { ptl_ListInsertBefore(l, V(9), ptl_ListNth(l, 0)); },
         {9, 1, 2},
         "head"},
        {"no node: before the tail",
         {1, 2},
         [](PtlList* l) { ptl_ListInsertBefore(l, V(9), nullptr); },
         {1, 2, 9},
         "head"},
        {"a sentinel: before the tail",
         {1, 2},
         [](PtlList* l) { ptl_ListInsertBefore(l, V(9), &l->head); },
         {1, 2, 9},
         "head"},
        {"removing the cursor's node leaves none",
         {1, 2},
         [](PtlList* l) {
             // Moves the cursor from the head onto the first element; otherwise the removal would
             // not touch it.
             ptl_ListFirstNode(l, true);
             EXPECT_EQ(ptl_ListRemove(l, ptl_ListNth(l, 0)), V(1));
         },
         {2},
         "none"},
        {"removing another keeps the cursor",
         {1, 2},
         [](PtlList* l) {
             ptl_ListFirstNode(l, true);
             EXPECT_EQ(ptl_ListRemove(l, ptl_ListNth(l, 1)), V(2));
         },
         {1},
         "1"},
        {"an insert into a list of no cursor becomes it",
         {1, 2},
         [](PtlList* l) {
             ptl_ListFirstNode(l, true);
             ptl_ListRemove(l, ptl_ListNth(l, 0));
             // The node now at position 0 holds 2, so 7 goes in front of it and, with no cursor
             // set, becomes the cursor.
             ptl_ListInsertBefore(l, V(7), ptl_ListNth(l, 0));
         },
         {7, 2},
         "7"},
        {"an append into a list of no cursor becomes it",
         {1, 2},
         [](PtlList* l) {
             ptl_ListClear(l);
             // The first append takes the empty cursor; the second finds it set and leaves it, so
             // it ends on 5.
             ptl_ListAppend(l, V(5));
             ptl_ListAppend(l, V(6));
         },
         {5, 6},
         "5"},
        {"clear", {1, 2}, [](PtlList* l) { ptl_ListClear(l); }, {}, "none"},
        {"first without the flag leaves the cursor",
         {1, 2},
         [](PtlList* l) { EXPECT_EQ(ptl_ListFirstValue(l, false), V(1)); },
         {1, 2},
         "head"},
        {"first with the flag sets it",
         {1, 2},
         [](PtlList* l) { EXPECT_EQ(ptl_ListFirstValue(l, true), V(1)); },
         {1, 2},
         "1"},
    };
    for (const Case& c : cases) {
        // Clearing gives back the nodes of the case before while the list still has its links. The
        // init is needed as well: it puts the cursor back on the head, where clearing alone would
        // leave none.
        ptl_ListClear(&list);
        ptl_ListInit(&list, GetParam() ? &heap : nullptr);
        for (uintptr_t v : c.start) ASSERT_NE(ptl_ListAppend(&list, V(v)), nullptr) << c.name;
        c.run(&list);
        EXPECT_EQ(Walk(list), c.values) << c.name;
        EXPECT_EQ(Cursor(list), c.cursor) << c.name;
    }
}

TEST_P(PtlListTest, NthFindAndPeekAnswerNoneOffTheElements) {
    Fill({10, 20, 30});
    EXPECT_EQ(ptl_ListNth(&list, 0)->value, V(10));
    EXPECT_EQ(ptl_ListNth(&list, 2)->value, V(30));
    EXPECT_EQ(ptl_ListNth(&list, 3), nullptr);
    EXPECT_EQ(ptl_ListNth(&list, -1), nullptr);
    EXPECT_EQ(ptl_ListFind(&list, V(20)), ptl_ListNth(&list, 1));
    EXPECT_EQ(ptl_ListFind(&list, V(40)), nullptr);
    EXPECT_EQ(ptl_ListPeek(ptl_ListNth(&list, 1)), ptl_ListNth(&list, 2));
    // The node behind the last element is the tail sentinel, which is answered as null and not
    // handed out.
    EXPECT_EQ(ptl_ListPeek(ptl_ListNth(&list, 2)), nullptr);
    EXPECT_EQ(ptl_ListPeek(&list.tail), nullptr);
    EXPECT_EQ(ptl_ListPeek(nullptr), nullptr);

    // The first of equal values; a removed node's value is gone.
    ptl_ListAppend(&list, V(20));
    // The list is now 10, 20, 30, 20, and the search from the head meets the older 20 at position
    // 1.
    EXPECT_EQ(ptl_ListFind(&list, V(20)), ptl_ListNth(&list, 1));
    ptl_ListRemove(&list, ptl_ListNth(&list, 1));
    // After the removal the list is 10, 30, 20, so the remaining 20 is at position 2.
    EXPECT_EQ(ptl_ListFind(&list, V(20)), ptl_ListNth(&list, 2));

    // A sentinel, none, or another list's node is not removed.
    PtlList other;
    // The value 10 is in both lists on purpose: the refusal must go by the node's owner, not by
    // its value.
    ptl_ListAppend(&other, V(10));
    for (PtlListNode* n :
         {&list.head, &list.tail, static_cast<PtlListNode*>(nullptr), ptl_ListNth(&other, 0)})
        EXPECT_EQ(ptl_ListRemove(&list, n), nullptr);
    // Refused removals must leave both lists whole, so each is walked with its links and count.
    EXPECT_EQ(Walk(list), (std::vector<uintptr_t>{10, 30, 20}));
    EXPECT_EQ(Walk(other), std::vector<uintptr_t>{10});
}

TEST_P(PtlListTest, TheCursorWalksToTheTailAndStaysThere) {
    EXPECT_EQ(ptl_ListNextNode(&list), nullptr);  // empty: from the head to the tail
    EXPECT_EQ(ptl_ListFirstNode(&list, true), nullptr);
    EXPECT_EQ(ptl_ListNextValue(&list), nullptr);

    // The calls above moved the cursor off the head. The list is empty, so a new init drops no
    // nodes and sets the cursor back for the walk below.
    ptl_ListInit(&list, GetParam() ? &heap : nullptr);
    Fill({1, 2, 3});
    std::vector<uintptr_t> seen;
    for (void* v = ptl_ListNextValue(&list); v; v = ptl_ListNextValue(&list))  // from the head
        seen.push_back(reinterpret_cast<uintptr_t>(v));
    EXPECT_EQ(seen, (std::vector<uintptr_t>{1, 2, 3}));
    EXPECT_EQ(Cursor(list), "tail");
    // Asking again at the tail answers null once more and does not wrap round to the head.
    EXPECT_EQ(ptl_ListNextNode(&list), nullptr);
    EXPECT_EQ(Cursor(list), "tail");

    seen.clear();
    // The flag is what restarts the walk: it moves the cursor from the tail to the first element,
    // from where the next calls go on.
    for (void* v = ptl_ListFirstValue(&list, true); v; v = ptl_ListNextValue(&list))
        seen.push_back(reinterpret_cast<uintptr_t>(v));
    EXPECT_EQ(seen, (std::vector<uintptr_t>{1, 2, 3}));
}

TEST_P(PtlListTest, ALoopTakingTheNextNodeFirstRemovesEveryElement) {
    Fill({1, 2, 3, 4});
    std::vector<uintptr_t> removed;
    for (PtlListNode *n = ptl_ListFirstNode(&list, false), *next = nullptr; n; n = next) {
        // The following node is fetched first because removing n frees it, and its links cannot be
        // read afterwards.
        next = ptl_ListPeek(n);
        if (reinterpret_cast<uintptr_t>(n->value) % 2 == 0)
            removed.push_back(reinterpret_cast<uintptr_t>(ptl_ListRemove(&list, n)));
    }
    EXPECT_EQ(removed, (std::vector<uintptr_t>{2, 4}));
    EXPECT_EQ(Walk(list), (std::vector<uintptr_t>{1, 3}));
    std::vector<uintptr_t> typed;
    // The typed view yields the stored pointers in list order; they are compared as numbers and
    // not dereferenced.
    for (const int* v : ptl_ListValues<int>(&list)) typed.push_back(reinterpret_cast<uintptr_t>(v));
    EXPECT_EQ(typed, (std::vector<uintptr_t>{1, 3}));
}

INSTANTIATE_TEST_SUITE_P(Nodes, PtlListTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "FromAGameHeap" : "FromNew";
                         });

// The nodes are the heap's blocks: they go back to it, and a full heap
// refuses an insert and leaves the list as it was.
TEST(PtlListHeap, NodesComeFromTheHeapAndGoBack) {
    GlobalHeaps heaps(0x100000, 0x10000, 0x10000);
    MemHeap heap{};
    ASSERT_EQ(mem_InitHeap(&heap, 800, 0x1000, "small"), 0);
    {
        // The inner scope ends the list before the heap is probed and released, because its
        // destructor still returns nodes to that heap.
        PtlList list;
        ptl_ListInit(&list, &heap);
        int32_t added = 0;
        while (ptl_ListAppend(&list, V(static_cast<uintptr_t>(added) + 1))) ++added;
        // Makes sure the heap held several nodes before it ran full, so that the refusals below
        // mean something.
        ASSERT_GT(added, 4);
        EXPECT_EQ(ptl_ListCount(&list), added);
        EXPECT_EQ(ptl_ListInsertBefore(&list, V(99), ptl_ListNth(&list, 0)), nullptr);
        EXPECT_EQ(Walk(list).size(), static_cast<size_t>(added));
        // Holds only while fewer than 99 nodes fit, because the loop stores the values 1 up to
        // added. A larger heap would need another marker value here.
        EXPECT_EQ(ptl_ListFind(&list, V(99)), nullptr);
        ptl_ListRemove(&list, ptl_ListNth(&list, 0));
        EXPECT_NE(ptl_ListAppend(&list, V(99)), nullptr);  // the freed block serves again
        ptl_ListClear(&list);
        // The same number must fit again after clearing; a block that was not returned would make
        // one of these appends fail.
        for (int32_t i = 0; i < added; ++i) ASSERT_NE(ptl_ListAppend(&list, V(1)), nullptr) << i;
    }  // the list's end frees the rest
    // Half the heap's size in one piece can be had only if the nodes that filled the heap have
    // been given back.
    void* whole = mem_GetMemHeap(&heap, 0x800, 16, 0, "whole");
    EXPECT_NE(whole, nullptr);
    mem_ReleaseHeap(&heap);
}

}  // namespace
