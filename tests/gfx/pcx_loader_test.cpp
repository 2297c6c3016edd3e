/*
 * Tests for pcx_LoadImage, which takes both PCX and BMP files and leaves its result in a returned
 * block plus the shared pcx_ImageWidth, pcx_ImageHeight and pcx_Palette. Tables of small files
 * built in memory drive it: each good one is placed in every kind of source, loaded, compared and
 * freed, while each bad one must give null and leave the heap as it was. A last test makes the
 * allocation itself fail. Bad files must raise no message box, whereas lack of memory must raise
 * exactly one.
 */
#include "gfx/pcx_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image_files.h"
#include "runtime/mem.h"
#include "testkit/boxes.h"

namespace {

using namespace imgtest;

using PcxLoader = ImageFolderTest;

// The palette the Pcx builder writes, as red, green, blue.
Bytes pcxColour(uint32_t i) {
    // The colour is packed as 0xRRGGBB, and each cast keeps only the low byte of its shift.
    const uint32_t c = Pcx::DefaultColour(i);
    return {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)};
}
// The palette the Bmp builder writes, as red, green, blue.
Bytes bmpColour(uint32_t i) {
    // The cast wraps green past 127: entry 200 gives 400 - 256 = 144, so its colour is 55, 144,
    // 200.
    return {static_cast<uint8_t>(255 - i), static_cast<uint8_t>(2 * i), static_cast<uint8_t>(i)};
}

// A PCX of lineBytes x rows; only the magic, ymin, ymax and bytes per line count.
Pcx picture(uint16_t lineBytes, uint16_t rows, const Bytes& data) {
    // The x range runs backwards on purpose of the check: a width taken from it would not match
    // the expected one, which equals lineBytes. Rows come from ymax - ymin + 1, so 2 rows store
    // ymax 11 and give 11 - 10 + 1.
    return Pcx{.xmin = 3,
               .ymin = 10,
               .xmax = 0,
               .ymax = static_cast<uint16_t>(10 + rows - 1),
               .lineBytes = lineBytes,
               .data = data};
}

// The offset moves nothing; it only checks that the headers and palette before the pixels take
// that many bytes. With 256 entries that is 14 + 40 + 256 * 4 = 1078, even though the header's
// colour count is 0.
Bytes bmpWithPixelsAt(uint32_t offset, const Bytes& pixels) {
    Bmp b{.width = 4, .height = 2, .coloursUsed = 0, .entries = 256, .pixels = pixels};
    Bytes file = b.Build();
    EXPECT_EQ(file.size(), offset + pixels.size());
    return file;
}

// One file that must load, with everything the loader should leave behind.
struct Good {
    const char* name;
    const char* file;
    Bytes bytes;
    int32_t width, height;
    Bytes pixels;               // top row first
    Bytes (*colour)(uint32_t);  // the palette it leaves
    uint32_t colours;           // entries of it the file holds
};

