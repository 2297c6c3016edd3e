// The mission events' load from the open mission file, the zone look-ups it
// resolves, the check of each event's ranges, and the reset.
#include <cstring>
#include <initializer_list>

#include "mission/events.h"
#include "mission/history.h"
#include "runtime/le32.h"
#include "runtime/mem.h"
#include "world/bms.h"
#include "world/bms_stream.h"

namespace {

void freeTables() {
    MissionEventTables& t = mission_EventTables;
    for (void* block : {static_cast<void*>(t.events), static_cast<void*>(t.triggers), static_cast<void*>(t.actions),
                        static_cast<void*>(t.usable)})
        if (block != nullptr) mem_FreeMem(block);
    t = MissionEventTables{};
}

// A block of count records of size bytes, none for no records; false when
// the heap has no room (or the size no 32-bit one).
bool allocate(uint64_t count, uint64_t size, const char* name, void** out) {
    *out = nullptr;
    if (count == 0) return true;
    const uint64_t bytes = count * size;
    if (bytes > UINT32_MAX) return false;
    *out = mem_GetMemEx(static_cast<uint32_t>(bytes), 4, 0, name);
    return *out != nullptr;
}

uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The records were read as their file bytes; each field is taken from them
// little-endian, whatever the host's order.
void decodeEvents(MissionEvent* events, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
        uint8_t b[kEventBytes];
        std::memcpy(b, &events[i], sizeof b);
        MissionEvent& e = events[i];
        e.firstTrigger = le32_Read(b + 4);
        e.firstAction = le32_Read(b + 8);
        e.rearmCountdown = u16(b + 12);
        e.rearmDelay = u16(b + 14);
        e.actionCountdown = u16(b + 16);
        e.actionDelay = u16(b + 18);
    }
}

void decodeWords(uint32_t* words, uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) {
        uint8_t b[4];
        std::memcpy(b, &words[i], sizeof b);
        words[i] = le32_Read(b);
    }
}

bool readTables(BmsStream* s) {
    if (s == nullptr) return false;
    uint8_t counts[12];
    if (!bms_Read(s, counts, sizeof counts)) return false;
    const uint64_t n = le32_Read(counts), t = le32_Read(counts + 4), a = le32_Read(counts + 8);
    const uint64_t bytes = n * kEventBytes + t * kTriggerBytes + a * kActionBytes;
    if (static_cast<int64_t>(bytes) > bms_Left(s)) return false;
    MissionEventTables& tables = mission_EventTables;
    void* events;
    void* triggers;
    void* actions;
    void* usable;
    if (!allocate(n, kEventBytes, "Events", &events)) return false;
    tables.events = static_cast<MissionEvent*>(events);
    if (!allocate(t, kTriggerBytes, "Triggers", &triggers)) return false;
    tables.triggers = static_cast<MissionTrigger*>(triggers);
    if (!allocate(a, kActionBytes, "Actions", &actions)) return false;
    tables.actions = static_cast<MissionAction*>(actions);
    if (!allocate(n, 1, "Events usable", &usable)) return false;
    tables.usable = static_cast<uint8_t*>(usable);
    if (!bms_Read(s, tables.events, static_cast<int64_t>(n * kEventBytes)) ||
        !bms_Read(s, tables.triggers, static_cast<int64_t>(t * kTriggerBytes)) ||
        !bms_Read(s, tables.actions, static_cast<int64_t>(a * kActionBytes)))
        return false;
    tables.eventCount = static_cast<uint32_t>(n);
    tables.triggerCount = static_cast<uint32_t>(t);
    tables.actionCount = static_cast<uint32_t>(a);
    decodeEvents(tables.events, tables.eventCount);
    decodeWords(reinterpret_cast<uint32_t*>(tables.triggers), t * kTriggerBytes / 4);
    decodeWords(reinterpret_cast<uint32_t*>(tables.actions), a * kActionBytes / 4);
    return true;
}

