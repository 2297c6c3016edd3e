// The mission-file writer: a mission described in lines becomes the bytes of
// a .bms file, and the hostile forms damage it on purpose.
//
// A description holds one statement a line ('#' starts a comment):
//   name TEXT                      the mission name (at most 63 characters)
//   version N                      the header's version byte (17)
//   flags N                        the header's mission flags
//   info TEXT                      the info block
//   terrain|environment NAME       the terrain's keyword and environment
//                                  file names without extension (at most
//                                  16 and 31 bytes)
//   item|decoration|marker|organic ID [key=value ...]
//       object=N flags=N pos=X,Y,Z (whole units) yaw=DEG pitch=DEG team=N namenumber=N
//       group=N radius=N wpgroup=N number=N text=NAME event=N goal=N
//       goalindex=N accuracy=N chancea=N chanceb=N sight=N close=N engage=N
//       time=N reaction=N label=TEXT tag=N
//   waypoints GROUP M0,M1,...      a waypoint group's marker indexes
//   zone ID MINX MAXX MINY MAXY MINZ MAXZ   (whole units)
//   area KIND MINX MINY MINZ MAXX MAXY MAXZ VALUE
// Numbers are decimal or hex with "0x"; negative numbers are allowed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kBmsWriteHeaderSize = 616;
constexpr uint32_t kBmsWriteRecordSize = 176;

struct BmsWriteRecord {
    int kind = 0;  // 0 item, 1 decoration, 2 marker, 3 organic
    std::vector<uint8_t> bytes = std::vector<uint8_t>(kBmsWriteRecordSize);
};
struct BmsWriteArea {
    int32_t box[6] = {};
    uint32_t kind = 0;
    uint8_t value[8] = {};
};
struct BmsWriteMission {
    std::vector<uint8_t> header = std::vector<uint8_t>(kBmsWriteHeaderSize);
    std::string info;
    std::vector<BmsWriteRecord> records;
    std::vector<uint8_t> waypointGroups = std::vector<uint8_t>(128 * 136);
    std::vector<std::vector<uint8_t>> zones;
    std::vector<BmsWriteArea> areas;
    // Header counts written instead of the numbers of records, per kind;
    // -1 writes the real number.
    int32_t countOverride[4] = {-1, -1, -1, -1};
};

// The default mission: a carrier with a mounted weapon, a crate, a building
// of two doors, two waypoints of group 1, marker "LZ" number 7, the
// player's soldier and a soldier, one zone, no events, areas of kinds 1
// and 3.
extern const char* const kBmsDefaultDescription;

// "" when the description was read whole, else what is wrong and on which
// line.
std::string bmswrite_Parse(const std::string& description, BmsWriteMission* out);
std::vector<uint8_t> bmswrite_Write(const BmsWriteMission& mission);
// n zone records (ids 1..n) or area records (kind 1), replacing the ones
// described.
void bmswrite_SetZones(BmsWriteMission* mission, int32_t n);
void bmswrite_SetAreas(BmsWriteMission* mission, int32_t n);
