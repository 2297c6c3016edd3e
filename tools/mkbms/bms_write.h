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
//   event [start] [end] [rearm] [rearmdelay=N] [delay=N]
//         [first=N] [triggers=N] [firstaction=N] [actions=N]
//                                  an event; the trigger and action lines
//                                  after it, up to the next event, are its
//                                  own (the keys write other indices and
//                                  counts); those before the first event
//                                  belong to none
//   trigger KIND CODE [p1=N] [p2=N] [p3=N] [not] [or] [xor]
//                                  or, xor: combined with the next trigger
//   action CODE [sub=N] [p1=N] [p2=N] [p3=N]
//   winmessage N M | losemessage N M | winpoints N M
//                                  condition N's (1..8) message number, or
//                                  its points / 100
//   objectives WINBITS LOSEBITS    the conditions whose texts are objectives
//   lenient N                      the lenient-death flag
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
// An event's own values; the indices and counts left unset are those of
// the lines it owns.
constexpr int64_t kBmsWriteUnset = INT64_MIN;
struct BmsWriteEvent {
    uint8_t flags = 0;
    uint16_t rearmDelay = 0, actionDelay = 0;
    int64_t first = kBmsWriteUnset, triggers = kBmsWriteUnset, firstAction = kBmsWriteUnset, actions = kBmsWriteUnset;
    uint32_t ownFirst = 0, ownTriggers = 0, ownFirstAction = 0, ownActions = 0;
};
constexpr uint32_t kBmsWriteTriggerSize = 32;
constexpr uint32_t kBmsWriteActionSize = 32;
struct BmsWriteMission {
    std::vector<uint8_t> header = std::vector<uint8_t>(kBmsWriteHeaderSize);
    std::string info;
    std::vector<BmsWriteRecord> records;
    std::vector<uint8_t> waypointGroups = std::vector<uint8_t>(128 * 136);
    std::vector<std::vector<uint8_t>> zones;
    std::vector<BmsWriteArea> areas;
    std::vector<BmsWriteEvent> events;
    std::vector<std::vector<uint8_t>> triggers, actions;
    // Header counts written instead of the numbers of records, per kind;
    // -1 writes the real number.
    int32_t countOverride[4] = {-1, -1, -1, -1};
};

// A mission of three events on the default mission's objects and zones 55
// and 56 (an empty x range): event 0 wins condition 1 when group 3 is dead
// or object 7 stands in zone 55, event 1 sets condition bit 4 1000 server
// frames after signal bit 26, start event 2 shows triggered text 7; a spare
// trigger and action before them, a zone command on zone 55 and one on a
// zone that is missing; win message 2 and 5 points for condition 1.
extern const char* const kBmsEventsDescription;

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
