/*
 * Checks a doubly linked list that hands out zeroed nodes and reuses removed ones through a free
 * list, and a queue that links nodes the caller owns. The fixture prepares one list of Item-sized
 * nodes before a test and frees it afterwards. The list tests push, insert or remove through it,
 * then compare the values read along next with those read along prev, so a fault in either chain
 * shows. The queue calls also run on a PoolList.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/poollist.h"

namespace {

struct Item {
    // Must stay the first member: the list returns PoolNode pointers that are cast straight to
    // Item, which holds only while links is at offset zero.
    PoolNode links;
    int value;
};

class Pool : public ::testing::Test {
protected:
    void SetUp() override { pool_Init(&list, sizeof(Item)); }
    void TearDown() override { pool_FreeAll(&list); }

    Item* back(int v) {
        auto* it = reinterpret_cast<Item*>(pool_PushBack(&list));
        it->value = v;
        return it;
    }
    std::vector<int> values() const {
        std::vector<int> out;
        for (PoolNode* n = list.head; n; n = n->next) out.push_back(reinterpret_cast<Item*>(n)->value);
        return out;
    }
    std::vector<int> valuesBackwards() const {
        std::vector<int> out;
        // Walks from the tail but inserts at the front, so the result is in head-to-tail order and
        // compares directly with values().
        for (PoolNode* n = list.tail; n; n = n->prev)
            out.insert(out.begin(), reinterpret_cast<Item*>(n)->value);
        return out;
    }

    PoolList list;
};

TEST_F(Pool, PushFrontAndBack) {
    EXPECT_EQ(pool_IsEmpty(&list), 1);
    back(2);
    back(3);
    auto* front = reinterpret_cast<Item*>(pool_PushFront(&list));
    EXPECT_EQ(front->value, 0);  // cleared
    front->value = 1;
    EXPECT_EQ(values(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(valuesBackwards(), values());
    EXPECT_EQ(pool_Count(&list), 3u);
    EXPECT_EQ(pool_IsEmpty(&list), 0);
}

TEST_F(Pool, RemovingTheOnlyNodeRecyclesIt) {
    Item* only = back(7);
    EXPECT_EQ(pool_Remove(&list, &only->links), nullptr);
    EXPECT_EQ(pool_IsEmpty(&list), 1);
    EXPECT_EQ(list.tail, nullptr);
    Item* again = reinterpret_cast<Item*>(pool_PushBack(&list));
    EXPECT_EQ(again, only);
    // The 7 stored before the removal is gone, so a recycled node is cleared just like a new one.
    EXPECT_EQ(again->value, 0);
    EXPECT_EQ(pool_Remove(&list, nullptr), nullptr);
}

TEST_F(Pool, RemoveReturnsTheFollower) {
    back(1);
    Item* mid = back(2);
    Item* last = back(3);
    EXPECT_EQ(pool_Remove(&list, &mid->links), &last->links);
    EXPECT_EQ(values(), (std::vector<int>{1, 3}));
    EXPECT_EQ(pool_Remove(&list, &last->links), nullptr);
    EXPECT_EQ(values(), (std::vector<int>{1}));
    EXPECT_EQ(valuesBackwards(), values());
    // The free list holds both, most recent first.
    EXPECT_EQ(list.freeList, &last->links);
    EXPECT_EQ(list.freeList->next, &mid->links);
    EXPECT_EQ(list.freeList->prev, nullptr);
}

TEST_F(Pool, InsertBefore) {
    Item* first = back(2);
    back(4);
    auto* head = reinterpret_cast<Item*>(pool_InsertBefore(&list, &first->links));
    head->value = 1;
    EXPECT_EQ(list.head, &head->links);
    // A null position appends at the tail.
    auto* tail = reinterpret_cast<Item*>(pool_InsertBefore(&list, nullptr));
    tail->value = 5;
    // The list is 1, 2, 4, 5 here and tail's prev is the 4, so the new node lands between 2 and 4.
    auto* mid = reinterpret_cast<Item*>(pool_InsertBefore(&list, tail->links.prev));
    mid->value = 3;
    EXPECT_EQ(values(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(valuesBackwards(), values());

    PoolList empty;
    pool_Init(&empty, sizeof(Item));
    PoolNode* only = pool_InsertBefore(&empty, nullptr);
    EXPECT_EQ(empty.head, only);
    EXPECT_EQ(empty.tail, only);
    pool_FreeAll(&empty);
}

TEST_F(Pool, FreeAllEmptiesBothLists) {
    back(1);
    Item* two = back(2);
    pool_Remove(&list, &two->links);
    pool_FreeAll(&list);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
    EXPECT_EQ(list.freeList, nullptr);
    // The node size survives, and TearDown frees the emptied list again, so a second pool_FreeAll
    // must be harmless.
    EXPECT_EQ(list.nodeSize, sizeof(Item));
}

TEST_F(Pool, TinyNodeSizeStillHoldsTheLinks) {
    PoolList tiny;
    pool_Init(&tiny, 1);
    PoolNode* a = pool_PushBack(&tiny);
    PoolNode* b = pool_PushBack(&tiny);
    // Storing this link in a one-byte node would write past its end, so the requested size has to
    // be raised.
    EXPECT_EQ(a->next, b);
    pool_FreeAll(&tiny);
}

TEST(Queue, PushAndPop) {
    PoolNode a{}, b{}, c{};
    PoolQueue q;
    EXPECT_EQ(queue_PopNode(&q), nullptr);
    queue_PushNode(&q, &a);
    EXPECT_EQ(queue_PopNode(&q), &a);
    EXPECT_EQ(q.head, nullptr);
    // A tail left behind here would make the next push link to a node that is no longer queued.
    EXPECT_EQ(q.tail, nullptr);
    queue_PushNode(&q, &a);
    queue_PushNode(&q, &b);
    queue_PushNode(&q, &c);
    EXPECT_EQ(b.prev, &a);
    EXPECT_EQ(queue_PopNode(&q), &a);
    EXPECT_EQ(q.head->prev, nullptr);
    EXPECT_EQ(queue_PopNode(&q), &b);
    EXPECT_EQ(queue_PopNode(&q), &c);
    EXPECT_EQ(queue_PopNode(&q), nullptr);
}

TEST(Queue, AListServesAsAQueue) {
    PoolList list;
    pool_Init(&list, sizeof(PoolNode));
    // A stack node the list did not allocate, so it is popped again and pool_FreeAll is not called
    // on this list.
    PoolNode n{};
    queue_PushNode(&list, &n);
    EXPECT_EQ(pool_Count(&list), 1u);
    EXPECT_EQ(queue_PopNode(&list), &n);
    EXPECT_EQ(pool_IsEmpty(&list), 1);
}

}  // namespace