// The index of the first loaded zone of that id whose x and y ranges are
// not empty; -1 when there is none.
int32_t usableZone(uint32_t id) {
    const MissionWorld& w = mission_World;
    for (int32_t i = 0; i < w.zoneCount && i < kZoneMax; ++i) {
        const Zone& z = w.zones[i];
        if (z.id != id) continue;
        return z.minX == z.maxX || z.minY == z.maxY ? -1 : i;
    }
    return -1;
}

void resolveTrigger(MissionTrigger* t) {
    if ((t->kind != 1 && t->kind != 2) || t->code != 10) return;
    const int32_t zone = usableZone(t->p2);
    if (zone < 0) {
        t->kind = t->code = 0;
        return;
    }
    t->p2 = static_cast<uint32_t>(zone);
    const Zone& z = mission_World.zones[zone];
    if (z.minZ != z.maxZ) t->flags |= kTriggerUseZ;
}

void resolveAction(MissionAction* a) {
    int32_t* w = a->words;
    if (w[kActionCode] != 12 && w[kActionCode] != 13) return;
    const int32_t zone = usableZone(static_cast<uint32_t>(w[kActionP1]));
    if (zone < 0) {
        w[kActionCode] = 0;
        return;
    }
    const Zone& z = mission_World.zones[zone];
    w[kActionZoneMinX] = z.minX;
    w[kActionZoneMinY] = z.minY;
    w[kActionZoneMaxX] = z.maxX;
    w[kActionZoneMaxY] = z.maxY;
}

// Each trigger and action of a usable event resolved once, even where the
// ranges of two events overlap (a second pass would take an index for an
// id). False when the heap has no room for the marks.
bool resolveZones() {
    const MissionEventTables& t = mission_EventTables;
    const uint64_t marks = uint64_t{t.triggerCount} + t.actionCount;
    void* block;
    if (!allocate(marks, 1, "Events resolved", &block)) return false;
    uint8_t* done = static_cast<uint8_t*>(block);
    if (done != nullptr) std::memset(done, 0, marks);
    for (uint32_t i = 0; i < t.eventCount; ++i) {
        if (!t.usable[i]) continue;
        const MissionEvent& e = t.events[i];
        for (int32_t k = 0; k < e.triggerCount; ++k) {
            const uint32_t at = e.firstTrigger + static_cast<uint32_t>(k);
            if (done[at]++ == 0) resolveTrigger(&t.triggers[at]);
        }
        for (int32_t k = 0; k < e.actionCount; ++k) {
            const uint32_t at = e.firstAction + static_cast<uint32_t>(k);
            if (done[t.triggerCount + at]++ == 0) resolveAction(&t.actions[at]);
        }
    }
    if (done != nullptr) mem_FreeMem(done);
    return true;
}

bool fits(uint32_t first, int8_t count, uint32_t size) {
    return count >= 0 && uint64_t{first} + static_cast<uint64_t>(count) <= size;
}

}  // namespace

void mission_CheckEventRanges() {
    MissionEventTables& t = mission_EventTables;
    if (t.usable == nullptr) return;
    for (uint32_t i = 0; i < t.eventCount; ++i) {
        const MissionEvent& e = t.events[i];
        t.usable[i] = fits(e.firstTrigger, e.triggerCount, t.triggerCount) &&
                      fits(e.firstAction, e.actionCount, t.actionCount);
    }
}

void mission_ResetEvents() {
    freeTables();
    history_ClearAll();
    mission_Outcome = MissionOutcome{};
    mission_PendingSignals = 0;
    mission_SquadLock = 0;
}

void mission_LoadEvents(BmsStream* stream) {
    mission_ResetEvents();
    if (readTables(stream)) {
        mission_CheckEventRanges();
        if (!resolveZones()) freeTables();
    } else {
        freeTables();
    }
    mission_SquadLock = 0;
    mission_Outcome.quarter = 0;
    mission_LoadToggle = mission_LoadToggle != 0 ? 0 : 1;
}
