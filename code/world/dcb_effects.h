// The effects of a blast or an impact at a point (with flying debris), the
// part-break sound, the mission's spawn points with their rectangle, and
// the host's timed area events that the AI hears.
#pragma once

#include <cstdint>

#include "runtime/math_fixed.h"
#include "world/dcb.h"

// point: a position followed by a yaw (a FixPose's first four words).
// At most 8 debris rounds, half of them steep; none outside single play.
void dcb_BlastEffects(DCB* source, const FixPose* point, int32_t debris);
// At most 8 sparks, in any game.
void dcb_ImpactEffects(DCB* source, const FixPose* point, int32_t sparks);
// The part-break sound for a part not yet broken (parts 1..31); the bit is
// left to the caller.
void dcb_PartBreakSound(DCB* object, int32_t part, int32_t unused, DCB* source);
// The glass-break effect of a pane of the object at the point, unless the
// part is 0 or already hidden.
void dcb_PlayPaneBreak(DCB* object, int32_t part, const FixVec* direction, const FixVec* point);

// The spawn points: decorations, then items, whose definition has
// "SpawnPoint", at most 66 (further ones are dropped with a log line).
constexpr int32_t kSpawnPointMax = 66;
void dcb_BuildSpawnPoints();
int32_t dcb_HasSpawnPoints();
// dcb_GetSpawnPointCount, dcb_GetSpawnPoint: world.h.
void dcb_GetSpawnPointBounds(FixVec* min, FixVec* max);
// Mission lifetime: the list emptied, the rectangle at its start values.
void dcb_ResetSpawnPoints();

// The host's timed area events: 255 countdown records; a record whose
// countdown is 0 is free. The per-frame list is what the AI hears this
// frame.
constexpr int32_t kAreaEventRecords = 255;
constexpr int32_t kAreaEventsPerFrame = 64;
struct AreaEvent {
    FixVec pos;
    int32_t radius;
    int32_t team;
    int32_t kind;
    int32_t parameter;
    DcbRef source;
    int32_t countdown;  // steps left
};
// Mission lifetime: the timed records, the per-frame list and its count.
extern AreaEvent dcb_TimedAreaEvents[kAreaEventRecords];
extern AreaEvent dcb_FrameAreaEvents[kAreaEventsPerFrame];
extern int32_t dcb_FrameAreaEventCount;
// The event into the first free record, its countdown value; a full table
// drops it with one log line (until a record frees again). The index, -1
// when dropped.
int32_t dcb_AddTimedAreaEvent(const FixVec* pos, int32_t radius, int32_t team, int32_t kind, int32_t parameter,
                              DCB* source, int32_t value);
// The per-frame list emptied.
void dcb_ClearAreaEvents();
// Every timed record and the per-frame list cleared.
void dcb_ResetAreaEvents();
// One step: each running countdown down by 1 (a record reaching 0 is free).
void dcb_StepAreaEvents();

// The two fixed orientation matrices (world_InitFixedMatrices, world.h).
extern FixMatrix world_FixedMatrices[2];
