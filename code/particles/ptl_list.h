// The doubly linked list the particle code keeps its records on: nodes of
// one pointer-sized value between a head and a tail sentinel, a count and an
// iteration cursor. Nodes come from the list's heap (the system heap's new
// when it has none); nothing else is allocated.
#pragma once

#include <cstdint>

#include "runtime/mem.h"

struct PtlList;

struct PtlListNode {
    uint32_t sentinel = 0;  // 1 for the head and the tail
    void* value = nullptr;
    PtlListNode* next = nullptr;
    PtlListNode* previous = nullptr;
    PtlList* list = nullptr;
};

struct PtlList {
    // Empty, its nodes from new.
    PtlList();
    // Its element nodes freed.
    ~PtlList();
    PtlList(const PtlList&) = delete;
    PtlList& operator=(const PtlList&) = delete;

    PtlListNode head;
    PtlListNode tail;
    int32_t count = 0;
    PtlListNode* cursor = nullptr;  // none, a sentinel or an element
    MemHeap* heap = nullptr;
};

// Empty (head linked to tail, count 0, cursor at the head), its nodes from
// the heap (from new when none). Nodes it held are forgotten, not freed.
void ptl_ListInit(PtlList* list, MemHeap* heap);
// A new node of the value before the tail; none when memory runs out.
PtlListNode* ptl_ListAppend(PtlList* list, void* value);
// A new node of the value before the node; before the tail when the list is
// empty or the node is none, a sentinel or another list's. A list whose
// cursor is none takes the new node as its cursor. None when memory runs
// out.
PtlListNode* ptl_ListInsertBefore(PtlList* list, void* value, PtlListNode* node);
// The node unlinked and freed, its value the answer; the cursor becomes
// none when it was that node. 0, and nothing done, for none, a sentinel or
// another list's node.
void* ptl_ListRemove(PtlList* list, PtlListNode* node);
// Every element node freed; count 0, cursor none.
void ptl_ListClear(PtlList* list);
int32_t ptl_ListCount(const PtlList* list);
// The i-th element node from the head; none when i is negative or at least
// the count.
PtlListNode* ptl_ListNth(const PtlList* list, int32_t i);
// The first node holding the value, or none.
PtlListNode* ptl_ListFind(const PtlList* list, const void* value);
// The first element node (none when empty) or its value (0); with setCursor
// the cursor becomes that node.
PtlListNode* ptl_ListFirstNode(PtlList* list, bool setCursor);
void* ptl_ListFirstValue(PtlList* list, bool setCursor);
// The cursor moved on and its node or value; none or 0 at the tail (the
// cursor stays there) and when the cursor is none.
PtlListNode* ptl_ListNextNode(PtlList* list);
void* ptl_ListNextValue(PtlList* list);
// The element node after the node; none at the tail, and for none.
PtlListNode* ptl_ListPeek(const PtlListNode* node);

// The values in order as T*, for a range loop that changes no node of the
// list; a loop that removes elements uses ptl_ListPeek, taking the next node
// before handling the current one.
template <class T>
struct PtlListValues {
    struct Iterator {
        const PtlListNode* node;
        T* operator*() const { return static_cast<T*>(node->value); }
        Iterator& operator++() {
            node = node->next;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return node != other.node; }
    };
    const PtlList* list;
    Iterator begin() const { return {list->head.next}; }
    Iterator end() const { return {&list->tail}; }
};

template <class T>
PtlListValues<T> ptl_ListValues(const PtlList* list) {
    return {list};
}

// The i-th value as T*; none past the end.
template <class T>
T* ptl_ListNthValue(const PtlList* list, int32_t i) {
    const PtlListNode* node = ptl_ListNth(list, i);
    return node ? static_cast<T*>(node->value) : nullptr;
}
