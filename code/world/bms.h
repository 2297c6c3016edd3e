// Mission files (.bms), little-endian, in file order:
//
//   header              616 bytes (BmsHeader; counts at 164..176, zone count
//                       at 576, info length at 578)
//   info block          info length bytes of free text, skipped by the load
//   object records      176 bytes each: items, decorations, markers, organics
//   waypoint groups     128 x 136: flags, count, 32 marker indexes
//   group records       64 x 32: words 0, 2 and 3 are kept
//   spare records       32 x 20, skipped
//   zones               zone count x 32: id, min x, max x, min y, max y,
//                       min z, max z, a final word
//   events              three u32 counts (events, triggers, actions), then
//                       24, 32 and 32 bytes each; the mission code's
//   areas               u32 count, then 36 bytes each: min x, y, z, max x,
//                       y, z, kind, an 8-byte value
//
// Every count, length and name comes from outside: counts over their limits
// convert the first records up to the limit and pass over the rest; negative
// counts are 0; a file that ends inside a part it must read is refused whole;
// names are copied bounded and terminated.
#pragma once

#include <cstdint>

#include "runtime/math_fixed.h"

struct DCB;
struct TextTable;

constexpr int32_t kBmsHeaderSize = 616;
constexpr int32_t kBmsRecordSize = 176;
constexpr int32_t kBmsWaypointGroupSize = 136;
constexpr int32_t kBmsGroupRecordSize = 32;
constexpr int32_t kBmsSpareRecordSize = 20;
constexpr int32_t kBmsSpareRecords = 32;
constexpr int32_t kBmsZoneSize = 32;
constexpr int32_t kBmsEventSize = 24;
constexpr int32_t kBmsTriggerSize = 32;
constexpr int32_t kBmsActionSize = 32;
constexpr int32_t kBmsAreaSize = 36;
constexpr int32_t kBmsVersion = 17;

constexpr uint32_t kItemPlayerSoldier = 5305;
constexpr uint32_t kItemWaypoint = 6005;
constexpr uint32_t kItemWaypoint2 = 6006;
constexpr uint32_t kItemNamedMarker = 6088;

// The header as the load keeps it: its bytes, and the fields read from them
// with every name terminated.
struct BmsHeader {
    uint8_t bytes[kBmsHeaderSize];
    int8_t version;
    char name[64];
    char terrain[16];
    char dialog[32];
    char heliConfig[16];
    uint32_t lodOption;
    uint32_t flags;  // BMS_*
    int32_t waterLevel, fogLevel, envWord;
    int32_t itemCount, decorationCount, markerCount, organicCount;
    int32_t eventCount;
    uint32_t weatherKind;
    char environment[32];
    char tileStrip[33];
    int16_t zoneCount;
    int16_t infoLength;
};
constexpr uint32_t BMS_WATER = 0x1;
constexpr uint32_t BMS_FOG = 0x2;
constexpr uint32_t BMS_ENV = 0x4;
constexpr uint32_t BMS_WEATHER = 0x8;
constexpr uint32_t BMS_LOW_CHANCE = 0x100000;

constexpr int32_t kWaypointGroups = 128;
constexpr int32_t kWaypointsPerGroup = 32;
struct WaypointGroup {
    uint32_t flags;  // bit 0: its count is 1
    int32_t count;   // as the file gives it; readers clamp to 0..32
    uint32_t markers[kWaypointsPerGroup];
};
constexpr int32_t kMissionGroups = 64;
struct GroupRecord {
    uint32_t fileWord0;
    uint32_t state;  // 0 normal, 1 cautious, 2 alerted
    int32_t initialCount;
    int32_t liveCount;
    uint32_t fileWord2, fileWord3;
    int32_t recounts;
    int32_t speed;
};
constexpr int32_t kZoneMax = 128;
struct Zone {
    uint32_t id;
    int32_t minX, maxX, minY, maxY, minZ, maxZ;
    uint32_t last;
};
constexpr int32_t kAreaMax = 128;
constexpr int32_t kAreaValueSize = 8;
struct Area {
    FixVec min, max;  // in order, axis by axis
    uint32_t kind;    // 1 health, 2 armour, 3 exit, 4 reverb, 5 location, 6 music
    uint8_t value[kAreaValueSize];
    char exitName[kAreaValueSize + 1];  // kind 3: the next mission file, terminated
};

