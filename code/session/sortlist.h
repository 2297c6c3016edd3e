// The host's ranking list: a fixed-capacity array of {key, three words}
// filled, sorted by key with a Shell sort and read in order. Callers keep a
// list between frames and only empty it, so ranking allocates nothing once
// the list is big enough.
#pragma once

#include <cstdint>

// The first word is the caller's pointer to the ranked thing.
struct SortRecord {
    int32_t key;
    uintptr_t a;
    uint32_t b;
    uint32_t c;
};

struct SortedList {
    int32_t capacity;
    SortRecord* records;  // right behind the head, in the same block
    int32_t count;
};

// One zeroed block for the head and the records (a negative capacity gives
// 0); none when memory runs out.
SortedList* sortlist_Create(int32_t capacity);
void sortlist_Destroy(SortedList** list);
// The new record, or none when the list is full.
SortRecord* sortlist_Add(SortedList* list, int32_t key, uintptr_t a, uint32_t b, uint32_t c);
void sortlist_Clear(SortedList* list);
// Ascending puts the later of equal keys first; descending keeps them in
// order within the last pass.
void sortlist_SortAscending(SortedList* list);
void sortlist_SortDescending(SortedList* list);
// The first gap of Knuth's sequence (h = 3h + 1) for count records; each
// pass after it divides the gap by 3.
int32_t sortlist_StartGap(int32_t count);
