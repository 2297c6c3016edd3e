// The object block, record look-ups, the record-number converters and the
// slots' generations.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "runtime/sys.h"
#include "runtime/sys_clock.h"
#include "world/dcb.h"
#include "world/world_local.h"

namespace {

// Allocates one zeroed block for the five object arrays and translates between pointers, slot
// numbers and record numbers. dcb_AllocArrays has to run first; until then the look-ups find
// nothing. The arrays lie end to end, so one slot number covers them all, and dcb_SlotOf checks a
// pointer before its slot is used. Each slot also has a generation count kept outside the record,
// which lets dcb_Resolve tell a reused slot from the object a ref was made for.
constexpr int32_t kFirstItem = kDcbPeople;
constexpr int32_t kFirstDecoration = kFirstItem + kDcbItems;
// With these capacities items start at slot 256, decorations at 1456 and markers at 2656.
constexpr int32_t kFirstMarker = kFirstDecoration + kDcbDecorations;

DCB* slot_Record(int32_t slot) { return dcb_People + slot; }

}  // namespace

void dcb_AllocArrays() {
    dcb_ReleaseBlock();
    // Bits 2 to 5 of the tick count pick the offset: 1000 >> 2 is 250, its low four bits are 10,
    // so the records start 80 bytes in.
    const int32_t offset = static_cast<int32_t>((sys_GetTickCount() >> 2) & 15) * 8;
    const size_t bytes = sizeof(DCB) * kDcbTotal;
    void* memory = std::malloc(static_cast<size_t>(offset) + bytes);
    if (memory == nullptr) {
        sys_MessageBox(nullptr, "Not enough memory for the world objects", "Error", kSysMbOk);
        sys_FatalExit();
    }
    // The records are plain words: zero bytes are zero values and null links.
    auto* start = static_cast<unsigned char*>(memory) + offset;
    std::memset(start, 0, bytes);
    // The pointer malloc returned is kept beside the offset, since the shifted start cannot be
    // passed to free.
    dcb_Block = {memory, offset};
    dcb_People = reinterpret_cast<DCB*>(start);
    dcb_Items = dcb_People + kDcbPeople;
    dcb_Decorations = dcb_Items + kDcbItems;
    dcb_Markers = dcb_Decorations + kDcbDecorations;
    dcb_Waypoints = dcb_Markers + kDcbMarkers;
}

void dcb_FreeArrays() { dcb_ReleaseBlock(); }

int32_t dcb_GetStartOffset() { return dcb_Block.memory != nullptr ? dcb_Block.startOffset : -1; }

int32_t dcb_SlotOf(const void* p) {
    if (dcb_Block.memory == nullptr || p == nullptr) return -1;
    const auto base = reinterpret_cast<uintptr_t>(dcb_People);
    const auto at = reinterpret_cast<uintptr_t>(p);
    if (at < base) return -1;
    const uintptr_t distance = at - base;
    // A pointer into the middle of a record leaves a remainder and is refused, so a slot stands
    // for an exact record start.
    if (distance >= sizeof(DCB) * kDcbTotal || distance % sizeof(DCB) != 0) return -1;
    return static_cast<int32_t>(distance / sizeof(DCB));
}

DCB* dcb_FindById(uint32_t id) {
    if (dcb_Block.memory == nullptr) return nullptr;
    for (int32_t slot = 0; slot < kDcbTotal; ++slot) {
        DCB* d = slot_Record(slot);
        // Freed slots are zeroed, so without the def test an id of 0 would match one of them.
        if (d->def != nullptr && d->objectId == id) return d;
    }
    return nullptr;
}

int32_t dcb_IsObjectPointer(const void* p) {
    const int32_t slot = dcb_SlotOf(p);
    return slot >= 0 && slot < kFirstMarker ? 1 : 0;
}

int32_t dcb_IsLive(const void* p) {
    const int32_t slot = dcb_SlotOf(p);
    return slot >= 0 && slot_Record(slot)->def != nullptr ? 1 : 0;
}

void dcb_MarkChanged(DCB* object) {
    if (object != nullptr) object->changed = 1;
}

void dcb_ClearChanged(DCB* object) {
    if (object != nullptr) object->changed = 0;
}

void dcb_ResetMotion(DCB* object) {
    if (object == nullptr) return;
    object->velocity = FixVec{};
    std::memset(object->spin, 0, sizeof object->spin);
    int32_t* rest = object->kind.vehicle.restPose;
    rest[0] = object->pos.x;
    rest[1] = object->pos.y;
    rest[2] = object->pos.z;
    rest[3] = static_cast<int32_t>(object->yaw);
    rest[4] = static_cast<int32_t>(object->pitch);
    rest[5] = static_cast<int32_t>(object->roll);
    // The angle words stay, since people keep bodyYaw, tiltPitch and kick in them.
    object->prevPose.pos = FixVec{};
}

uint32_t dcb_GetRecordNumber(const DCB* object) {
    const int32_t slot = dcb_SlotOf(object);
    // Slot 0 becomes 1 and the first item, slot 256, becomes 257, which leaves 0 for none.
    return slot >= 0 ? static_cast<uint32_t>(slot) + 1 : 0;
}

DCB* dcb_FromRecordNumber(uint32_t number) {
    if (dcb_Block.memory == nullptr || number == 0 || number > static_cast<uint32_t>(kDcbTotal)) return nullptr;
    return slot_Record(static_cast<int32_t>(number - 1));
}

int32_t dcb_PersonToIndex(const DCB* person) {
    const int32_t slot = dcb_SlotOf(person);
    return slot >= 0 && slot < kDcbPeople ? slot + 1 : 0;
}

DCB* dcb_IndexToPerson(int32_t index) {
    if (dcb_Block.memory == nullptr || index < 1 || index > kDcbPeople) return nullptr;
    return slot_Record(index - 1);
}

int32_t dcb_GetIndex(const DCB* object) { return dcb_SlotOf(object); }

DCB* dcb_FromIndex(int32_t index) {
    if (dcb_Block.memory == nullptr || index < 0 || index >= kDcbTotal) return nullptr;
    return slot_Record(index);
}

void dcb_FreeSlot(DCB* object) {
    const int32_t slot = dcb_SlotOf(object);
    if (slot < 0) return;
    std::memset(static_cast<void*>(object), 0, sizeof(DCB));
    object->playerIndex = -1;
    object->freedIndex = static_cast<uint32_t>(slot) + 1;
    // A ref made at generation 4 now meets 5, so it stays stale even after the slot is filled
    // again.
    ++dcb_Generations[slot];
}

void dcb_AdvanceGenerations() {
    for (uint32_t& g : dcb_Generations) ++g;
}

DcbRef dcb_MakeRef(DCB* object) {
    const int32_t slot = dcb_SlotOf(object);
    if (slot < 0) return DcbRef{nullptr, 0};
    return DcbRef{object, dcb_Generations[slot]};
}

DCB* dcb_Resolve(DcbRef ref) {
    const int32_t slot = dcb_SlotOf(ref.object);
    if (slot < 0 || dcb_Generations[slot] != ref.generation) return nullptr;
    return ref.object->def != nullptr ? ref.object : nullptr;
}