// BMP rows are stored bottom first, so their expected pixels are the file's rows in reverse order.
// In the PCX data a byte from 0xC0 up is a run count in its low six bits: 0xC3, 8 gives 8, 8, 8,
// and a pixel of 0xC5 itself has to be written as 0xC1, 0xC5.
const Good kGood[] = {
    {"anOddWidthPadsItsLines",
     "odd.pcx",
     picture(4, 2, pcx_Literal({1, 2, 3, 0xEE, 4, 5, 6, 0xEE})).Build(),
     4,
     2,
     {1, 2, 3, 0xEE, 4, 5, 6, 0xEE},
     pcxColour,
     256},
    {"aRunOfNoneWritesOnePixel",
     "runs.pcx",
     picture(4, 2, {0xC0, 7, 0xC3, 8, 9, 0xC1, 0xC5, 0xC2, 1}).Build(),
     4,
     2,
     {7, 8, 8, 8, 9, 0xC5, 1, 1},
     pcxColour,
     256},
    {"dataCutShortLeavesZeroPixels",
     "short.pcx",
     picture(2, 2, {5, 6, 7}).Build(),
     2,
     2,
     {5, 6, 7, 0},
     pcxColour,
     256},
    {"aBmpWithColoursUsedZeroReadsFrom1078",
     "c0.bmp",
     bmpWithPixelsAt(1078, {10, 11, 12, 13, 20, 21, 22, 23}),
     4,
     2,
     {20, 21, 22, 23, 10, 11, 12, 13},
     bmpColour,
     256},
    {"aBmpOfSixteenColours",
     "c16.bmp",
     Bmp{.width = 8, .height = 1, .coloursUsed = 16, .entries = 16, .pixels = {0, 1, 2, 3, 4, 5, 6, 15}}
         .Build(),
     8,
     1,
     {0, 1, 2, 3, 4, 5, 6, 15},
     bmpColour,
     16},
    {"aBmpNamedPcx",
     "wrong.pcx",
     Bmp{.width = 4, .height = 1, .pixels = {9, 8, 7, 6}}.Build(),
     4,
     1,
     {9, 8, 7, 6},
     bmpColour,
     256},
    {"aPcxNamedBmp", "wrong.bmp", picture(2, 1, {3, 4}).Build(), 2, 1, {3, 4}, pcxColour, 256},
    {"aBmpCutShortLeavesZeroPixels",
     "cut.bmp",
     [] {
         // Dropping three bytes leaves 1 to 5. The first four are the bottom row, so the top row
         // keeps 5 and the rest of it reads as zero.
         Bytes b = Bmp{.width = 4, .height = 2, .pixels = {1, 2, 3, 4, 5, 6, 7, 8}}.Build();
         b.resize(b.size() - 3);
         return b;
     }(),
     4,
     2,
     {5, 0, 0, 0, 1, 2, 3, 4},
     bmpColour,
     256},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Good's namespace;
// failures then show the case's name.
void PrintTo(const Good& g, std::ostream* os) { *os << g.name; }

class PcxLoaderGood : public PcxLoader, public ::testing::WithParamInterface<Good> {};

TEST_P(PcxLoaderGood, LoadsFromLooseFilesAndPacks) {
    const Good& g = GetParam();
    for (Source where : kSources) {
        SCOPED_TRACE(SourceName(where));
        Place(where, g.file, g.bytes);
        pcx_Reset();
        uint8_t* block;
        {
            // The guard is set up before the load with the exact pixel count, and asked while
            // still in scope, before the block is read or freed.
            const HeapGuard guard(static_cast<uint32_t>(g.pixels.size()), 4);
            block = pcx_LoadImage(g.file);
            ASSERT_NE(block, nullptr);
            EXPECT_TRUE(guard.Intact());
        }
        EXPECT_STREQ(BlockName(block), "PCX Image");
        EXPECT_EQ(pcx_ImageWidth, g.width);
        EXPECT_EQ(pcx_ImageHeight, g.height);
        EXPECT_EQ(Bytes(block, block + g.pixels.size()), g.pixels);
        // The indices straddle 16: for the sixteen-colour file, 15 is the last entry held, and 16,
        // 200 and 255 must be black.
        for (uint32_t i : {0u, 1u, 15u, 16u, 200u, 255u}) {
            const Bytes expected = i < g.colours ? g.colour(i) : Bytes{0, 0, 0};
            EXPECT_EQ(Bytes(pcx_Palette[i], pcx_Palette[i] + 3), expected) << "colour " << i;
        }
        mem_FreeMem(block);
    }
}

// The names become part of the test names, so each must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(PcxLoader, PcxLoaderGood, ::testing::ValuesIn(kGood),
                         [](const auto& info) { return std::string(info.param.name); });

struct Bad {
    const char* name;
    Bytes bytes;
};

// 895 is one byte short of a 128-byte header plus a 768-byte palette.
Bytes pcxCut(size_t size) {
    Bytes b = picture(2, 1, {1, 2}).Build();
    b.resize(size);
    return b;
}

