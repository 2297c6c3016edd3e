// The demo header of a record file: the mission start record (who played
// which mission with which settings), written and read through the
// journal's own record and file handling.
#include <cstdio>
#include <cstring>

#include "mission/demo.h"
#include "mission/mission.h"
#include "runtime/game/replay.h"
#include "runtime/text_cut.h"

int32_t demo_ReadHeaderInto(const char* fileName, DemoHeader* header) {
    // A file that does not open leaves the start record as it was.
    if (!replay_OpenPlaybackFile(fileName, header)) return 0;
    // The player name's field is the record's own size: it need not end in a
    // terminator there, as the front end's never does.
    std::memcpy(mission_StartRecord.playerName, header->playerName, sizeof mission_StartRecord.playerName);
    mission_StartRecord.playerObjectId = header->playerWords[0];
    mission_StartRecord.characterSlot = static_cast<int32_t>(header->playerWords[1]);
    mission_StartRecord.keptConditionBits = header->missionWords[0];
    mission_StartRecord.furtherWord = header->missionWords[1];
    text_CopyCut(mission_Name, sizeof mission_Name, header->missionName);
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
