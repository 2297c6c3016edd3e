// The mission file's check, full load and header readers.
#include <cstdio>
#include <cstring>
#include <utility>

#include "combat/combat.h"
#include "gfx/mission_gfx.h"
#include "mission/mission.h"
#include "runtime/crc32.h"
#include "runtime/errlog.h"
#include "runtime/file.h"
#include "runtime/mem.h"
#include "runtime/sys.h"
#include "world/bms.h"
#include "world/bms_stream.h"
#include "world/dcb.h"
#include "world/world.h"
#include "world/world_local.h"

namespace {

// Checks a mission file, loads it into mission_World and the object arrays, or reads its header or
// info block alone. The check keeps the file's CRC and header without touching the object arrays.
// The load walks one stream strictly in file order, because each reader starts where the one
// before it stopped: header, info block, object records, tables, events, areas. Converting the
// records marks their event numbers in mission_World.eventMap, so weapons are attached only after
// every record has been read. If a part after the header cannot be read, the whole world is reset
// and the load returns 0.
constexpr uint32_t kCrcUnread = 0xcccccccc;

// Holds the addresses of the array pointer and of the count, not their values, so the table can be
// constant while the arrays are looked up at load time.
struct ArrayPart {
    DCB** array;
    int32_t* count;
    int32_t limit;
    const char* what;
};
// The order is that of the records in the file and must match header_Count, which takes the same
// index. records_Read also relies on parts 0 and 1 being the kinds that can carry weapons.
const ArrayPart kParts[4] = {
    {&dcb_Items, &dcb_ItemCount, kDcbItems, "items"},
    {&dcb_Decorations, &dcb_DecorationCount, kDcbDecorations, "decorations"},
    {&dcb_Markers, &dcb_MarkerCount, kDcbMarkers, "markers"},
    {&dcb_People, &dcb_PeopleCount, kDcbPeople, "organics"},
};

// A name field copied bounded and terminated.
void name_Copy(char* out, size_t size, const uint8_t* field, size_t fieldSize) {
    // One byte of out is kept for the terminator: a full 16-byte field copied into char[16] keeps
    // 15 characters, while the 8-byte exit name in its 9-byte buffer keeps all 8. The size must be
    // at least 1, since size - 1 would wrap at 0.
    const size_t n = fieldSize < size - 1 ? fieldSize : size - 1;
    size_t len = 0;
    while (len < n && field[len] != 0) ++len;
    std::memcpy(out, field, len);
    out[len] = '\0';
}

// Reads only from h->bytes, which must be filled first. Counts and lengths are stored as found,
// negative ones included, so the code that uses them has to clamp them.
void header_Parse(BmsHeader* h) {
    const uint8_t* b = h->bytes;
    // The version is signed: a byte of 128 or more turns negative and so fails the test against
    // 17.
    h->version = static_cast<int8_t>(b[3]);
    name_Copy(h->name, sizeof h->name, b + 4, 64);
    name_Copy(h->terrain, sizeof h->terrain, b + 68, 16);
    name_Copy(h->dialog, sizeof h->dialog, b + 84, 32);
    name_Copy(h->heliConfig, sizeof h->heliConfig, b + 116, 16);
    h->lodOption = bms_U32(b + 132);
    h->flags = bms_U32(b + 136);
    h->waterLevel = bms_I32(b + 152);
    h->fogLevel = bms_I32(b + 156);
    h->envWord = bms_I32(b + 160);
    h->itemCount = bms_I32(b + 164);
    h->decorationCount = bms_I32(b + 168);
    h->markerCount = bms_I32(b + 172);
    h->organicCount = bms_I32(b + 176);
    h->eventCount = bms_I32(b + 180);
    h->weatherKind = bms_U32(b + 184);
    name_Copy(h->environment, sizeof h->environment, b + 220, 31);
    name_Copy(h->tileStrip, sizeof h->tileStrip, b + 280, 32);
    h->zoneCount = bms_I16(b + 576);
    h->infoLength = bms_I16(b + 578);
}

bool header_IsMission(const uint8_t* b) { return b[0] == 'B' && b[1] == 'M' && b[2] == 'S'; }

// Gives the record count of one kParts entry, with a negative count read as 0, so callers can
// multiply and subtract without a sign check.
int32_t header_Count(const BmsHeader& h, int part) {
    const int32_t counts[4] = {h.itemCount, h.decorationCount, h.markerCount, h.organicCount};
    return counts[part] > 0 ? counts[part] : 0;
}

// The mission header from the file's first bytes (none: the file is shorter
// than a header, which reads as zeros); 1 for a mission file of version 17
// or above.
int32_t header_Accept(const uint8_t* bytes) {
    // The shared header is overwritten even when the answer is 0, so a refused file still replaces
    // the header that was there.
    BmsHeader& h = mission_World.header;
    if (bytes != nullptr)
        std::memcpy(h.bytes, bytes, kBmsHeaderSize);
    else
        std::memset(h.bytes, 0, sizeof h.bytes);
    header_Parse(&h);
    return bytes != nullptr && header_IsMission(h.bytes) && h.version >= kBmsVersion ? 1 : 0;
}

// Opens the file (read whole for the load) and reads its header into the
// mission header; 1 for a mission file of version 17 or above, with the
// stream left open.
int32_t header_Open(BmsStream* s, const char* name, int32_t useStdio, bool whole) {
    if (!(whole ? bms_OpenWhole(s, name, useStdio) : bms_Open(s, name, useStdio))) return 0;
    uint8_t scratch[kBmsHeaderSize];
    if (!header_Accept(bms_Take(s, scratch, kBmsHeaderSize))) {
        // A refused file is closed here, so callers close the stream only after a result of 1.
        bms_Close(s);
        return 0;
    }
    return 1;
}

// This only warns. The load that follows still converts the records up to each limit.
void limits_Report(const BmsHeader& h) {
    for (int part = 0; part < 4; ++part) {
        const int32_t count = header_Count(h, part);
        if (count <= kParts[part].limit) continue;
        char text[96];
        std::snprintf(text, sizeof text, "Too many %s %i (max is %i)", kParts[part].what, count, kParts[part].limit);
        sys_MessageBox(nullptr, text, "Error", kSysMbOk);
    }
}

// The CRC of the whole file, loaded into a block of its own that the caller
// frees (none when the file is missing or could not be loaded).
void* crc_Compute(const char* name) {
    // Both fields are set before the early returns, so a failed read cannot leave the CRC of the
    // previous file in place. A real file could also have this CRC, which is why crcValid is kept
    // beside it.
    mission_World.crc = kCrcUnread;
    mission_World.crcValid = 0;
    if (file_FileSizeEx(name) < 0) return nullptr;
    void* block = file_LoadFileEx(name);
    if (block == nullptr) {
        mem_DumpAllHeapsToFile("_crcfail.txt");
        return nullptr;
    }
    // The block's own size: the file may have changed since it was asked.
    mission_World.crc = crc32_Compute(block, static_cast<int32_t>(mem_BlockSize(block)));
    mission_World.crcValid = 1;
    return block;
}

// Goes to the log only, unlike limits_Report, which puts up a message box.
void table_Overflow(const char* what, int32_t count, int32_t limit) {
    char text[96];
    std::snprintf(text, sizeof text, "Too many %s %i (max is %i)", what, count, limit);
    errlog_Write(text);
}

// What the record reading hands on to the weapons: the items and
// decorations whose definition names an attach point, in array order, and
// where the search for a free person extension stands.
struct RecordsLoaded {
    DCB* carriers[kDcbItems + kDcbDecorations];
    int32_t carrierCount;
    int32_t personFrom;
};

// One named attach point is enough here. Whether the slot also names a usable weapon definition is
// decided later, in weapons_Attach.
bool def_HasWeapons(const ItemDef* def) {
    for (const ItemDefWeaponSlot& w : def->weapons)
        if (w.attachName[0] != '\0') return true;
    return false;
}

// The slot a few records on, asked for writing while this one is converted:
// its cache lines then arrive during the conversion rather than stalling the
// clear, which writes every one of them.
constexpr int32_t kRecordsAhead = 4;
void record_Prefetch(const DCB* slot) {
    const auto* at = reinterpret_cast<const char*>(slot);
    for (size_t b = 0; b < sizeof(DCB); b += 64) __builtin_prefetch(at + b, 1);
}

// Each kind's records are read in one block; those past the array's limit
// are passed over. The converter writes each kept record whole, so only the
// slots after them are zeroed here.
bool records_Read(BmsStream* s, RecordsLoaded* loaded) {
    const BmsHeader& h = mission_World.header;
    loaded->carrierCount = 0;
    loaded->personFrom = 0;
    // One buffer serves all four kinds but is sized by the item limit, so no other kind's limit
    // may be larger than kDcbItems.
    static uint8_t scratch[kDcbItems * kBmsRecordSize];
    for (int part = 0; part < 4; ++part) {
        const ArrayPart& a = kParts[part];
        const int32_t count = header_Count(h, part);
        const int32_t kept = count < a.limit ? count : a.limit;
        const uint8_t* block = bms_Take(s, scratch, int64_t{kept} * kBmsRecordSize);
        if (block == nullptr) return false;
        for (int32_t i = 0; i < kept; ++i) {
            DCB* d = &(*a.array)[i];
            // The test keeps the prefetch inside the kept records; the last four have no slot to
            // ask for.
            if (i + kRecordsAhead < kept) record_Prefetch(d + kRecordsAhead);
            // A refused record leaves its slot cleared but still occupies it. Array positions
            // therefore match record positions in the file, and the count stored below includes
            // these empty slots.
            if (!record_Create(d, block + i * kBmsRecordSize, nullptr, &loaded->personFrom)) continue;
            // Definition 0 is what record_Create falls back to for an unknown item, so such
            // objects carry no weapons.
            if (part < 2 && d->defIndex != 0 && def_HasWeapons(d->def)) loaded->carriers[loaded->carrierCount++] = d;
        }
        dcb_ClearRecords(*a.array + kept, a.limit - kept);
        // The surplus records must be stepped over, or the next kind would be read from the middle
        // of this one.
        if (!bms_Skip(s, int64_t{count - kept} * kBmsRecordSize)) return false;
        *a.count = kept;
    }
    return true;
}

bool tables_Read(BmsStream* s) {
    MissionWorld& w = mission_World;
    static uint8_t scratch[kWaypointGroups * kBmsWaypointGroupSize];
    const uint8_t* block = bms_Take(s, scratch, kWaypointGroups * kBmsWaypointGroupSize);
    if (block == nullptr) return false;
    for (int32_t g = 0; g < kWaypointGroups; ++g) {
        const uint8_t* p = block + g * kBmsWaypointGroupSize;
        WaypointGroup& wg = w.waypointGroups[g];
        wg.flags = bms_U32(p);
        const int32_t count = bms_I32(p + 4);
        // The count is clamped to 0..32 here, while all 32 marker words are kept whatever the
        // count says.
        wg.count = count < 0 ? 0 : count > kWaypointsPerGroup ? kWaypointsPerGroup : count;
        for (int32_t i = 0; i < kWaypointsPerGroup; ++i) wg.markers[i] = bms_U32(p + 8 + 4 * i);
        if (wg.count == 1) wg.flags |= 1;
    }
    block = bms_Take(s, scratch, kMissionGroups * kBmsGroupRecordSize);
    if (block == nullptr) return false;
    for (int32_t g = 0; g < kMissionGroups; ++g) {
        const uint8_t* p = block + g * kBmsGroupRecordSize;
        // Only the three file words are written. The other fields of the group keep what the world
        // reset left in them.
        w.groups[g].fileWord0 = bms_U32(p);
        w.groups[g].fileWord2 = bms_U32(p + 8);
        w.groups[g].fileWord3 = bms_U32(p + 12);
    }
    if (!bms_Skip(s, kBmsSpareRecords * kBmsSpareRecordSize)) return false;
    const int32_t zones = w.header.zoneCount > 0 ? w.header.zoneCount : 0;
    if (zones > kZoneMax) table_Overflow("zones", zones, kZoneMax);
    // Zones past the limit are logged and skipped, not refused: with 130 in the file, 128 are kept
    // and 2 x 32 = 64 bytes are passed over to reach the events part.
    const int32_t kept = zones < kZoneMax ? zones : kZoneMax;
    block = bms_Take(s, scratch, int64_t{kept} * kBmsZoneSize);
    if (block == nullptr || !bms_Skip(s, int64_t{zones - kept} * kBmsZoneSize)) return false;
    for (int32_t z = 0; z < kept; ++z) {
        const uint8_t* p = block + z * kBmsZoneSize;
        w.zones[z] = Zone{bms_U32(p), bms_I32(p + 4), bms_I32(p + 8), bms_I32(p + 12),
                          bms_I32(p + 16), bms_I32(p + 20), bms_I32(p + 24), bms_U32(p + 28)};
    }
    w.zoneCount = kept;
    return true;
}

// The events part belongs to the mission code, which reads it from its
// start; the load then stands after it by its counts, whatever the mission
// code read.
bool events_Pass(BmsStream* s) {
    const int64_t start = s->position;
    uint8_t counts[12];
    if (!bms_Read(s, counts, sizeof counts)) return false;
    // Each factor is widened to 64 bits, so even the largest u32 counts cannot overflow. Two
    // events, one trigger and three actions give 12 + 48 + 32 + 96 = 188 bytes.
    const int64_t length = 12 + int64_t{bms_U32(counts)} * kBmsEventSize +
                           int64_t{bms_U32(counts + 4)} * kBmsTriggerSize +
                           int64_t{bms_U32(counts + 8)} * kBmsActionSize;
    // The whole part must fit in the file before the mission code sees it. The stream then goes
    // back to the three counts, because mission_LoadEvents reads them itself.
    if (length > s->size - start || !bms_SeekTo(s, start)) return false;
    mission_LoadEvents(s);
    return bms_SeekTo(s, start + length) != 0;
}

bool areas_Read(BmsStream* s) {
    MissionWorld& w = mission_World;
    static uint8_t scratch[kAreaMax * kBmsAreaSize];
    const uint8_t* counted = bms_Take(s, scratch, 4);
    if (counted == nullptr) return false;
    // The count is taken out before the next bms_Take, which is given the same scratch buffer.
    const int32_t count = bms_I32(counted) > 0 ? bms_I32(counted) : 0;
    if (count > kAreaMax) table_Overflow("areas", count, kAreaMax);
    // Areas past the limit need no skip, since nothing is read after this part.
    const int32_t kept = count < kAreaMax ? count : kAreaMax;
    const uint8_t* block = bms_Take(s, scratch, int64_t{kept} * kBmsAreaSize);
    if (block == nullptr) return false;
    for (int32_t i = 0; i < kept; ++i) {
        const uint8_t* b = block + i * kBmsAreaSize;
        Area& a = w.areas[i];
        int32_t v[6];
        for (int k = 0; k < 6; ++k) v[k] = bms_I32(b + 4 * k);
        // Corners may come in either order in the file. Swapping per axis keeps min <= max: x
        // values 50 and 10 become 10 and 50, and y and z are left alone.
        for (int k = 0; k < 3; ++k)
            if (v[k] > v[k + 3]) std::swap(v[k], v[k + 3]);
        a.min = {v[0], v[1], v[2]};
        a.max = {v[3], v[4], v[5]};
        a.kind = bms_U32(b + 24);
        std::memcpy(a.value, b + 28, kAreaValueSize);
        std::memset(a.exitName, 0, sizeof a.exitName);
        // For an exit the 8 value bytes are a name that may fill the field without a terminator,
        // so a terminated copy is kept. For other kinds exitName stays empty.
        if (a.kind == 3) name_Copy(a.exitName, sizeof a.exitName, a.value, kAreaValueSize);
    }
    w.areaCount = kept;
    return true;
}

// Finds the lowest event number no object carries. Numbers stop at 255 because eventId is one
// byte, and 0 means that none is free, as it also means no event on an object.
uint32_t event_FreeNumber() {
    for (uint32_t n = 1; n < 256; ++n)
        if ((mission_World.eventMap[n >> 5] & (1u << (n & 31))) == 0) return n;
    return 0;
}

// Builds an item for each usable weapon slot of the carriers and appends it to the items. The
// carrier list is not extended, so an attached weapon gets no weapons of its own.
void weapons_Attach(RecordsLoaded* loaded) {
    bool full = false;
    for (int32_t c = 0; c < loaded->carrierCount && !full; ++c) {
        DCB* carrier = loaded->carriers[c];
        for (int32_t slot = 0; slot < kItemDefWeaponSlots; ++slot) {
            const ItemDefWeaponSlot& w = carrier->def->weapons[slot];
            if (w.attachName[0] == '\0') continue;
            const ItemDef* weaponDef = w.defIndex > 0 ? item_GetDef(w.defIndex) : nullptr;
            if (weaponDef == nullptr) continue;
            // A full item array ends the work for all remaining carriers, not just this one; the
            // weapons already attached stay.
            if (dcb_ItemCount >= kDcbItems) {
                table_Overflow("items", dcb_ItemCount + 1, kDcbItems);
                full = true;
                break;
            }
            // The weapon shares its carrier's event number, so a carrier without one is given a
            // free number first. Further weapons on the same carrier reuse it. With no number
            // free, both stay at 0.
            if (carrier->eventId == 0) {
                const uint32_t n = event_FreeNumber();
                if (n != 0) {
                    carrier->eventId = static_cast<uint8_t>(n);
                    mission_World.eventMap[n >> 5] |= 1u << (n & 31);
                }
            }
            // The weapon goes through the same converter as a file record. The offsets must match
            // those in bms_record.cpp: 16 position, 67 team, 72 group, 149 event. The zero flags
            // word means none of the flag filters can refuse it.
            uint8_t rec[kBmsRecordSize] = {};
            le32_Write(rec, weaponDef->itemId);
            rec[67] = static_cast<uint8_t>(carrier->team);
            rec[72] = static_cast<uint8_t>(carrier->group);
            le32_Write(rec + 16, static_cast<uint32_t>(carrier->pos.x));
            le32_Write(rec + 20, static_cast<uint32_t>(carrier->pos.y));
            le32_Write(rec + 24, static_cast<uint32_t>(carrier->pos.z));
            rec[52] = static_cast<uint8_t>(carrier->yaw);
            rec[53] = static_cast<uint8_t>(carrier->yaw >> 8);
            rec[54] = static_cast<uint8_t>(carrier->pitch);
            rec[55] = static_cast<uint8_t>(carrier->pitch >> 8);
            rec[149] = carrier->eventId;
            DCB* weapon = &dcb_Items[dcb_ItemCount];
            // The count grows only after success, so a refused weapon leaves a cleared slot that
            // the next one uses.
            if (!record_Create(weapon, rec, nullptr, &loaded->personFrom)) continue;
            ++dcb_ItemCount;
            // Set after the conversion, because record_Create clears the object and would wipe
            // these links.
            weapon->flags = carrier->flags;
            weapon->support = dcb_MakeRef(carrier);
            weapon->containerSlot = static_cast<uint8_t>(slot);
        }
    }
}

// The header readers: the disk first for the call.
int32_t header_ReadExact(const char* name, uint8_t* header, uint8_t* b, BmsStream* s) {
    // The caller's buffer is cleared before the open, so a missing or wrong file leaves zeros in
    // it. header may be null; b always receives the bytes.
    if (header != nullptr) std::memset(header, 0, kBmsHeaderSize);
    if (!bms_Open(s, name, 0)) return 0;
    // Only version 17 passes here, while header_Accept also takes higher versions.
    if (!bms_Read(s, b, kBmsHeaderSize) || !header_IsMission(b) || static_cast<int8_t>(b[3]) != kBmsVersion) {
        bms_Close(s);
        return 0;
    }
    if (header != nullptr) std::memcpy(header, b, kBmsHeaderSize);
    return 1;
}

}  // namespace