// The byte at must already exist in b, as nothing checks the index. In a PCX header byte 1 is the
// version and byte 3 the bits per pixel.
Bytes withByte(Bytes b, size_t at, uint8_t v) {
    b[at] = v;
    return b;
}

// Unlike literal data that stops early, a broken run is refused: 0xC2 with no value after it, or
// 0xC3 when only two of four pixels remain. The 60000 by 40001 picture needs 2,400,060,000 bytes,
// more than a signed 32-bit size can hold.
const Bad kBad[] = {
    {"pcxUnder896Bytes", pcxCut(895)},
    {"pcxHeaderOnly", pcxCut(128)},
    {"ymaxBelowYmin", Pcx{.ymin = 9, .ymax = 4, .lineBytes = 2, .data = {1, 2}}.Build()},
    {"noBytesPerLine", picture(0, 1, {}).Build()},
    {"aRunPastTheData", picture(4, 1, {1, 2, 0xC2}).Build()},
    {"aRunPastThePicture", picture(4, 1, {1, 2, 0xC3, 9}).Build()},
    {"aSizePast32Bits", Pcx{.ymin = 0, .ymax = 65535, .lineBytes = 65535, .data = {1}}.Build()},
    {"aSizePast31Bits", Pcx{.ymin = 0, .ymax = 40000, .lineBytes = 60000, .data = {1}}.Build()},
    {"anOldPcxVersion", withByte(picture(2, 1, {1, 2}).Build(), 1, 3)},
    {"aPcxOfFourBits", withByte(picture(2, 1, {1, 2}).Build(), 3, 4)},
    {"bmpOver256Colours", Bmp{.coloursUsed = 300, .entries = 300, .pixels = {1, 2, 3, 4}}.Build()},
    {"bmpOf24Bits", Bmp{.width = 4, .bitsPerPixel = 24, .pixels = Bytes(12, 1)}.Build()},
    {"bmpTopDown", Bmp{.width = 4, .height = -1, .pixels = {1, 2, 3, 4}}.Build()},
    {"bmpWithPaddedRows", Bmp{.width = 6, .height = 1, .pixels = {1, 2, 3, 4, 5, 6, 0, 0}}.Build()},
    {"bmpOfNoRows", Bmp{.width = 4, .height = 0}.Build()},
    {"bmpHeaderCut",
     [] {
         Bytes b = Bmp{}.Build();
         b.resize(40);
         return b;
     }()},
    {"neitherFormat", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0}},
    {"twoBytes", Bytes{'B', 'M'}},
    {"empty", Bytes{}},
};

TEST_F(PcxLoader, BadFilesGiveNullWithNothingAllocated) {
    BoxRecorder boxes;
    for (const Bad& b : kBad) {
        SCOPED_TRACE(b.name);
        Place(Source::Loose, "bad.pcx", b.bytes);
        // Measured after the file is placed, so that only the load can change the figure.
        const auto before = HeapUse();
        EXPECT_EQ(pcx_LoadImage("bad.pcx"), nullptr);
        EXPECT_EQ(HeapUse(), before);
    }
    EXPECT_EQ(pcx_LoadImage("missing.pcx"), nullptr);
    // Checked once at the end, so it covers the whole table and the missing file too.
    EXPECT_TRUE(BoxRecorder::boxes().empty());
}

TEST_F(PcxLoader, RunningOutOfMemorySaysSo) {
    // 2000 x 1000 bytes: more than the main heap holds.
    Place(Source::Pack, "big.pcx", picture(2000, 1000, pcx_Fill(2000, 4)).Build());
    BoxRecorder boxes;
    const auto before = HeapUse();
    EXPECT_EQ(pcx_LoadImage("big.pcx"), nullptr);
    EXPECT_EQ(HeapUse(), before);
    // Comparing the whole list also fails on a second box.
    EXPECT_EQ(BoxRecorder::boxes(), std::vector<std::string>{"Pcx loadimage|No Mem"});
}

}  // namespace
