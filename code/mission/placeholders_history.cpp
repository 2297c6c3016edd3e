// Until the mission history exists no hit is remembered.
#include "mission/mission.h"

void history_MarkHitGroupGroup(int32_t, int32_t) {}
void history_MarkHitObjectGroup(uint32_t, int32_t) {}
void history_MarkHitGroupObject(int32_t, uint32_t) {}
void history_MarkHitObjectObject(uint32_t, uint32_t) {}