int32_t mission_CheckBms(const char* name, int32_t useStdio) {
    // The CRC always comes through the file manager, even when useStdio sends the header read to
    // the C library. The check can therefore succeed with crcValid at 0.
    void* whole = crc_Compute(name);
    int32_t ok = 0;
    if (whole != nullptr && !useStdio) {
        // The file manager's file just read whole holds the header too.
        const bool full = mem_BlockSize(whole) >= static_cast<uint32_t>(kBmsHeaderSize);
        ok = header_Accept(full ? static_cast<const uint8_t*>(whole) : nullptr);
    } else {
        BmsStream s;
        ok = header_Open(&s, name, useStdio, false);
        if (ok) bms_Close(&s);
    }
    // header_Accept has copied the header bytes by now, so the block can go.
    if (whole != nullptr) mem_FreeMem(whole);
    if (ok) limits_Report(mission_World.header);
    return ok;
}

int32_t mission_LoadBms(const char* name, int32_t useStdio) {
    mission_ResetWorldButRecords();
    if (dcb_People == nullptr) return 0;
    // Waypoints are not among the four record kinds in the file, so records_Read would not clear
    // them.
    dcb_ClearRecords(dcb_Waypoints, kDcbWaypoints);
    BmsStream s;
    if (!header_Open(&s, name, useStdio, true)) {
        // records_Read, which clears or rewrites the record slots, has not run yet, so they are
        // cleared here before giving up.
        dcb_ClearRecords(dcb_People, kDcbTotal);
        return 0;
    }
    BmsHeader& h = mission_World.header;
    limits_Report(h);
    const int32_t info = h.infoLength > 0 ? h.infoLength : 0;
    // Static because the carrier list has room for every item and decoration, which is large for a
    // stack. records_Read restarts its counters on each load.
    static RecordsLoaded loaded;
    // The && chain stops at the first part that fails, so no later reader runs from a wrong
    // position.
    bool ok = bms_Skip(&s, info) && records_Read(&s, &loaded);
    if (ok) gpm_SetLodOption(h.lodOption);
    ok = ok && tables_Read(&s) && events_Pass(&s) && areas_Read(&s);
    bms_Close(&s);
    if (!ok) {
        mission_ResetWorld();
        return 0;
    }
    weapons_Attach(&loaded);
    // The raw bytes and the parsed fields are both updated so that they agree. The item count now
    // includes the attached weapons, and counts over their limits become the numbers kept.
    le32_Write(h.bytes + 164, static_cast<uint32_t>(dcb_ItemCount));
    le32_Write(h.bytes + 168, static_cast<uint32_t>(dcb_DecorationCount));
    le32_Write(h.bytes + 172, static_cast<uint32_t>(dcb_MarkerCount));
    le32_Write(h.bytes + 176, static_cast<uint32_t>(dcb_PeopleCount));
    h.itemCount = dcb_ItemCount;
    h.decorationCount = dcb_DecorationCount;
    h.markerCount = dcb_MarkerCount;
    h.organicCount = dcb_PeopleCount;
    return 1;
}

