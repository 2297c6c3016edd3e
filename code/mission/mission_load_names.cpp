// Names that reach the mission load from outside (the host, a demo header,
// a saved game's header) and the mission file's fatal texts.
#include <cstdio>
#include <cstring>

#include "mission/mission.h"
#include "mission/mission_load.h"
#include "runtime/file.h"
#include "runtime/file_extension.h"
#include "runtime/game/game.h"

namespace {

// Checks mission names that come from outside, derives a string table's file name from a mission
// name, and picks the fatal texts. Each name is written to the caller's buffer, which must hold
// kMissionNameSize bytes.
constexpr const char* kFatalTexts[2] = {"Unable to load mission file!", "Error while loading mission file!"};
constexpr const char* kDefaultStringTable = "medmssn.bin";

bool name_IsBare(const char* name, size_t length) {
    if (length == 0 || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    for (size_t i = 0; i < length; ++i)
        if (name[i] == '/' || name[i] == '\\' || name[i] == ':') return false;
    return true;
}

}  // namespace

int32_t mission_TakeOutsideName(const char* field, int32_t fieldSize, char* out) {
    // Clearing first leaves an empty string on every refusal, but it also means out must not
    // overlap field.
    out[0] = '\0';
    if (field == nullptr || fieldSize <= 0) return 0;
    const size_t limit = static_cast<size_t>(fieldSize);
    const void* end = std::memchr(field, '\0', limit);
    if (end == nullptr) return 0;  // not terminated inside its field
    const size_t length = static_cast<size_t>(static_cast<const char*>(end) - field);
    // A length of exactly kMissionNameSize is refused, because the copy below also needs a byte
    // for the terminator.
    if (length >= static_cast<size_t>(kMissionNameSize) || !name_IsBare(field, length)) return 0;
    if (!file_Exists(field)) return 0;
    std::memcpy(out, field, length + 1);
    return 1;
}

void mission_StringTableName(const char* mission, char* out) {
    std::snprintf(out, kMissionNameSize, "%s", mission != nullptr ? mission : "");
    // An empty name, an extension that cannot be set and an absent file all end at the default
    // table.
    if (out[0] == '\0' || file_SetExtension(out, kMissionNameSize, "bin") != 1 || !file_Exists(out))
        std::snprintf(out, kMissionNameSize, "%s", kDefaultStringTable);
}

const char* mission_LoadFatalText(int32_t which) {
    // Every value other than kLoadFatalReload selects the first text.
    return kFatalTexts[which == kLoadFatalReload ? 1 : 0];
}

void mission_LoadFatal(int32_t which) { game_FatalError(mission_LoadFatalText(which)); }
