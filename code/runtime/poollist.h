// A doubly linked list of fixed-size nodes that keeps released nodes on a
// free list for reuse, so lists that grow and shrink every frame stop
// allocating once warm. A head/tail pair alone serves as a queue of nodes.
#pragma once

#include <cstdint>

// Every node starts with its two links; the caller's payload follows.
struct PoolNode {
    PoolNode* prev;
    PoolNode* next;
};

struct PoolQueue {
    PoolNode* head = nullptr;
    PoolNode* tail = nullptr;
};

struct PoolList : PoolQueue {
    PoolNode* freeList = nullptr;
    uint32_t nodeSize = 0;  // bytes per node, the two links included
};

void pool_Init(PoolList* list, uint32_t nodeSize);
// These three return none when no node can be had.
PoolNode* pool_PushFront(PoolList* list);
PoolNode* pool_PushBack(PoolList* list);
PoolNode* pool_InsertBefore(PoolList* list, PoolNode* position);
PoolNode* pool_Remove(PoolList* list, PoolNode* node);
int pool_IsEmpty(const PoolList* list);
uint32_t pool_Count(const PoolList* list);
void pool_FreeAll(PoolList* list);

void queue_PushNode(PoolQueue* queue, PoolNode* node);
PoolNode* queue_PopNode(PoolQueue* queue);
