// The control-register names and values, and the part-kind table.
#include "world/ctrlreg.h"

#include <cstring>

#include "runtime/ascii.h"

namespace {

// Holds two fixed tables searched by name, the control registers and the part kinds. A register's
// position in the name table is also its index in ctrlreg_Values, so inserting or reordering names
// moves the values with them. Both lookups go through name_Find, which relies on the empty name
// closing each table.
const char kRegNames[kCtrlRegCount + 1][kCtrlRegNameSize] = {
    "LOD_FRAC", "LOD_FADE_IN", "LOD_FADE_OUT", "AUDIO_BEAT", "HUD_HEALTH", "HUD_MANA", "HUD_COMPASS",
    "WPN_TRIGGER", "WPN_HAMMER", "FLICKER", "SWING", "TALK", "DEATH", "ORG_GUNPITCH",
    "DOOR_00", "DOOR_01", "DOOR_02", "DOOR_03", "DOOR_04", "DOOR_05", "DOOR_06", "DOOR_07",
    "DOOR_08", "DOOR_09", "DOOR_10", "DOOR_11", "DOOR_12", "DOOR_13", "DOOR_14", "DOOR_15",
    "UPL_INTENSITY", "LIGHTSWITCH0", "LIGHTSWITCH1", "LIGHTSWITCH2", "LIGHTSWITCH3",
    "PARTICLE_ALPHA", "PARTICLE_RGB", "HELO_REAR_GEAR", "HELO_GEARDOORS", "HELO_GEAR", "HELO_GEARB",
    "HELO_BAYDOORS", "HELO_PCANOPY", "HELO_CPCANOPY", "HELO_ROTOR", "HELO_TAILROTOR",
    "HELO_PILOTYAW", "HELO_PILOTPITCH", "HELO_CPILOTYAW", "HELO_CPILOTPITCH", "HELO_GUNYAW",
    "HELO_GUNPITCH", "EWEAP_GUNYAW", "EWEAP_GUNPITCH", "WEAP_SPIN", "TRACER_SCALE", "TRACER_WIDTH",
    "VEHICLE_WHEELS", "VEHICLE_STEERING", "VEHICLE_GUNYAW", "VEHICLE_GUNPITCH", "OBJECT_DESTROY",
    "OBJECT_DESTROY01", "OBJECT_DESTROY02", "OBJECT_DESTROY03", "OBJECT_DESTROY04", "OBJECT_DESTROY05",
    "VEHICLE_SPECIAL1", "VEHICLE_SPECIAL2", ""};

// Process lifetime: the part kinds; the debris code fills their handles.
PartKind s_partKinds[kPartKindCount + 1] = {
    {"HULL", 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1, 0.0f, {}, 0},
    {"WHEEL", 0.3f, 0.0f, 3.5f, 14.0f, 0.5f, 48, 0.45f, {}, 1},
    {"CHUNK_S", 0.5f, 0.75f, 2.5f, 16.0f, 1.0f, 12, 0.35f, {}, 0},
    {"CHUNK_M", 0.4f, 0.5f, 1.5f, 4.0f, 1.0f, 6, 0.25f, {}, 0},
    {"CHUNK_L", 0.15f, 0.25f, 0.5f, 1.5f, 1.0f, 1, 0.1f, {}, 1},
    {"ROCK_S", 0.2f, 0.5f, 1.5f, 4.0f, 1.0f, 12, 0.2f, {}, 0},
    {"ROCK_M", 0.1f, 0.25f, 1.5f, 3.0f, 1.0f, 6, 0.15f, {}, 0},
    {"ROCK_L", 0.05f, 0.1f, 0.5f, 1.5f, 1.0f, 2, 0.1f, {}, 1},
    {"CHUNKNP_S", 0.5f, 0.75f, 2.5f, 16.0f, 1.0f, 12, 0.35f, {}, 0},
    {"CHUNKNP_M", 0.4f, 0.5f, 1.5f, 4.0f, 1.0f, 6, 0.25f, {}, 0},
    {"CHUNKNP_L", 0.15f, 0.25f, 0.5f, 1.5f, 1.0f, 1, 0.1f, {}, 1},
    {"CHUNKSF_M", 0.4f, 0.5f, 1.5f, 4.0f, 1.0f, 6, 0.25f, {}, 0},
    {},
};

// The first entry whose name equals name ignoring case, searching entries
// of stride bytes until the empty name; 0 when none does.
int32_t name_Find(const char* name, const char* first, size_t stride, int32_t count) {
    // A null name gives 0, the same result as no match, so callers cannot tell either from a real
    // hit on the first entry.
    if (name == nullptr) return 0;
    for (int32_t i = 0; i < count; ++i) {
        // Stepping by bytes lets one search serve plain name rows and whole records. It requires
        // the name to be stored inside the record: index 2 with the stride of a PartKind lands on
        // "CHUNK_S".
        const char* entry = first + stride * static_cast<size_t>(i);
        if (entry[0] == '\0') break;
        if (ascii_SameIgnoringCase(entry, name)) return i;
    }
    return 0;
}

}  // namespace

int32_t ctrlreg_Values[kCtrlRegCount];

const char* ctrlreg_GetName(int32_t index) {
    // Unlike the searches, a bad index is reported here: -1 or kCtrlRegCount gives null.
    return index >= 0 && index < kCtrlRegCount ? kRegNames[index] : nullptr;
}

int32_t ctrlreg_FindIndex(const char* name) {
    return name_Find(name, kRegNames[0], sizeof kRegNames[0], kCtrlRegCount);
}

void ctrlreg_ResetAll() { std::memset(ctrlreg_Values, 0, sizeof ctrlreg_Values); }

void partkind_ResetHandles() {
    // Clears only the handles and leaves each kind's constants alone, so the debris code can fill
    // them again.
    for (PartKind& k : s_partKinds) std::memset(k.handles, 0, sizeof k.handles);
}

int32_t partkind_FindIndex(const char* name) {
    return name_Find(name, s_partKinds[0].name, sizeof(PartKind), kPartKindCount);
}

PartKind* partkind_GetRecord(int32_t index) {
    // An index out of range falls back to "HULL", so the result is never null. The pointer leads
    // into the shared table, and writes through it affect every user of that kind.
    if (index < 0 || index >= kPartKindCount) index = 0;
    return &s_partKinds[index];
}
