#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "mkterrain/polydata_write.h"

namespace {

// The tiny cell's record assembled by hand: V = 3, W = 2, T = 1, S = 4;
// vertices (0, 0), (3, 0), (1, 2); one strip of the ten indexes
// 0 1 2 2 | 1 0 0 2 | 1 2, span 3, a triangle strip: chunks of 4, 4 and 2
// with widths 2, 2 and 1, the last on base 1. Fields straddle bytes (V at
// bits 20-35, the span at 16-30 of the strip) with their low bits first.
const TerrainBytes kTinyRecord = {
    0x00, 0x00, 0x30, 0x00, 0x20, 0x01, 0x04, 0x30, 0x09, 0x00, 0x00, 0x00,  // header, vertices, pad
    0x0A, 0x00, 0x03, 0x80,                                                  // N 10, span 3, strip
    0x02, 0x00, 0xA4,                                                        // w 2, base 0: 0 1 2 2
    0x02, 0x00, 0x81,                                                        // w 2, base 0: 1 0 0 2
    0x11, 0x00, 0x02,                                                        // w 1, base 1: 0 1
};

TEST(TerrainPolyWriter, TheTinyCellsBitsAreThoseAssembledByHand) {
    TerrainBitWriter out;
    terrain_WriteCell(&out, terrain_TinyCell());
    EXPECT_EQ(out.Bytes(), kTinyRecord);
}

TEST(TerrainPolyWriter, FieldsAndAlignment) {
    TerrainBitWriter out;
    out.Put(0x5, 3);
    out.Put(0x1FF, 9);  // straddles into byte 1
    out.Align4();
    out.Put(1, 1);
    out.AlignByte();
    out.Put(0xAB, 8);
    EXPECT_EQ(out.Bytes(), (TerrainBytes{0xFD, 0x0F, 0, 0, 0x01, 0xAB}));
}

TEST(TerrainPolyWriter, TheSampleFilesForms) {
    TerrainSet set;
    terrain_AddPolyData(&set, true);
    const TerrainBytes& compact = set["sample.pd"];
    ASSERT_GT(compact.size(), 160u);
    EXPECT_EQ(TerrainBytes(compact.begin(), compact.begin() + 8), (TerrainBytes{'C', 'P', 'T', '0', 0, 0, 5, 0}));
    const TerrainBytes& tagged = set["pd_tagged.pd"];
    // Two single-word tags, "DPTH" and its 2 MB, "POLY", then the same records.
    ASSERT_EQ(tagged.size(), compact.size() + 4 + 4 + 4 + 2 * 1024 * 1024 + 4);
    EXPECT_EQ(TerrainBytes(tagged.begin() + 160, tagged.begin() + 172), (TerrainBytes{'I', 'N', 'F', 'O', 'V', 'E', 'R', 'S', 'D', 'P', 'T', 'H'}));
    const size_t poly = 172 + 2 * 1024 * 1024;
    EXPECT_EQ(TerrainBytes(tagged.begin() + poly, tagged.begin() + poly + 4), (TerrainBytes{'P', 'O', 'L', 'Y'}));
    EXPECT_EQ(TerrainBytes(tagged.begin() + poly + 4, tagged.end()), TerrainBytes(compact.begin() + 160, compact.end()));
    EXPECT_EQ(set["pd_levels8.pd"][6], 8);
    EXPECT_LT(set["pd_dpth_cut.pd"].size(), poly);
    EXPECT_LT(set["pd_cut.pd"].size(), compact.size());
    for (const char* name : {"pd_tagged_high.pd", "pd_levels3.pd", "pd_uniform4.pd", "pd_strips4.pd", "pd_s0.pd",
                             "pd_no_poly.pd", "pd_index200.pd", "pd_span.pd"})
        EXPECT_GT(set[name].size(), 160u) << name;
    TerrainSet plain;
    terrain_AddPolyData(&plain, false);
    EXPECT_EQ(plain.size(), 1u);
}

}  // namespace
