// The poly-data writer: level-of-detail cell meshes bit-packed as the
// terrain reads them, in the compact form ("CPT0") or the tagged one
// (chunks on 4-byte boundaries: a "DPTH" height map, single-word tags,
// "POLY" before the cell records).
//
// Fields are packed least-significant bit first into a little-endian byte
// stream. A cell record starts on a 4-byte boundary: 10 and 10 bits not
// used, V (16), W (4), T (7), U (1), S (8), then V pairs of W-bit column and
// line offsets; its strip part starts on the next 4-byte boundary with T
// strips, each on a byte boundary: N (16), the vertex span (15), the
// primitive flag (1), then per chunk of min(S, indexes left) the delta
// width w (4), the base (12) and the deltas (w bits each).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mkterrain/terrain_write.h"

// The poly data's own bit writer.
class TerrainBitWriter {
public:
    // The low width bits of value (width 0..32).
    void Put(uint32_t value, int32_t width);
    void AlignByte();
    void Align4();
    void PutBytes(const TerrainBytes& bytes);
    const TerrainBytes& Bytes() const { return bytes_; }

private:
    TerrainBytes bytes_;
    int32_t bit_ = 0;  // bits used of the last byte, 0..7
};

struct PolyStrip {
    std::vector<uint32_t> indices;  // 12 + 15 bits at most each
    int32_t vertexSpan = 0;
    int32_t primitive = 0;  // 0 triangle list, 1 triangle strip
};

struct PolyCell {
    std::vector<uint32_t> a, b;  // column and line offsets from the cell's corner
    int32_t width = 11;          // W
    int32_t chunk = 16;          // S
    int32_t uniform = 0;         // U
    std::vector<PolyStrip> strips;
};

struct PolyData {
    std::string magic = "CPT0";  // any other: the tagged form
    int32_t levelCount = 5;      // as the header says
    std::vector<std::vector<PolyCell>> levels;
    // Tagged form: single-word tags before the height map, the height map
    // (1024 x 1024 samples; none: no "DPTH"), and whether "POLY" follows.
    std::vector<std::string> tags;
    std::vector<uint16_t> depth;
    bool poly = true;
};

void terrain_WriteCell(TerrainBitWriter* out, const PolyCell& cell);
TerrainBytes terrain_WritePolyData(const PolyData& data);

// The sample mesh of a cell of side size: a 9 x 9 grid of vertices (W = 11,
// S = 16), its inner vertices moved by 0 to 2 samples by the cell's number,
// with eight strips: six triangle lists, each its own order and diagonals
// (shifted by the cell's number), and two triangle strips of the rows joined
// by degenerate triangles (the second from the last row up). strips < 8
// keeps the first.
PolyCell terrain_SampleCell(int32_t size, int32_t cell, int32_t strips = 8);
// A cell of three vertices, W = 2 and S = 4, with one strip of ten indexes
// (chunks of 4, 4 and 2).
PolyCell terrain_TinyCell();
// Levels 0 .. levels - 1 of sample cells, 4^level cells a level; from
// uniformFrom on a level is one uniform record.
PolyData terrain_SamplePolyData(int32_t levels, int32_t uniformFrom = 99, int32_t strips = 8);

// The poly-data files of the set: "sample.pd" (the default, compact) and,
// with the variants, "pd_tagged.pd", "pd_tagged_high.pd" (samples above
// 32,640), "pd_levels8.pd" (the header says 8), "pd_levels3.pd",
// "pd_uniform4.pd", "pd_strips4.pd", and the hostile "pd_s0.pd" (a chunk
// size of 0), "pd_cut.pd" (ends inside a record), "pd_dpth_cut.pd",
// "pd_no_poly.pd", "pd_index200.pd" (an index of 200 with V = 81 in level
// 1's cell 2) and "pd_span.pd" (a strip spanning 82 vertices there).
void terrain_AddPolyData(TerrainSet* set, bool variants);
// A tagged file's height map: 1000 + column + line, or with high samples
// 32,641 and up.
std::vector<uint16_t> terrain_PolyDepth(bool high);
