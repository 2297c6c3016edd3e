/*
 * Hands out nodes from a list's free list first and from malloc only when that is empty; removed
 * nodes go back on the free list, and memory returns to the heap only in pool_FreeAll. The queue
 * functions relink nodes the caller already holds and allocate nothing.
 */
#include "runtime/poollist.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// A node is never smaller than its links, whatever size the caller gave.
size_t blockSize(const PoolList* list) {
    return list->nodeSize < sizeof(PoolNode) ? sizeof(PoolNode) : list->nodeSize;
}

PoolNode* takeNode(PoolList* list) {
    if (PoolNode* n = list->freeList) {
        list->freeList = n->next;
        return n;
    }
    return static_cast<PoolNode*>(std::malloc(blockSize(list)));
}

// Zeroing the whole block also nulls both links, so the two push functions set only the link that
// faces the list.
PoolNode* takeClearedNode(PoolList* list) {
    PoolNode* n = takeNode(list);
    if (n) std::memset(n, 0, blockSize(list));
    return n;
}

}  // namespace

// Forgets nodes without freeing them, so a list in use goes through pool_FreeAll first. The size
// must also stay fixed while nodes are kept, since a reused node keeps its old block.
void pool_Init(PoolList* list, uint32_t nodeSize) {
    list->head = list->tail = list->freeList = nullptr;
    list->nodeSize = nodeSize;
}

PoolNode* pool_PushFront(PoolList* list) {
    PoolNode* n = takeClearedNode(list);
    if (!n) return nullptr;
    n->next = list->head;
    if (list->head)
        list->head->prev = n;
    else
        list->tail = n;
    list->head = n;
    return n;
}

PoolNode* pool_PushBack(PoolList* list) {
    PoolNode* n = takeClearedNode(list);
    if (!n) return nullptr;
    n->prev = list->tail;
    if (list->tail)
        list->tail->next = n;
    else
        list->head = n;
    list->tail = n;
    return n;
}

// A null position appends at the tail. Unlike the pushes, this leaves the payload uncleared: a
// reused node still holds old contents, so the caller fills it in.
PoolNode* pool_InsertBefore(PoolList* list, PoolNode* position) {
    PoolNode* n = takeNode(list);
    if (!n) return nullptr;
    if (!position) {
        n->next = nullptr;
        n->prev = list->tail;
        if (list->tail)
            list->tail->next = n;
        else
            list->head = n;
        list->tail = n;
        return n;
    }
    n->next = position;
    n->prev = position->prev;
    if (position->prev)
        position->prev->next = n;
    else
        list->head = n;
    position->prev = n;
    return n;
}

// Returns the node that followed, so a loop can remove while walking; the removed node's own next
// now links the free list.
PoolNode* pool_Remove(PoolList* list, PoolNode* node) {
    if (!node) return nullptr;
    PoolNode* following = node->next;
    if (node->prev)
        node->prev->next = following;
    else
        list->head = following;
    if (following)
        following->prev = node->prev;
    else
        list->tail = node->prev;
    node->prev = nullptr;
    node->next = list->freeList;
    list->freeList = node;
    return following;
}

int pool_IsEmpty(const PoolList* list) { return list->head ? 0 : 1; }

uint32_t pool_Count(const PoolList* list) {
    uint32_t n = 0;
    for (const PoolNode* p = list->head; p; p = p->next) ++n;
    return n;
}

void pool_FreeAll(PoolList* list) {
    for (PoolNode* chain : {list->head, list->freeList}) {
        while (chain) {
            // The link is read before free, since the node's memory is gone afterwards.
            PoolNode* next = chain->next;
            std::free(chain);
            chain = next;
        }
    }
    list->head = list->tail = list->freeList = nullptr;
}

void queue_PushNode(PoolQueue* queue, PoolNode* node) {
    node->next = nullptr;
    node->prev = queue->tail;
    if (queue->tail)
        queue->tail->next = node;
    else
        queue->head = node;
    queue->tail = node;
}

PoolNode* queue_PopNode(PoolQueue* queue) {
    PoolNode* n = queue->head;
    // Head equals tail both for a single node and for an empty queue, where both are null and null
    // is returned.
    if (n == queue->tail) {
        queue->head = queue->tail = nullptr;
        return n;
    }
    queue->head = n->next;
    queue->head->prev = nullptr;
    return n;
}
