// The hits the round code marks in the mission history (on their own, so
// that a fake can count them).
#include "mission/history.h"

namespace {

uint32_t subject(int32_t v) { return static_cast<uint32_t>(v); }

}  // namespace

void history_MarkHitGroupGroup(int32_t a, int32_t b) { history_SetBit(kHistHitGroupGroup, subject(a), subject(b)); }
void history_MarkHitObjectGroup(uint32_t a, int32_t b) { history_SetBit(kHistHitObjectGroup, a, subject(b)); }
// Group to object: the row is the object, the bit the group.
void history_MarkHitGroupObject(int32_t a, uint32_t b) { history_SetBit(kHistHitGroupObject, b, subject(a)); }
void history_MarkHitObjectObject(uint32_t a, uint32_t b) { history_SetBit(kHistHitObjectObject, a, b); }
