#include "runtime/crc32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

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

TEST(Crc32, NothingToCheckGivesTheInitialValue) {
    EXPECT_EQ(crc32_Compute("abc", 0), 0xFFFFFFFFu);
    EXPECT_EQ(crc32_Compute("abc", -5), 0xFFFFFFFFu);
    EXPECT_EQ(crc32_Compute(nullptr, 3), 0xFFFFFFFFu);
}

struct ExtensionCase {
    const char* name;
    const char* extension;
    const char* result;
};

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
        std::strcpy(buffer, c.name);
        EXPECT_EQ(file_SetExtension(buffer, sizeof buffer, c.extension), 1) << c.name;
        EXPECT_STREQ(buffer, c.result) << c.name;
    }
}

TEST(FileExtension, AResultThatDoesNotFitLeavesTheName) {
    char exact[12] = "mission";
    EXPECT_EQ(file_SetExtension(exact, sizeof exact, "bin"), 1);  // 11 characters and the zero
    EXPECT_STREQ(exact, "mission.bin");
    char small[11] = "mission";
    EXPECT_EQ(file_SetExtension(small, sizeof small, "bin"), 0);
    EXPECT_STREQ(small, "mission");
    char unterminated[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(file_SetExtension(unterminated, sizeof unterminated, "x"), 0);
    EXPECT_EQ(std::string(unterminated, 4), "abcd");
    EXPECT_EQ(file_SetExtension(nullptr, 10, "x"), 0);
}

}  // namespace
