/*
 * Checks the CRC-32 routines against fixed values and against a slow bitwise reference, then
 * checks the function that sets a file name's extension. The checksum works from the top bit down
 * with polynomial 0x04C11DB7, starts at all ones and has no final inversion, so its results differ
 * from those of zlib's crc32. The table, folded and default routines must give identical results,
 * including for empty, negative and null input.
 */
#include "runtime/crc32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "runtime/file_extension.h"

namespace {

TEST(Crc32, CheckValues) {
    EXPECT_EQ(crc32_Compute("123456789", 9), 0x0376E6E7u);
    EXPECT_EQ(crc32_Compute("abc", 3), 0x9B73448Cu);
    EXPECT_EQ(crc32_Compute("\0", 1), 0x4E08BFB4u);
    uint8_t all[256];
    for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(crc32_Compute(all, 256), 0x494A116Au);
}

// With no bytes to process the register keeps its starting value, and a null pointer counts as no
// data whatever length comes with it.
TEST(Crc32, NothingToCheckGivesTheInitialValue) {
    EXPECT_EQ(crc32_Compute("abc", 0), 0xFFFFFFFFu);
    EXPECT_EQ(crc32_Compute("abc", -5), 0xFFFFFFFFu);
    EXPECT_EQ(crc32_Compute(nullptr, 3), 0xFFFFFFFFu);
}

// The register a bit at a time, straight from the polynomial: the yardstick
// for the table-driven form.
uint32_t crcBitwise(const uint8_t* p, int32_t length) {
    uint32_t r = 0xFFFFFFFFu;
    for (int32_t i = 0; i < length; ++i) {
        // The byte enters at the top of the register because bits leave from that end.
        r ^= uint32_t{p[i]} << 24;
        // The top bit is tested before the shift drops it; a set bit means the polynomial is
        // folded in.
        for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
    }
    return r;
}

using CrcForm = uint32_t (*)(const void*, int32_t);

struct CrcPath {
    const char* name;
    CrcForm compute;
};

// Each way of computing, over every length to 300 (the folding starts at 64
// and takes four lanes of 16 bytes a step, then single blocks, then a tail
// under 16) at sixteen alignments, random lengths to 4 KB and one long run.
TEST(Crc32, EveryPathAgreesWithTheBitwiseFormAtEveryLengthAndAlignment) {
    // A fixed seed gives the same bytes, offsets and lengths on each run, so a failure can be
    // repeated.
    std::mt19937 random(20261227);
    // The 16 spare bytes leave room for the shifted starts: the long run at offset 3 ends at
    // 70003.
    std::vector<uint8_t> buffer(70000 + 16);
    for (uint8_t& b : buffer) b = static_cast<uint8_t>(random());
    const CrcPath paths[] = {{"tables", crc32_ComputeTables}, {"folded", crc32_ComputeFolded}, {"chosen", crc32_Compute}};
    for (const CrcPath& path : paths) {
        // The lengths reach each stage of the folding: 300 is four steps of 64, two blocks of 16
        // and a tail of 12.
        for (int32_t length = 0; length <= 300; ++length)
            for (int offset = 0; offset < 16; ++offset)
                ASSERT_EQ(path.compute(buffer.data() + offset, length), crcBitwise(buffer.data() + offset, length))
                    << path.name << " length " << length << " offset " << offset;
        for (int i = 0; i < 200; ++i) {
            const int offset = static_cast<int>(random() % 16);
            const auto length = static_cast<int32_t>(random() % 4097);
            ASSERT_EQ(path.compute(buffer.data() + offset, length), crcBitwise(buffer.data() + offset, length))
                << path.name << " length " << length << " offset " << offset;
        }
        ASSERT_EQ(path.compute(buffer.data() + 3, 70000), crcBitwise(buffer.data() + 3, 70000)) << path.name;
    }
}

TEST(Crc32, ThePathsGiveTheCheckValuesAndTheInitialValueForNothing) {
    uint8_t all[256];
    for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
    for (CrcForm compute : {crc32_ComputeTables, crc32_ComputeFolded}) {
        EXPECT_EQ(compute(all, 256), 0x494A116Au);
        EXPECT_EQ(compute("123456789", 9), 0x0376E6E7u);
        EXPECT_EQ(compute(all, 0), 0xFFFFFFFFu);
        EXPECT_EQ(compute(all, -70), 0xFFFFFFFFu);
        // A length of 100 is above the folding threshold of 64, so the null check has to come
        // before the path is picked by length.
        EXPECT_EQ(compute(nullptr, 100), 0xFFFFFFFFu);
    }
}

struct ExtensionCase {
    const char* name;
    const char* extension;
    const char* result;
};

// Only a dot after the last slash or backslash starts an extension, so the one in "maps.v2" stays.
// A leading dot counts too, which turns ".hidden" into ".txt", and an empty extension still leaves
// the dot.
TEST(FileExtension, ReplacesOrAppendsInTheLastPathPart) {
    const ExtensionCase cases[] = {
        {"mission", "bin", "mission.bin"},
        {"a.b.c", "cin", "a.b.cin"},  // the last dot, where a cut at the first would give "a.cin"
        {"data.tga", "pcx", "data.pcx"},
        {"maps.v2/mission", "wac", "maps.v2/mission.wac"},
        {"maps.v2\\mission.bms", "ain", "maps.v2\\mission.ain"},
        {"name", "", "name."},
        {"name.old", "", "name."},
        {".hidden", "txt", ".txt"},
        {"", "bin", ".bin"},
    };
    for (const ExtensionCase& c : cases) {
        char buffer[64];
        // The function edits the name in place, so each literal is copied into a writable buffer
        // first.
        std::strcpy(buffer, c.name);
        EXPECT_EQ(file_SetExtension(buffer, sizeof buffer, c.extension), 1) << c.name;
        EXPECT_STREQ(buffer, c.result) << c.name;
    }
}

TEST(FileExtension, AResultThatDoesNotFitLeavesTheName) {
    char exact[12] = "mission";
    EXPECT_EQ(file_SetExtension(exact, sizeof exact, "bin"), 1);  // 11 characters and the zero
    EXPECT_STREQ(exact, "mission.bin");
    // One byte less than "mission.bin" needs with its zero; the old name must survive whole, not
    // cut.
    char small[11] = "mission";
    EXPECT_EQ(file_SetExtension(small, sizeof small, "bin"), 0);
    EXPECT_STREQ(small, "mission");
    // There is no zero within the given size, so the call must refuse without searching beyond the
    // four bytes.
    char unterminated[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(file_SetExtension(unterminated, sizeof unterminated, "x"), 0);
    EXPECT_EQ(std::string(unterminated, 4), "abcd");
    EXPECT_EQ(file_SetExtension(nullptr, 10, "x"), 0);
}

}  // namespace
