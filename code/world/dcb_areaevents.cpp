// The host's timed area events (what the AI hears and for how long) and
// the per-frame list.
#include "runtime/errlog.h"
#include "world/dcb_effects.h"
#include "world/world.h"
#include "world/world_local.h"


// Keeps timed area events in a fixed table where a countdown above zero marks a record as taken;
// adding uses the first free record, and stepping lowers the countdowns and clears a record when
// its own reaches zero.
int32_t dcb_AddTimedAreaEvent(const FixVec* pos, int32_t radius, int32_t team, int32_t kind, int32_t parameter,
                              DCB* source, int32_t value) {
    if (pos == nullptr || value <= 0) return -1;
    for (int32_t i = 0; i < kAreaEventRecords; ++i) {
        AreaEvent& e = dcb_TimedAreaEvents[i];
        if (e.countdown > 0) continue;
        e = AreaEvent{*pos, radius, team, kind, parameter, dcb_MakeRef(source), value};
        return i;
    }
    if (!dcb_AreaEventsFullLogged) {
        errlog_Write("Too many area events (max is 255)");
        dcb_AreaEventsFullLogged = 1;
    }
    return -1;
}

void dcb_StepAreaEvents() {
    for (AreaEvent& e : dcb_TimedAreaEvents) {
        if (e.countdown <= 0) continue;
        if (--e.countdown == 0) {
            e = AreaEvent{};
            // With a record free again, the next overflow may be logged once more.
            dcb_AreaEventsFullLogged = 0;
        }
    }
}