uint32_t mission_GetBmsCrc() { return mission_World.crc; }
int32_t mission_BmsCrcValid() { return mission_World.crcValid; }

int32_t mission_ReadBmsHeader(const char* name, uint8_t* header) {
    // The earlier search order is saved here and put back before the single return, so it is
    // restored on failure too.
    const int32_t loose = file_SetLooseFirst(1);
    BmsStream s;
    uint8_t b[kBmsHeaderSize];
    const int32_t ok = header_ReadExact(name, header, b, &s);
    if (ok) bms_Close(&s);
    file_SetLooseFirst(loose);
    return ok;
}

int32_t mission_ReadBmsInfo(const char* name, uint8_t* header, char* info, int32_t infoSize) {
    const int32_t loose = file_SetLooseFirst(1);
    BmsStream s;
    uint8_t b[kBmsHeaderSize];
    int32_t ok = header_ReadExact(name, header, b, &s);
    if (ok) {
        const int32_t length = bms_I16(b + 578) > 0 ? bms_I16(b + 578) : 0;
        if (length > 0 && info != nullptr && infoSize > 0) {
            // Text is cut to the buffer: 500 bytes of info with infoSize 256 reads 256 and adds no
            // terminator, while 100 bytes get one at info[100].
            const int32_t n = length < infoSize ? length : infoSize;
            if (!bms_Read(&s, info, n)) {
                ok = 0;
                // A failed read may have left part of the text behind, so the whole buffer is
                // cleared.
                std::memset(info, 0, static_cast<size_t>(infoSize));
            } else if (n < infoSize) {
                info[n] = '\0';
            }
        }
        bms_Close(&s);
    }
    file_SetLooseFirst(loose);
    return ok;
}
