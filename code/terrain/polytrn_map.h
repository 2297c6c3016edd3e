// The terrain's services to other subsystems: the tile information sent
// from a multiplayer host to its clients, the map icon, and the overhead
// map with the conversion of world points onto it.
//
// Tile-data payload (little-endian): u16 first, u16 end, then when first is
// 0xFFFF the 16-byte tile-information header (the records then start at
// index 0), then the 12-byte records first .. end - 1 as in the file. A
// client keeps what it receives in a block "PolyTrn MP TileData" laid out
// like the file, zero-filled, which becomes the tile information the
// surface queries read; their count is the end of the records received in
// order from index 0, never above the header's count.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/math_fixed.h"

constexpr uint16_t kTileDataHeaderFollows = 0xFFFF;
constexpr uint32_t kTileDataPrefixBytes = 4;
// The most records a payload sequence can carry: first and end are 16-bit
// and first 0xFFFF names the header.
constexpr uint32_t kTileDataMaxRecords = 0xFFFF;

struct TileDataPayload {
    uint16_t first, end;
};

// Fills buffer (size bytes) with the payload at cursor and advances the
// cursor past its records; 0 with the bytes written, or 1 with 0 written
// when no tile information exists, the cursor is past the last record or
// the buffer has no room for a record (nothing is written then). Of a file
// holding more records the first kTileDataMaxRecords are sent.
int32_t polytrn_SendTileData(uint8_t* buffer, int32_t size, uint16_t* cursor, int32_t* written);
// Takes a peer's payload of length bytes: 0 when taken, 1 when refused (too
// short for its header or records, a bad magic, a count above
// kTileDataMaxRecords, records before any header or beyond the received
// ones, an end past the count, no memory). A refused payload changes
// nothing, except that a header payload whose end lies past its count
// keeps its new, empty block. A header payload frees the block before it.
int32_t polytrn_ReceiveTileData(const uint8_t* payload, size_t length);

// The overhead map's state, kept by the last draw for the conversions.
struct TerrainOverheadMap {
    FixVec origin;             // the world point at the map's centre
    int32_t screenX, screenY;  // the map's centre on screen
    float scale;               // world units per screen unit
    float sine, cosine;        // of the map's rotation
};
extern TerrainOverheadMap polytrn_OverheadMap;
void polytrn_ResetOverheadMap();

// "w4mapicn.pcx" as a white image with the file's blue as alpha, in
// polytrn_MapIcon; none when the file does not load.
struct GImage;
extern GImage* polytrn_MapIcon;
void polytrn_LoadMapIcon();

// The terrain seen from above as rotated textured sector squares, clipped to
// rect {x0, y0, x1, y1}: centre at the rectangle's middle, scale world units
// a screen unit, rotation a BinAngle (a quarter turn draws north up),
// modeFlag picks the material's extra flags, colour the vertices' diffuse.
void polytrn_DrawOverheadMap(FixVec centre, const float rect[4], float scale, uint32_t rotation, int32_t modeFlag,
                             uint32_t colour);
// A world point on the last drawn map: screen x, y and the height in map units.
void polytrn_WorldToMapPos(float out[3], FixVec point);
// A 16.16 length in map units.
float polytrn_ToMapUnits(int32_t length);
