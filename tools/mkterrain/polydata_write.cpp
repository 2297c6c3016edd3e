/*
 * Builds level-of-detail meshes as plain structures and packs them into the poly-data byte stream.
 * A sample is made once, and the variant files come from copies with one or more fields changed,
 * from samples made with other arguments, or from written images cut short. All packing runs
 * through one bit writer whose position carries over from field to field, so the order of the puts
 * and aligns is the file format itself. The writers take the fields as given and do not compare
 * them with each other, which lets a file contradict itself on purpose.
 */
#include "mkterrain/polydata_write.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr int32_t kHeaderBytes = 160;
// Vertices along a side, so 8 quads a side and 81 vertices, numbered row by row.
constexpr int32_t kGrid = 9;
constexpr int32_t kMapSamples = 1024 * 1024;

// The tag is not padded afterwards; a tag of four characters keeps the stream aligned for what
// follows.
void putTag(TerrainBitWriter* out, const std::string& tag) {
    out->Align4();
    out->PutBytes(TerrainBytes(tag.begin(), tag.end()));
}

// Bits needed to hold v: 0 for 0, 3 for 5. The test of w comes first because a shift by 32 is
// undefined.
int32_t widthOf(uint32_t v) {
    int32_t w = 0;
    while (w < 32 && (v >> w) != 0) ++w;
    return w;
}

// Six triangle lists over the grid's 8 x 8 quads: list j visits the rows
// from row j on, its columns backward when j is odd, and splits quad (r, c)
// along one diagonal or the other by the parity of r + c + j + cell.
std::vector<uint32_t> triangleList(int32_t j, int32_t cell) {
    std::vector<uint32_t> out;
    for (int32_t i = 0; i < kGrid - 1; ++i) {
        // Wraps round, so list 2 visits rows 2 to 7 and then 0 and 1.
        const int32_t r = (i + j) % (kGrid - 1);
        for (int32_t n = 0; n < kGrid - 1; ++n) {
            const int32_t c = (j & 1) ? kGrid - 2 - n : n;
            const uint32_t v00 = r * kGrid + c, v01 = v00 + 1, v10 = v00 + kGrid, v11 = v10 + 1;
            // Both splits wind their triangles the same way. With j, cell, r and c all 0 the quad
            // gives 0, 9, 1 and 1, 9, 10.
            if (((r + c + j + cell) & 1) == 0)
                out.insert(out.end(), {v00, v10, v01, v01, v10, v11});
            else
                out.insert(out.end(), {v00, v10, v11, v00, v11, v01});
        }
    }
    return out;
}

// The rows as one strip, joined by repeating the last index of a row and
// the first of the next.
std::vector<uint32_t> joinedStrip(bool upward) {
    std::vector<uint32_t> out;
    for (int32_t i = 0; i < kGrid - 1; ++i) {
        const int32_t r = upward ? kGrid - 2 - i : i;
        // Going down, the join reads 8, 17, 17, 9, 9, 18: the triangles across it have no area. A
        // row's 18 indexes and the 2 of the join make an even number, so every row starts with the
        // same winding.
        if (i > 0) {
            out.push_back(out.back());
            out.push_back(static_cast<uint32_t>(r * kGrid));
        }
        for (int32_t c = 0; c < kGrid; ++c) {
            out.push_back(static_cast<uint32_t>(r * kGrid + c));
            out.push_back(static_cast<uint32_t>((r + 1) * kGrid + c));
        }
    }
    return out;
}

// The cell whose record the hostile files change: level 1, cell 2.
PolyCell& hostileCell(PolyData* data) { return data->levels[1][2]; }

}  // namespace

// A byte is added when its first bit is due, and bits above width are dropped. Put(5, 3) on an
// empty writer gives 0x05; Put(1, 1) after it sets bit 3 and makes 0x0D.
void TerrainBitWriter::Put(uint32_t value, int32_t width) {
    for (int32_t i = 0; i < width; ++i) {
        if (bit_ == 0) bytes_.push_back(0);
        bytes_.back() |= static_cast<uint8_t>(((value >> i) & 1) << bit_);
        bit_ = (bit_ + 1) & 7;
    }
}

// No padding is needed: the unused bits of the last byte are already 0, and the next Put starts a
// new byte.
void TerrainBitWriter::AlignByte() { bit_ = 0; }

void TerrainBitWriter::Align4() {
    AlignByte();
    while (bytes_.size() % 4 != 0) bytes_.push_back(0);
}

