// What the world's own files share and nobody else calls.
#pragma once

#include <cstdint>

#include "world/dcb.h"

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
// The world reset with the records left as they are: for the mission load,
// which writes each record it keeps whole and zeroes the rest itself.
void mission_ResetWorldButRecords();
