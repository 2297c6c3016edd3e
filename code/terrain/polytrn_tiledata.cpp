// The tile information carried from a multiplayer host to its clients in
// payloads of the join sequence. The payload comes from a peer unchanged:
// every length and count is checked before a byte is copied.
#include <cstring>

#include "terrain/polytrn_local.h"
#include "terrain/polytrn_map.h"

namespace {

// Put together byte by byte, low byte first, so neither the alignment of p nor the byte order of
// the machine matters: 34 12 reads as 0x1234.
uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t readU32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
// Keeps the low 16 bits of v; writeU32 relies on this when it passes the whole value for the lower
// half.
void writeU16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void writeU32(uint8_t* p, uint32_t v) {
    writeU16(p, v);
    writeU16(p + 2, v >> 16);
}

// Four little-endian words: the magic, the record count, the size of header and records together,
// and zero.
void writeHeader(uint8_t* at, uint32_t count) {
    writeU32(at, kTileInfoMagic);
    writeU32(at + 4, count);
    writeU32(at + 8, kTileInfoHeaderBytes + kTileInfoRecordBytes * count);
    writeU32(at + 12, 0);
}

// The number of records the block has room for. On a client this differs from tileInfoCount, which
// grows as records arrive. The block must exist.
uint32_t blockCount() { return readU32(polytrn_Maps.tileInfo + 4); }

}  // namespace

// Fills one payload and returns 0, or returns 1 with *written at 0 when no record goes out.
// *cursor is the index of the next record and moves on with each payload, so the caller starts it
// at 0 and repeats until it gets 1.
int32_t polytrn_SendTileData(uint8_t* buffer, int32_t size, uint16_t* cursor, int32_t* written) {
    *written = 0;
    const TerrainMaps& maps = polytrn_Maps;
    const uint32_t count = maps.tileInfoCount < kTileDataMaxRecords ? maps.tileInfoCount : kTileDataMaxRecords;
    uint32_t at = *cursor;
    if (maps.tileInfo == nullptr || at >= count || buffer == nullptr || size < 0) return 1;
    int64_t space = int64_t{size} - kTileDataPrefixBytes;
    // The block header travels with the payload that starts at record 0, and it takes its room
    // before the records are counted.
    const bool header = at == 0 && space >= kTileInfoHeaderBytes;
    if (header) space -= kTileInfoHeaderBytes;
    if (space < kTileInfoRecordBytes) return 1;  // no record would go: the caller's loop must end
    uint8_t* out = buffer + kTileDataPrefixBytes;
    if (header) {
        writeHeader(out, count);
        out += kTileInfoHeaderBytes;
    }
    const uint32_t first = at;
    for (; space >= kTileInfoRecordBytes && at < count; ++at, space -= kTileInfoRecordBytes) {
        std::memcpy(out, maps.tileInfo + kTileInfoHeaderBytes + size_t{kTileInfoRecordBytes} * at, kTileInfoRecordBytes);
        out += kTileInfoRecordBytes;
    }
    // The first word is the index of the first record, or the marker that a header comes first and
    // the records start at 0. The second is one past the last record: ten records from index 40
    // give 40 and 50.
    writeU16(buffer, header ? kTileDataHeaderFollows : first);
    writeU16(buffer + 2, at);
    *cursor = static_cast<uint16_t>(at);
    *written = static_cast<int32_t>(out - buffer);
    return 0;
}

// Returns 0 when the payload was taken and 1 when it was refused. Payloads have to come in order
// or overlap, since a start beyond the records held so far is turned away.
int32_t polytrn_ReceiveTileData(const uint8_t* payload, size_t length) {
    if (payload == nullptr || length < kTileDataPrefixBytes) return 1;
    TerrainMaps& maps = polytrn_Maps;
    const uint16_t first = readU16(payload), end = readU16(payload + 2);
    const bool header = first == kTileDataHeaderFollows;
    const uint32_t start = header ? 0 : first;
    const size_t recordsAt = kTileDataPrefixBytes + (header ? kTileInfoHeaderBytes : 0);
    // An end at or before the start counts as no records, so the subtraction cannot wrap to a huge
    // number.
    const size_t records = end > start ? end - start : 0;
    // Checked before the old block is freed, so a payload that is too short leaves the held data
    // as it was. Bytes beyond the last record are ignored.
    if (length < recordsAt + records * kTileInfoRecordBytes) return 1;
    if (header) {
        const uint8_t* h = payload + kTileDataPrefixBytes;
        const uint32_t count = readU32(h + 4);
        if (readU32(h) != kTileInfoMagic || count > kTileDataMaxRecords) return 1;
        // A header starts the transfer afresh. Pointer and count are cleared before the
        // allocation, so a failed one leaves an empty state and no pointer to freed memory.
        polytrn_Free(maps.tileInfo);
        maps.tileInfo = nullptr;
        maps.tileInfoCount = 0;
        const size_t bytes = kTileInfoHeaderBytes + size_t{kTileInfoRecordBytes} * count;
        auto* block = static_cast<uint8_t*>(polytrn_Alloc(static_cast<uint32_t>(bytes), "PolyTrn MP TileData", "tiledata"));
        if (block == nullptr) return 1;
        // The header is built from the checked count, not copied from the payload; blockCount
        // reads it back for this payload and the later ones.
        writeHeader(block, count);
        maps.tileInfo = block;
    } else if (maps.tileInfo == nullptr || start > maps.tileInfoCount) {
        return 1;  // no block yet, or records past a gap the queries could not count
    }
    // The limit is the room in the block, not the records received so far, and it holds for
    // payloads with and without a header.
    if (end > blockCount()) return 1;
    std::memcpy(maps.tileInfo + kTileInfoHeaderBytes + size_t{kTileInfoRecordBytes} * start, payload + recordsAt,
                records * kTileInfoRecordBytes);
    // The count never goes down here: with 50 records held, a repeat of 20 to 30 overwrites those
    // ten and leaves 50.
    if (end > maps.tileInfoCount) maps.tileInfoCount = end;
    return 0;
}