void TerrainBitWriter::PutBytes(const TerrainBytes& bytes) {
    // Without this a later Put would set bits in the last of the copied bytes.
    AlignByte();
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

// The fixed fields make 56 bits, so the vertex pairs start 7 bytes into the record. Values too
// large for their field lose their high bits, and b must hold at least as many offsets as a.
void terrain_WriteCell(TerrainBitWriter* out, const PolyCell& cell) {
    out->Align4();
    out->Put(0, 10);
    out->Put(0, 10);
    out->Put(static_cast<uint32_t>(cell.a.size()), 16);
    out->Put(static_cast<uint32_t>(cell.width), 4);
    out->Put(static_cast<uint32_t>(cell.strips.size()), 7);
    out->Put(static_cast<uint32_t>(cell.uniform), 1);
    out->Put(static_cast<uint32_t>(cell.chunk), 8);
    for (size_t i = 0; i < cell.a.size(); ++i) {
        out->Put(cell.a[i], cell.width);
        out->Put(cell.b[i], cell.width);
    }
    out->Align4();
    // Only the start of a strip is aligned; its chunks follow one another without a gap.
    for (const PolyStrip& strip : cell.strips) {
        out->AlignByte();
        out->Put(static_cast<uint32_t>(strip.indices.size()), 16);
        out->Put(static_cast<uint32_t>(strip.vertexSpan), 15);
        out->Put(static_cast<uint32_t>(strip.primitive), 1);
        // A chunk size of 0 leaves the indexes unwritten: no reader gets past it.
        const size_t chunk = cell.chunk > 0 ? static_cast<size_t>(cell.chunk) : strip.indices.size() + 1;
        // The step is at least 1. With S = 0 it is one more than the number of indexes, so the
        // whole strip goes out as a single chunk.
        for (size_t at = 0; at < strip.indices.size(); at += chunk) {
            const size_t end = std::min(strip.indices.size(), at + chunk);
            uint32_t base = strip.indices[at];
            for (size_t i = at; i < end; ++i) base = std::min(base, strip.indices[i]);
            // The base field has 12 bits. Indexes from 5000 up get base 4095, and the deltas carry
            // the rest: 905 for 5000.
            base = std::min(base, 4095u);
            uint32_t largest = 0;
            for (size_t i = at; i < end; ++i) largest = std::max(largest, strip.indices[i] - base);
            // A chunk of equal indexes has width 0 and writes no delta bits. In the tiny cell the
            // last chunk, 1 and 2, has base 1 and width 1, while the first, 0, 1, 2, 2, needs
            // width 2.
            const int32_t w = widthOf(largest);
            out->Put(static_cast<uint32_t>(w), 4);
            out->Put(base, 12);
            for (size_t i = at; i < end; ++i) out->Put(strip.indices[i] - base, w);
        }
    }
}

TerrainBytes terrain_WritePolyData(const PolyData& data) {
    TerrainBitWriter out;
    TerrainBytes header(kHeaderBytes, 0);
    for (size_t i = 0; i < 4 && i < data.magic.size(); ++i) header[i] = static_cast<uint8_t>(data.magic[i]);
    // Low byte first. The count comes from its own field and not from the size of levels, so the
    // two can differ.
    header[6] = static_cast<uint8_t>(data.levelCount);
    header[7] = static_cast<uint8_t>(data.levelCount >> 8);
    out.PutBytes(header);
    if (data.magic != "CPT0") {
        for (const std::string& tag : data.tags) putTag(&out, tag);
        if (!data.depth.empty()) {
            putTag(&out, "DPTH");
            TerrainBytes samples;
            samples.reserve(data.depth.size() * 2);
            for (uint16_t v : data.depth) {
                samples.push_back(static_cast<uint8_t>(v));
                samples.push_back(static_cast<uint8_t>(v >> 8));
            }
            out.PutBytes(samples);
        }
        if (data.poly) putTag(&out, "POLY");
    }
    // Nothing marks the start of a level: the records run on, coarsest level first, each aligning
    // itself.
    for (const std::vector<PolyCell>& level : data.levels)
        for (const PolyCell& cell : level) terrain_WriteCell(&out, cell);
    out.Align4();
    return out.Bytes();
}

PolyCell terrain_SampleCell(int32_t size, int32_t cell, int32_t strips) {
    PolyCell out;
    for (int32_t r = 0; r < kGrid; ++r)
        for (int32_t c = 0; c < kGrid; ++c) {
            // The outline stays on exact eighths of the side, so equal cells set side by side
            // share their edge points. In cell 2, row 3 the inner vertices move by (2 + 3) % 3 = 2
            // both ways.
            const bool inner = r > 0 && r < kGrid - 1 && c > 0 && c < kGrid - 1;
            const uint32_t jitter = inner ? static_cast<uint32_t>((cell + r) % 3) : 0;
            out.a.push_back(static_cast<uint32_t>(c * size / (kGrid - 1)) + jitter);
            out.b.push_back(static_cast<uint32_t>(r * size / (kGrid - 1)) + jitter);
        }
    for (int32_t s = 0; s < strips && s < 8; ++s) {
        PolyStrip strip;
        strip.vertexSpan = kGrid * kGrid;
        // The first six are triangle lists of 384 indexes, the last two triangle strips of 158.
        strip.primitive = s >= 6 ? 1 : 0;
        strip.indices = s < 6 ? triangleList(s, cell) : joinedStrip(s == 7);
        out.strips.push_back(strip);
    }
    return out;
}

PolyCell terrain_TinyCell() {
    PolyCell cell;
    cell.a = {0, 3, 1};
    cell.b = {0, 0, 2};
    cell.width = 2;
    cell.chunk = 4;
    PolyStrip strip;
    strip.indices = {0, 1, 2, 2, 1, 0, 0, 2, 1, 2};
    strip.vertexSpan = 3;
    strip.primitive = 1;
    cell.strips = {strip};
    return cell;
}

PolyData terrain_SamplePolyData(int32_t levels, int32_t uniformFrom, int32_t strips) {
    PolyData data;
    data.levelCount = levels;
    for (int32_t level = 0; level < levels; ++level) {
        // 1, 4, 16, 64 and 256 cells for levels 0 to 4, with sides from 1024 down to 64. The last
        // column of a level 0 cell is at 1024, which needs all 11 bits of the default width.
        const int32_t cells = level >= uniformFrom ? 1 : 1 << (2 * level);
        std::vector<PolyCell> row;
        for (int32_t cell = 0; cell < cells; ++cell) row.push_back(terrain_SampleCell(1024 >> level, cell, strips));
        if (level >= uniformFrom) row[0].uniform = 1;
        data.levels.push_back(row);
    }
    return data;
}

// The high values end at 32641 + 32894 = 65535, just inside 16 bits; the low ones run from 1000 to
// 3046.
std::vector<uint16_t> terrain_PolyDepth(bool high) {
    std::vector<uint16_t> out(kMapSamples);
    for (int32_t line = 0; line < 1024; ++line)
        for (int32_t column = 0; column < 1024; ++column)
            out[line * 1024 + column] = static_cast<uint16_t>(high ? 32641 + (column * 31 + line) % 32895
                                                                   : 1000 + column + line);
    return out;
}

void terrain_AddPolyData(TerrainSet* set, bool variants) {
    TerrainSet& out = *set;
    const PolyData sample = terrain_SamplePolyData(5);
    const TerrainBytes compact = terrain_WritePolyData(sample);
    out["sample.pd"] = compact;
    if (!variants) return;
    PolyData tagged = sample;
    tagged.magic = "LODT";
    tagged.tags = {"INFO", "VERS"};
    tagged.depth = terrain_PolyDepth(false);
    out["pd_tagged.pd"] = terrain_WritePolyData(tagged);
    PolyData high = tagged;
    high.depth = terrain_PolyDepth(true);
    out["pd_tagged_high.pd"] = terrain_WritePolyData(high);
    PolyData eight = sample;
    // The header now promises 8 levels while the records of 5 follow.
    eight.levelCount = 8;
    out["pd_levels8.pd"] = terrain_WritePolyData(eight);
    out["pd_levels3.pd"] = terrain_WritePolyData(terrain_SamplePolyData(3));
    out["pd_uniform4.pd"] = terrain_WritePolyData(terrain_SamplePolyData(5, 4));
    // 99 lies past the last level, so no level becomes uniform.
    out["pd_strips4.pd"] = terrain_WritePolyData(terrain_SamplePolyData(5, 99, 4));
    PolyData s0 = sample;
    hostileCell(&s0).chunk = 0;
    out["pd_s0.pd"] = terrain_WritePolyData(s0);
    out["pd_cut.pd"] = TerrainBytes(compact.begin(), compact.begin() + static_cast<std::ptrdiff_t>(compact.size() * 2 / 3 + 1));
    const TerrainBytes whole = out["pd_tagged.pd"];
    // Header and two tags take 168 bytes and "DPTH" 4 more, so the file ends 4 bytes short of half
    // the height map.
    out["pd_dpth_cut.pd"] = TerrainBytes(whole.begin(), whole.begin() + 168 + kMapSamples);
    PolyData noPoly = tagged;
    noPoly.poly = false;
    out["pd_no_poly.pd"] = terrain_WritePolyData(noPoly);
    PolyData index200 = sample;
    // This index was 10. The first chunk has base 0, so its delta width grows from 4 to 8 and 200
    // is stored in full.
    hostileCell(&index200).strips[0].indices[5] = 200;
    out["pd_index200.pd"] = terrain_WritePolyData(index200);
    PolyData span = sample;
    // Only the stated span changes; the strip's indexes still stay within the 81 vertices.
    hostileCell(&span).strips[3].vertexSpan = 82;
    out["pd_span.pd"] = terrain_WritePolyData(span);
}
