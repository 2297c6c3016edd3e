// The demo header of a record file, written and read through the journal's
// own record and file handling.
#include <cstdio>
#include <cstring>

#include "mission/demo.h"
#include "mission/mission.h"
#include "runtime/game/replay.h"

void demo_WriteHeaderOf(DemoHeader header) {
    std::snprintf(header.missionName, sizeof header.missionName, "%s", mission_Name);
    replay_WriteHeaderRecord(&header);
}

int32_t demo_ReadHeaderInto(const char* fileName, DemoHeader* header) {
    if (!replay_OpenPlaybackFile(fileName, header)) return 0;
    std::snprintf(mission_Name, sizeof mission_Name, "%s", header->missionName);
    replay_StartPlayback();
    return 1;
}

bool demo_SetPendingPlayback(const char* name) {
    demo_PendingPlayback[0] = '\0';
    const size_t n = strnlen(name, kDemoPlaybackNameSize);
    if (n == 0 || n >= kDemoPlaybackNameSize || std::strpbrk(name, "/\\") != nullptr ||
        std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    std::memcpy(demo_PendingPlayback, name, n + 1);
    return true;
}
