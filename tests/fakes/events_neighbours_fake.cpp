// The mission events' and dialogs' unbuilt neighbours recording their calls
// (events_neighbours_fake.h).
#include "fakes/events_neighbours_fake.h"

#include <cstdio>

#include "combat/combat.h"
#include "hud/hud.h"
#include "mission/mission.h"
#include "particles/particles.h"
#include "session/session.h"
#include "world/group.h"

// Turns each recorded call into a line of text in events_Fake.calls, which a test reads whole or
// through events_FakeCalls. Nothing is drawn, sent or spawned. The list grows without a cap until
// events_ResetFake, which also closes the FARP screen again.
EventsFake events_Fake;

void events_ResetFake() { events_Fake = EventsFake{}; }

// Returns copies, so the result outlives a reset. Matching is on plain text: the prefix "hud_Set"
// finds all three HUD calls, while "hud_SetMode(" finds one function's calls only.
std::vector<std::string> events_FakeCalls(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& c : events_Fake.calls)
        if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
    return out;
}

namespace {

template <typename... Args>
void record(const char* format, Args... args) {
    char call[160];
    std::snprintf(call, sizeof call, format, args...);
    events_Fake.calls.emplace_back(call);
}

}  // namespace

void hud_SetPanelFlag(int32_t flag, int32_t value) { record("hud_SetPanelFlag(%i,%i)", flag, value); }
void hud_SetLightElement(int32_t element, int32_t on) { record("hud_SetLightElement(%i,%i)", element, on); }
void hud_SetMode(int32_t mode) { record("hud_SetMode(%i)", mode); }
void overlay_ShowDirective(const char* text, int32_t kind) { record("overlay_ShowDirective(%s,%i)", text, kind); }
void overlay_SetObjectiveText(const char* text, int32_t kind) {
    record("overlay_SetObjectiveText(%s,%i)", text, kind);
}
void overlay_DirectiveMessage(int32_t n, int32_t kind, int32_t show) {
    record("overlay_DirectiveMessage(%i,%i,%i)", n, kind, show);
}
void score_AddMissionPoints(int32_t condition, int32_t points) {
    record("score_AddMissionPoints(%i,%i)", condition, points);
}
void mission_EndMission(int32_t outcome) { record("mission_EndMission(%i)", outcome); }
void server_SendDialogLine(const char* dialog, int32_t line) { record("server_SendDialogLine(%s,%i)", dialog, line); }
// Only answers and leaves no line in the list, so a test cannot count these queries.
int32_t farp_IsScreenOpen() { return events_Fake.farpOpen; }
void mission_SpawnEscort(uint32_t id, int32_t marker) { record("mission_SpawnEscort(%u,%i)", id, marker); }
void mission_SpawnInsertion(uint32_t id, int32_t marker) { record("mission_SpawnInsertion(%u,%i)", id, marker); }
int32_t wac_SsnUse(uint32_t id) {
    record("wac_SsnUse(%u)", id);
    return 0;
}
ParticleSystem* particle_SpawnEffectByName(DCB*, DCB*, int32_t x, int32_t y, int32_t z, const char* name) {
    // The shift drops the 16 fraction bits of each coordinate, so 360448 (5.5 in 16.16 fixed
    // point) is logged as 5. The two object arguments are not logged.
    record("particle_SpawnEffectByName(%i,%i,%i,%s)", x >> 16, y >> 16, z >> 16, name);
    return nullptr;
}
