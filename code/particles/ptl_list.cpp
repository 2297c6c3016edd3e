/*
 * Links nodes between two sentinels that live inside the list, so an element has a neighbour on
 * both sides and the ends need no special case. A node records its list, which is how inserting
 * and removing tell an element from a sentinel or a foreign node. Walks follow the node links or
 * the list's single cursor, so two cursor walks over one list disturb each other. Values are bare
 * pointers: freeing a node leaves what its value points to alone.
 */
#include "particles/ptl_list.h"

#include <new>

namespace {

constexpr uint32_t kNodeAlign = 16;

// Reads through the node, so a node that was already removed and freed must not be passed.
bool isElementOf(const PtlList* list, const PtlListNode* node) {
    return node && node->list == list && !node->sentinel;
}

// freeNode picks its allocator by the same test, so the list's heap must not change while it holds
// nodes.
PtlListNode* newNode(PtlList* list) {
    void* block = list->heap ? mem_GetMemHeap(list->heap, sizeof(PtlListNode), kNodeAlign, 0, "PtlList")
                             : ::operator new(sizeof(PtlListNode), std::nothrow);
    return block ? new (block) PtlListNode : nullptr;
}

void freeNode(PtlList* list, PtlListNode* node) {
    if (list->heap)
        mem_FreeMemHeap(list->heap, node);
    else
        ::operator delete(node);
}

}  // namespace

PtlList::PtlList() { ptl_ListInit(this, nullptr); }

PtlList::~PtlList() { ptl_ListClear(this); }

void ptl_ListInit(PtlList* list, MemHeap* heap) {
    // The sentinels hold each other's addresses and the list's, so an initialised list must stay
    // where it is in memory.
    list->head = PtlListNode{1, nullptr, &list->tail, nullptr, list};
    list->tail = PtlListNode{1, nullptr, nullptr, &list->head, list};
    list->count = 0;
    // From the head, the first ptl_ListNextNode gives the first element.
    list->cursor = &list->head;
    list->heap = heap;
}

PtlListNode* ptl_ListAppend(PtlList* list, void* value) { return ptl_ListInsertBefore(list, value, nullptr); }

PtlListNode* ptl_ListInsertBefore(PtlList* list, void* value, PtlListNode* node) {
    if (list->count == 0 || !isElementOf(list, node)) node = &list->tail;
    PtlListNode* added = newNode(list);
    if (!added) return nullptr;
    added->value = value;
    added->list = list;
    added->next = node;
    // The old neighbour is read before the links change. Inserting before the tail after A:
    // added->previous becomes A, then A's next and the tail's previous become the new node.
    added->previous = node->previous;
    node->previous->next = added;
    node->previous = added;
    ++list->count;
    if (!list->cursor) list->cursor = added;
    return added;
}

void* ptl_ListRemove(PtlList* list, PtlListNode* node) {
    if (!isElementOf(list, node)) return nullptr;
    node->previous->next = node->next;
    node->next->previous = node->previous;
    // Removing the cursor's node ends a cursor walk; a loop that removes has to fetch its next
    // node beforehand.
    if (list->cursor == node) list->cursor = nullptr;
    --list->count;
    void* value = node->value;
    freeNode(list, node);
    return value;
}

void ptl_ListClear(PtlList* list) {
    PtlListNode* node = list->head.next;
    while (node != &list->tail) {
        PtlListNode* next = node->next;
        freeNode(list, node);
        node = next;
    }
    list->head.next = &list->tail;
    list->tail.previous = &list->head;
    list->count = 0;
    // Unlike after ptl_ListInit, the cursor is none here, so ptl_ListNextNode gives none until an
    // insert or ptl_ListFirstNode sets it.
    list->cursor = nullptr;
}

int32_t ptl_ListCount(const PtlList* list) { return list->count; }

PtlListNode* ptl_ListNth(const PtlList* list, int32_t i) {
    // Keeps the walk below short of the tail; each call steps from the head, so its cost grows
    // with i.
    if (i < 0 || i >= list->count) return nullptr;
    PtlListNode* node = list->head.next;
    while (i-- > 0) node = node->next;
    return node;
}

PtlListNode* ptl_ListFind(const PtlList* list, const void* value) {
    for (PtlListNode* node = list->head.next; node != &list->tail; node = node->next)
        if (node->value == value) return node;
    return nullptr;
}

PtlListNode* ptl_ListFirstNode(PtlList* list, bool setCursor) {
    PtlListNode* first = list->count > 0 ? list->head.next : nullptr;
    if (setCursor) list->cursor = first;
    return first;
}

void* ptl_ListFirstValue(PtlList* list, bool setCursor) {
    const PtlListNode* first = ptl_ListFirstNode(list, setCursor);
    return first ? first->value : nullptr;
}

PtlListNode* ptl_ListNextNode(PtlList* list) {
    // The tail is tested before the step because its next is null.
    if (!list->cursor || list->cursor == &list->tail) return nullptr;
    list->cursor = list->cursor->next;
    return list->cursor == &list->tail ? nullptr : list->cursor;
}

void* ptl_ListNextValue(PtlList* list) {
    const PtlListNode* node = ptl_ListNextNode(list);
    return node ? node->value : nullptr;
}

PtlListNode* ptl_ListPeek(const PtlListNode* node) {
    if (!node || !node->next || node->next->sentinel) return nullptr;
    return node->next;
}
