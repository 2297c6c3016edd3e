/*
 * Sorts small lists of keyed records in both directions and reads back either the keys or the
 * order of insertion. The fixture stores each record's insertion index in its word a, which is how
 * equal keys are told apart and how a test sees that a key and its word moved together. A list has
 * to be filled or created before it is read. Teardown destroys it while the heaps member is still
 * alive.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "session/sortlist.h"
#include "testkit/heaps.h"

namespace {

class SortList : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(heaps.ok); }
    void TearDown() override { sortlist_Destroy(&list); }
    // Replaces the list of any earlier fill, so one test can run many inputs. The tests pass at
    // most 64 keys, so the capacity never refuses one.
    void fill(const std::vector<int32_t>& keys) {
        sortlist_Destroy(&list);
        list = sortlist_Create(64);
        ASSERT_NE(list, nullptr);
        for (size_t i = 0; i < keys.size(); ++i) sortlist_Add(list, keys[i], i, 0, 0);
    }
    std::vector<int32_t> keys() const {
        std::vector<int32_t> k;
        for (int32_t i = 0; i < list->count; ++i) k.push_back(list->records[i].key);
        return k;
    }
    std::vector<uintptr_t> order() const {
        std::vector<uintptr_t> o;
        for (int32_t i = 0; i < list->count; ++i) o.push_back(list->records[i].a);
        return o;
    }
    GlobalHeaps heaps;
    SortedList* list = nullptr;
};

TEST_F(SortList, SmallListsAndKnownOrders) {
    struct Case {
        std::vector<int32_t> in, ascending, descending;
    };
    const Case cases[] = {
        {{}, {}, {}},
        {{5}, {5}, {5}},
        {{3, 1, 2}, {1, 2, 3}, {3, 2, 1}},
    };
    for (const Case& c : cases) {
        fill(c.in);
        sortlist_SortAscending(list);
        EXPECT_EQ(keys(), c.ascending);
        fill(c.in);
        sortlist_SortDescending(list);
        EXPECT_EQ(keys(), c.descending);
    }
}

// Below 9 records the only pass has gap 1: ties come out reversed
// ascending and kept descending.
TEST_F(SortList, Ties) {
    fill({7, 7});
    sortlist_SortDescending(list);
    EXPECT_EQ(order(), (std::vector<uintptr_t>{0, 1}));
    sortlist_SortAscending(list);
    EXPECT_EQ(order(), (std::vector<uintptr_t>{1, 0}));
    // The 4s go in as records 0, 2, 4 and 6. Ascending gives them back as 6, 4, 2, 0, and the 9s
    // as 5, 1.
    fill({4, 9, 4, 1, 4, 9, 4, 2});
    sortlist_SortAscending(list);
    EXPECT_EQ(order(), (std::vector<uintptr_t>{3, 7, 6, 4, 2, 0, 5, 1}));
    fill({4, 9, 4, 1, 4, 9, 4, 2});
    sortlist_SortDescending(list);
    EXPECT_EQ(order(), (std::vector<uintptr_t>{1, 5, 0, 2, 4, 6, 7, 3}));
}

TEST_F(SortList, Gaps) {
    EXPECT_EQ(sortlist_StartGap(8), 1);
    EXPECT_EQ(sortlist_StartGap(9), 4);
    EXPECT_EQ(sortlist_StartGap(40), 13);
    // Dividing the start gap by three walks 13, 4, 1, so the walk ends on the gap of 1.
    EXPECT_EQ(sortlist_StartGap(40) / 3, 4);
    EXPECT_EQ(sortlist_StartGap(40) / 9, 1);
}

TEST_F(SortList, RandomListsComeOutSorted) {
    std::mt19937 rng(3);
    for (int round = 0; round < 300; ++round) {
        std::vector<int32_t> in(rng() % 65);
        // Twenty possible values over up to 64 records make ties common. The cast comes first so
        // that the subtraction is signed.
        for (int32_t& k : in) k = static_cast<int32_t>(rng() % 20) - 10;
        fill(in);
        sortlist_SortAscending(list);
        std::vector<int32_t> want = in;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(keys(), want);
        // Whole records move: each key still has its word.
        for (int32_t i = 0; i < list->count; ++i) EXPECT_EQ(list->records[i].key, in[list->records[i].a]);
        // This sort starts from the ascending result, not from the random input.
        sortlist_SortDescending(list);
        std::reverse(want.begin(), want.end());
        EXPECT_EQ(keys(), want);
    }
}

TEST_F(SortList, FullNegativeAndReuse) {
    list = sortlist_Create(2);
    ASSERT_NE(list, nullptr);
    EXPECT_NE(sortlist_Add(list, 1, 0, 0, 0), nullptr);
    EXPECT_NE(sortlist_Add(list, 2, 0, 0, 0), nullptr);
    EXPECT_EQ(sortlist_Add(list, 3, 0, 0, 0), nullptr);
    EXPECT_EQ(list->count, 2);
    sortlist_Clear(list);
    EXPECT_EQ(list->count, 0);
    // A negative capacity gives a valid list that holds nothing, not a failure.
    SortedList* none = sortlist_Create(-5);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->capacity, 0);
    EXPECT_EQ(sortlist_Add(none, 1, 0, 0, 0), nullptr);
    sortlist_Destroy(&none);
    EXPECT_EQ(none, nullptr);
    sortlist_Destroy(&none);  // already none
    EXPECT_EQ(sortlist_Create(0x7FFFFFFF), nullptr);
}

}  // namespace
