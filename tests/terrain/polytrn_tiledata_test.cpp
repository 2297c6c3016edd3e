#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "runtime/mem.h"
#include "session/session.h"
#include "terrain/polytrn_local.h"
#include "terrain/polytrn_map.h"
#include "terrain/polytrn_surface.h"
#include "terrain_fixture.h"
#include "terrain_surface_fixture.h"

using namespace terraintest;

namespace {

using Bytes = std::vector<uint8_t>;

// The default set's 40 tile-information records on a host, with its
// surfaces.
class TileData : public TerrainHeapsTest {
protected:
    void SetUp() override {
        TerrainHeapsTest::SetUp();
        std::snprintf(mission_Name, sizeof mission_Name, "sample.bms");
        mp_IsHost = 1;
        loadSurfaces();
        file.assign(polytrn_Maps.tileInfo, polytrn_Maps.tileInfo + kTileInfoHeaderBytes + 40 * kTileInfoRecordBytes);
    }
    // Every payload of size bytes the host sends, in order.
    static std::vector<Bytes> sendAll(int32_t size) {
        std::vector<Bytes> payloads;
        uint16_t cursor = 0;
        Bytes buffer(static_cast<size_t>(size));
        for (int32_t written = 0; polytrn_SendTileData(buffer.data(), size, &cursor, &written) == 0;) {
            payloads.emplace_back(buffer.begin(), buffer.begin() + written);
            if (payloads.size() > 100) break;
        }
        return payloads;
    }
    // The host's tile information let go, as a client has none.
    static void becomeClient() {
        polytrn_Free(polytrn_Maps.tileInfo);
        polytrn_Maps.tileInfo = nullptr;
        polytrn_Maps.tileInfoCount = 0;
    }
    static int32_t receive(const Bytes& payload) { return polytrn_ReceiveTileData(payload.data(), payload.size()); }
    // The centre of record i's square.
    FixVec centreOf(uint32_t i) const {
        int32_t x, s;
        std::memcpy(&x, &file[kTileInfoHeaderBytes + kTileInfoRecordBytes * i], 4);
        std::memcpy(&s, &file[kTileInfoHeaderBytes + kTileInfoRecordBytes * i + 4], 4);
        return FixVec{x + kTerrainTileInfoSide / 2, -s + kTerrainTileInfoSide / 2, 0};
    }
    Bytes file;
};

uint16_t u16At(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

Bytes payload(uint16_t first, uint16_t end, const Bytes& body) {
    Bytes out = {static_cast<uint8_t>(first), static_cast<uint8_t>(first >> 8), static_cast<uint8_t>(end),
                 static_cast<uint8_t>(end >> 8)};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes header(uint32_t count, const char* magic = "0lit") {
    Bytes h(16, 0);
    std::memcpy(h.data(), magic, 4);
    std::memcpy(&h[4], &count, 4);
    return h;
}

TEST_F(TileData, FortyRecordsGoInThreePayloadsOf200Bytes) {
    const std::vector<Bytes> payloads = sendAll(200);
    ASSERT_EQ(payloads.size(), 3u);
    const struct {
        uint16_t first, end;
        size_t bytes;
    } expected[] = {{0xFFFF, 15, 4 + 16 + 15 * 12}, {15, 31, 4 + 16 * 12}, {31, 40, 4 + 9 * 12}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(u16At(payloads[i], 0), expected[i].first) << i;
        EXPECT_EQ(u16At(payloads[i], 2), expected[i].end) << i;
        EXPECT_EQ(payloads[i].size(), expected[i].bytes) << i;
    }
    // The header the first carries is the file's.
    EXPECT_TRUE(std::equal(file.begin(), file.begin() + 16, payloads[0].begin() + 4));
}

TEST_F(TileData, SmallBuffersCarryNoHeaderOrNothingAndEveryLoopEnds) {
    struct Case {
        int32_t size;
        uint16_t cursor;
        int32_t result;
        uint16_t first, end;  // of the payload written
    } cases[] = {
        {19, 0, 0, 0, 1},        // no room for the header: records from 0 without it
        {16, 0, 0, 0, 1},
        {15, 0, 1, 0, 0},        // no record fits
        {0, 5, 1, 0, 0},
        {-8, 5, 1, 0, 0},
        {20, 0, 1, 0, 0},        // only the header would fit
        {31, 0, 1, 0, 0},
        {32, 0, 0, 0xFFFF, 1},
        {31, 3, 0, 3, 5},
        {200, 39, 0, 39, 40},
        {200, 40, 1, 0, 0},      // past the last record
        {200, 0xFFFF, 1, 0, 0},
    };
    for (const Case& c : cases) {
        Bytes buffer(256, 0xAB);
        uint16_t cursor = c.cursor;
        int32_t written = -1;
        EXPECT_EQ(polytrn_SendTileData(buffer.data(), c.size, &cursor, &written), c.result) << c.size << " " << c.cursor;
        if (c.result == 1) {
            EXPECT_EQ(written, 0);
            EXPECT_EQ(cursor, c.cursor);
            EXPECT_EQ(buffer, Bytes(256, 0xAB)) << c.size << " " << c.cursor;
        } else {
            EXPECT_EQ(u16At(buffer, 0), c.first);
            EXPECT_EQ(u16At(buffer, 2), c.end);
            EXPECT_EQ(cursor, c.end);
            EXPECT_LE(written, c.size);
        }
    }
    // A loop over the smallest buffers that carry anything ends, each
    // payload one record; without tile information nothing is sent.
    EXPECT_EQ(sendAll(16).size(), 40u);
    EXPECT_TRUE(sendAll(31).empty());  // only the header would fit at cursor 0
    becomeClient();
    EXPECT_TRUE(sendAll(200).empty());
}

// Indices stop at 65,534: first 0xFFFF names the header.
TEST_F(TileData, AFileOfMoreRecordsSendsTheFirst65535) {
    becomeClient();
    const uint32_t count = 70000;
    auto* big = static_cast<uint8_t*>(polytrn_Alloc(kTileInfoHeaderBytes + kTileInfoRecordBytes * count, "t", "t"));
    ASSERT_NE(big, nullptr);
    std::memcpy(big, file.data(), 4);
    std::memcpy(big + 4, &count, 4);
    polytrn_Maps.tileInfo = big;
    polytrn_Maps.tileInfoCount = count;
    Bytes buffer(200);
    uint16_t cursor = 0;
    int32_t written = 0;
    ASSERT_EQ(polytrn_SendTileData(buffer.data(), 200, &cursor, &written), 0);
    uint32_t sentCount;
    std::memcpy(&sentCount, &buffer[8], 4);
    EXPECT_EQ(sentCount, 0xFFFFu);
    cursor = 0xFFFE;
    ASSERT_EQ(polytrn_SendTileData(buffer.data(), 200, &cursor, &written), 0);
    EXPECT_EQ(u16At(buffer, 0), 0xFFFE);
    EXPECT_EQ(u16At(buffer, 2), 0xFFFF);
    EXPECT_EQ(written, 4 + 12);
    EXPECT_EQ(polytrn_SendTileData(buffer.data(), 200, &cursor, &written), 1);
}

TEST_F(TileData, ARoundTripDeliversEveryRecordAndTheSurfacesAgree) {
    std::vector<int32_t> hostSurface;
    for (uint32_t i = 0; i < 40; ++i) hostSurface.push_back(polytrn_GetSurfaceType(centreOf(i).x, centreOf(i).y));
    const std::vector<Bytes> payloads = sendAll(200);
    becomeClient();
    ASSERT_EQ(receive(payloads[0]), 0);
    // Only the first payload: the queries answer from its 15 records.
    EXPECT_EQ(polytrn_Maps.tileInfoCount, 15u);
    for (uint32_t i = 0; i < 15; ++i)
        EXPECT_EQ(polytrn_GetSurfaceType(centreOf(i).x, centreOf(i).y), hostSurface[i]) << i;
    for (size_t i = 1; i < payloads.size(); ++i) ASSERT_EQ(receive(payloads[i]), 0) << i;
    ASSERT_EQ(polytrn_Maps.tileInfoCount, 40u);
    EXPECT_EQ(Bytes(polytrn_Maps.tileInfo, polytrn_Maps.tileInfo + file.size()), file);
    for (uint32_t i = 0; i < 40; ++i)
        EXPECT_EQ(polytrn_GetSurfaceType(centreOf(i).x, centreOf(i).y), hostSurface[i]) << i;
    for (int32_t surface : hostSurface) EXPECT_LT(surface, 20);  // from the squares, not the char map
    // A repeated payload counts once.
    ASSERT_EQ(receive(payloads[1]), 0);
    EXPECT_EQ(polytrn_Maps.tileInfoCount, 40u);
}

TEST_F(TileData, ARefusedPayloadChangesNothing) {
    const std::vector<Bytes> sent = sendAll(200);
    becomeClient();
    // Records before any header.
    EXPECT_EQ(receive(sent[1]), 1);
    EXPECT_EQ(polytrn_Maps.tileInfo, nullptr);
    ASSERT_EQ(receive(sent[0]), 0);
    const Bytes second(sent[1]);
    Bytes wrongMagic = sent[0];
    wrongMagic[4] = 'X';
    const Bytes records(12 * 16, 7);
    const Bytes cases[] = {
        wrongMagic,
        payload(0xFFFF, 1, header(0x10000)),                // count above 65,535 (first and end are 16-bit)
        payload(0xFFFF, 0, header(0x15555556)),             // a count whose 32-bit size wraps
        Bytes(second.begin(), second.end() - 1),            // one byte short of its records
        Bytes(second.begin(), second.begin() + 3),          // under 4 bytes
        Bytes(sent[0].begin(), sent[0].begin() + 19),       // a header payload under 20
        payload(15, 41, Bytes(12 * 26, 7)),                 // end past the count
        payload(16, 31, Bytes(records.begin(), records.begin() + 12 * 15)),  // after a gap
    };
    const Bytes before(polytrn_Maps.tileInfo, polytrn_Maps.tileInfo + file.size());
    const uint8_t* block = polytrn_Maps.tileInfo;
    for (const Bytes& c : cases) {
        EXPECT_EQ(receive(c), 1) << c.size();
        EXPECT_EQ(polytrn_Maps.tileInfo, block);
        EXPECT_EQ(polytrn_Maps.tileInfoCount, 15u);
        EXPECT_EQ(Bytes(block, block + file.size()), before);
    }
    EXPECT_EQ(polytrn_ReceiveTileData(nullptr, 0), 1);
    // A header payload whose end is past its count keeps its new, empty block.
    Bytes pastCount = header(2);
    pastCount.insert(pastCount.end(), records.begin(), records.begin() + 36);
    EXPECT_EQ(receive(payload(0xFFFF, 3, pastCount)), 1);
    ASSERT_NE(polytrn_Maps.tileInfo, nullptr);
    EXPECT_EQ(polytrn_Maps.tileInfoCount, 0u);
    Bytes emptyBlock = header(2);
    emptyBlock[8] = 16 + 2 * 12;
    emptyBlock.resize(40, 0);
    EXPECT_EQ(Bytes(polytrn_Maps.tileInfo, polytrn_Maps.tileInfo + 40), emptyBlock);
}

// Each header payload replaces the block, the old one given back; the
// received records are zero beyond the count.
TEST_F(TileData, ASecondHeaderFreesTheFirstBlock) {
    const std::vector<Bytes> sent = sendAll(200);
    becomeClient();
    uint32_t blocks = 0, total = 0, gaps = 0;
    ASSERT_EQ(receive(sent[0]), 0);
    mem_GetStats(&blocks, &total, &gaps);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(receive(sent[0]), 0);
    uint32_t blocksAfter = 0, totalAfter = 0;
    mem_GetStats(&blocksAfter, &totalAfter, &gaps);
    EXPECT_EQ(blocksAfter, blocks);
    EXPECT_EQ(totalAfter, total);
    EXPECT_EQ(polytrn_Maps.tileInfoCount, 15u);
    const uint8_t* r = polytrn_Maps.tileInfo + kTileInfoHeaderBytes;
    EXPECT_EQ(Bytes(r + 15 * 12, r + 40 * 12), Bytes(25 * 12, 0));
}

}  // namespace
