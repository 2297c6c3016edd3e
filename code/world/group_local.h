// What the group and command files share.
#pragma once

#include <cstdint>

#include "world/dcb.h"

// Arrays to search or walk.
constexpr uint32_t kFindPeople = 0x1;
constexpr uint32_t kFindItems = 0x2;
constexpr uint32_t kFindDecorations = 0x4;
constexpr uint32_t kFindMarkers = 0x8;

// 1..63; any other number but 0 writes one error-log line naming the caller.
bool group_Valid(int32_t n, const char* caller);
// The first record in use with the object id, searching people, items,
// decorations and markers in that order, each only when asked; none for 0.
DCB* group_FindFirst(uint32_t id, uint32_t arrays);
// fn for every record in use of group n among the arrays asked, in the
// order decorations, people, items, markers; the slot is re-read after each
// call, so fn may free it.
template <typename Fn>
void group_ForEachMember(int32_t n, uint32_t arrays, Fn fn) {
    struct Array {
        uint32_t bit;
        DCB* first;
        const int32_t* count;
    };
    const Array order[4] = {{kFindDecorations, dcb_Decorations, &dcb_DecorationCount},
                            {kFindPeople, dcb_People, &dcb_PeopleCount},
                            {kFindItems, dcb_Items, &dcb_ItemCount},
                            {kFindMarkers, dcb_Markers, &dcb_MarkerCount}};
    for (const Array& a : order) {
        if (!(arrays & a.bit) || a.first == nullptr) continue;
        for (int32_t i = 0; i < *a.count; ++i) {
            DCB* d = &a.first[i];
            if (d->defIndex != 0 && d->group == n) fn(d);
        }
    }
}
