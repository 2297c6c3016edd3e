// What the world's own files share and nobody else calls.
#pragma once

#include <cstdint>

#include "world/dcb.h"
#include "world/dcb_effects.h"

struct TextTable;

// The object block: the allocation and the offset the arrays start at.
struct DcbBlock {
    void* memory;  // from the C library's allocator; none without arrays
    int32_t startOffset;
};
// Process lifetime: the block, and one generation word per slot, in record
// order (outside the records, so that zeroing a record keeps it).
extern DcbBlock dcb_Block;
extern uint32_t dcb_Generations[kDcbTotal];
// The block freed and every array pointer cleared.
void dcb_ReleaseBlock();
// The slot's position in record order, -1 when p is no record start of the
// five arrays; p is compared, never read.
int32_t dcb_SlotOf(const void* p);
// count records from first zeroed.
void dcb_ClearRecords(DCB* first, int32_t count);
// One record zeroed with aligned wide stores (a clear of this fixed size
// compiled inline becomes a string store, which takes three times as long).
void dcb_ClearRecord(DCB* object);
// dcb_AttachPersonExt searching from *from on, which it leaves after the
// record taken: a run of attaches in which nothing is freed passes over the
// records it took only once.
PersonExt* personext_AttachFrom(DCB* object, int32_t* from);
// dcb_CreateFromRecord with its person's search kept in *personFrom.
int32_t record_Create(DCB* object, const uint8_t* record, const TextTable* stringTable, int32_t* personFrom);
// Mission lifetime: the spawn-point list (as refs: a freed spawn point
// answers none), its count and the rectangle; whether the full table of
// timed area events has been logged since a record was last free.
struct SpawnPointList {
    DcbRef points[kSpawnPointMax];
    int32_t count;
    FixVec min, max;
};
extern SpawnPointList dcb_SpawnPoints;
extern int32_t dcb_AreaEventsFullLogged;
// The world reset with the records left as they are: for the mission load,
// which writes each record it keeps whole and zeroes the rest itself.
void mission_ResetWorldButRecords();
