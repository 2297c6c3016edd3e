// Early datagrams of a link, held until the gap before them is filled, and
// the missing sequences a request names.
#include <cstring>

#include "net/net_link.h"
#include "runtime/dlist.h"
#include "runtime/mem.h"

namespace {

DList<StoredDatagram> listOf(ReorderList* l) { return {l->head, l->tail, l->count}; }

}  // namespace

StoredDatagram* que_FindStored(const ReorderList* list, uint32_t sequence) {
    for (StoredDatagram* d = list->head; d; d = d->next)
        if (d->sequence == sequence) return d;
    return nullptr;
}

// Null when the datagram is too long or memory runs out. Duplicates are not looked for here:
// link_Process searches the list first.
StoredDatagram* que_StoreOutOfOrder(ReorderList* list, uint32_t sequence, const uint8_t* bytes, uint32_t length) {
    if (length > kLinkDatagramMax) return nullptr;
    auto* d = static_cast<StoredDatagram*>(
        mem_GetMemEx(static_cast<uint32_t>(sizeof(StoredDatagram)) + length, alignof(StoredDatagram), 0,
                     "net early datagram"));
    if (!d) return nullptr;
    d->owner = list;
    d->sequence = sequence;
    // The bytes lie in the same block right behind the node, so one free releases both.
    d->bytes = reinterpret_cast<uint8_t*>(d + 1);
    d->length = length;
    if (length) std::memcpy(d->bytes, bytes, length);
    dlist_Append(listOf(list), d);
    return d;
}

void que_FreeStored(StoredDatagram** node) {
    StoredDatagram* d = *node;
    // Null is accepted, so a failed que_FindStored can be passed straight on.
    if (!d) return;
    dlist_Unlink(listOf(d->owner), d);
    mem_FreeMem(d);
    *node = nullptr;
}

// Forgets the nodes without freeing them, which is why client_OpenLink calls que_ReorderListFree
// first.
void que_ReorderListInit(ReorderList* list) { std::memset(list, 0, sizeof *list); }

void que_ReorderListReset(ReorderList* list) { que_ReorderListInit(list); }

void que_ReorderListFree(ReorderList* list) {
    while (list->head) {
        StoredDatagram* d = list->head;
        que_FreeStored(&d);
    }
    list->gap = 0;
}

// With lastInOrder 5 and 8 and 10 stored, the words are 6, 7, 9; a probe gives 6, 0, 7, 9. The
// peer's answerRequest reads 0 as the sequence after its last sent.
uint32_t que_ListMissing(uint32_t* words, uint32_t n, const ConnectionRecord* record, const ReorderList* list,
                         bool probe) {
    if (n == 0) return 0;
    uint32_t k = 0;
    const uint32_t first = record->lastInOrder + 1;
    words[k++] = first;
    if (probe && k < n) words[k++] = 0;
    uint32_t top = 0;
    // Nodes stand in order of arrival, not of sequence, so the highest takes a full pass.
    for (const StoredDatagram* d = list->head; d; d = d->next)
        if (d->sequence > top) top = d->sequence;
    // top itself is stored, so the search ends before it; an empty list leaves top at 0 and adds
    // nothing.
    for (uint32_t s = first + 1; s < top && k < n; ++s)
        if (!que_FindStored(list, s)) words[k++] = s;
    return k;
}
