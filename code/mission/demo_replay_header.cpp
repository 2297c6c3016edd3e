// The journal's header entries: the mission start record written at the
// start of a record file and read back from a played one.
#include "mission/demo.h"
#include "mission/mission.h"
#include "runtime/game/replay.h"
#include "runtime/text_cut.h"

void replay_WriteHeader() {
    DemoHeader header{};
    text_CopyCut(header.playerName, sizeof header.playerName, mission_StartRecord.playerName);
    header.playerWords[0] = mission_StartRecord.playerObjectId;
    header.playerWords[1] = static_cast<uint32_t>(mission_StartRecord.characterSlot);
    text_CopyCut(header.missionName, sizeof header.missionName, mission_Name);
    header.missionWords[0] = mission_StartRecord.keptConditionBits;
    header.missionWords[1] = mission_StartRecord.furtherWord;
    replay_WriteHeaderRecord(&header);
}

int32_t replay_ReadHeader(const char* fileName) {
    DemoHeader header;
    return demo_ReadHeaderInto(fileName, &header);
}