// The rules of the game being loaded that decide which records exist; the
// mission start sets them from the session before the load.
struct BmsGameRules {
    int32_t multiplayer;   // 1 in a multiplayer game
    uint32_t options;      // the multiplayer options; 0x20: no soldier of the player from 5305
    int32_t gameType;      // types 1, 3 and 8 may have four teams
    int32_t maxPlayers;
    int32_t teamCount;     // 2 or 4
    int32_t localPlayer;   // the local player's index
    int32_t gameModeWord;  // -1 the easiest
};

// Mission lifetime: the header, the tables the load fills, their counts,
// the load counter and the event map.
struct MissionWorld {
    BmsHeader header;
    WaypointGroup waypointGroups[kWaypointGroups];
    GroupRecord groups[kMissionGroups];
    Zone zones[kZoneMax];
    int32_t zoneCount;
    Area areas[kAreaMax];
    int32_t areaCount;
    int32_t loadCounter;
    uint32_t eventMap[8];  // bit n: some object carries event number n
    int32_t missionTypes[2];  // the definitions of items 7037 and 7038 (0 none)
    uint32_t crc;
    int32_t crcValid;  // 0: the whole file could not be read for the CRC
};
extern MissionWorld mission_World;
extern BmsGameRules mission_Rules;
void mission_ResetRules();

// The check: 1 for a mission file of version 17 or above, with its CRC kept
// for mission_GetBmsCrc, its header read and counts over their limits
// reported. useStdio opens the path with the C library.
int32_t mission_CheckBms(const char* name, int32_t useStdio);
// The full load, after the world reset; 0 when the file cannot be opened,
// its header is wrong or it ends inside a part (the world is reset then).
int32_t mission_LoadBms(const char* name, int32_t useStdio);
// The CRC-32 of the whole file from the last check; 0xcccccccc when the
// file could not be read whole (mission_BmsCrcValid tells that apart).
uint32_t mission_GetBmsCrc();
int32_t mission_BmsCrcValid();
// The 616 header bytes of a mission file of exactly version 17; else 0 and
// a zeroed buffer. The disk comes first for the call.
int32_t mission_ReadBmsHeader(const char* name, uint8_t* header);
// As mission_ReadBmsHeader, and at most infoSize bytes of the info block
// into info, terminated when there is room; 0 when the block is cut short.
int32_t mission_ReadBmsInfo(const char* name, uint8_t* header, char* info, int32_t infoSize);
// One record of 176 bytes into the zeroed object; 1 when the record is
// taken, 0 when the game's rules refuse it (the object stays zeroed).
int32_t dcb_CreateFromRecord(DCB* object, const uint8_t* record, const TextTable* stringTable);

// Sets up every loaded object and links them: decorations, then items, then
// their class set-ups, markers, the near-object lists, and people last.
void mission_LinkObjects();
// One object's set-up after it is filled in: flags by its definition and
// hit points, the bounding box of its model, its matrix, the static mark,
// the stored pose of its extension, its signatures and previous pose.
void dcb_SetupObject(DCB* object);
// The matrix from the pose, with the object's scale, else its definition's,
// else unscaled.
void dcb_BuildMatrix(DCB* object);
// The box of a model's bounds (each held within +-0x40000000) scaled by a
// 16.16 scale (0: none): boxCentre, boxRadius (the half-diagonal, from
// 64-bit sums) and radius = model radius + 0.25.
void dcb_SetBox(DCB* object, FixVec min, FixVec max, int32_t modelRadius, int32_t scale);

// A mission-file compass heading in whole degrees as a yaw, and degrees as
// a pitch, both wrapping.
BinAngle bms_CompassToYaw(int32_t degrees);
BinAngle bms_DegreesToAngle(int32_t degrees);
