/*
 * Ranks records by a signed key in one heap block that can be filled again and again. Records are
 * added up to the capacity, sorted in place and then dropped by setting the count to 0. Both
 * orders share one Shell sort and differ only in the comparison handed to it.
 */
#include "session/sortlist.h"

#include <cstring>

#include "runtime/mem.h"

SortedList* sortlist_Create(int32_t capacity) {
    const uint32_t n = capacity < 0 ? 0u : static_cast<uint32_t>(capacity);
    // The block size is 32 bits wide; a larger count would wrap it and give a block too small for
    // its capacity.
    if (n > (0xFFFFFFFFu - sizeof(SortedList)) / sizeof(SortRecord)) return nullptr;
    const uint32_t size = static_cast<uint32_t>(sizeof(SortedList) + n * sizeof(SortRecord));
    auto* list = static_cast<SortedList*>(mem_GetMemEx(size, alignof(SortedList), 0, "sortlist"));
    if (!list) return nullptr;
    std::memset(list, 0, size);
    list->capacity = static_cast<int32_t>(n);
    list->records = reinterpret_cast<SortRecord*>(list + 1);
    return list;
}

void sortlist_Destroy(SortedList** list) {
    if (!*list) return;
    mem_FreeMem(*list);
    *list = nullptr;
}

// The returned pointer names a position, so after a sort it may show another record.
SortRecord* sortlist_Add(SortedList* list, int32_t key, uintptr_t a, uint32_t b, uint32_t c) {
    if (list->count >= list->capacity) return nullptr;
    SortRecord* r = &list->records[list->count++];
    *r = SortRecord{key, a, b, c};
    return r;
}

void sortlist_Clear(SortedList* list) { list->count = 0; }

// For 100 records the limit is 11, so h goes 1, 4, 13 and the passes use 13, 4, 1.
int32_t sortlist_StartGap(int32_t count) {
    int32_t h = 1;
    while (h <= count / 9) h = 3 * h + 1;
    return h;
}

namespace {

// Insertion passes of falling gaps; a record moves down past every record
// that must come after it.
template <typename After>
void shellSort(SortedList* list, After after) {
    SortRecord* r = list->records;
    const int32_t n = list->count;
    for (int32_t h = sortlist_StartGap(n); h > 0; h /= 3) {
        for (int32_t i = h; i < n; ++i) {
            const SortRecord moving = r[i];
            int32_t j = i;
            while (j >= h && after(r[j - h].key, moving.key)) {
                r[j] = r[j - h];
                j -= h;
            }
            r[j] = moving;
        }
    }
}

}  // namespace

void sortlist_SortAscending(SortedList* list) {
    // Equal keys count as after, so below 9 records, where the only gap is 1, ties come out
    // exactly reversed.
    shellSort(list, [](int32_t below, int32_t key) { return below >= key; });
}

void sortlist_SortDescending(SortedList* list) {
    shellSort(list, [](int32_t below, int32_t key) { return below < key; });
}
