/*
 * Checks a growable byte buffer with a read/write cursor: how it grows, seeks, truncates and
 * reports failure. Init sets the grow step and the name but reserves nothing that these tests
 * count on; writes go in at the cursor, move it on and extend the size when they pass the end.
 * Capacity is rounded up to whole grow steps, and a zero byte follows the contents without being
 * counted in the size.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/bytebuffer.h"

namespace {

TEST(ByteBuffer, StartsEmpty) {
    ByteBuffer b;
    EXPECT_EQ(b.Data(), nullptr);
    EXPECT_EQ(b.Size(), 0);
    EXPECT_EQ(b.Capacity(), 0);
}

TEST(ByteBuffer, GrowsInStepsAndTerminates) {
    ByteBuffer b;
    b.Init(64, "report");
    std::string bytes(100, 'x');
    EXPECT_EQ(b.Write(bytes.data(), 100), 100);
    // 100 bytes need two steps of 64.
    EXPECT_EQ(b.Capacity(), 128);
    EXPECT_EQ(b.Size(), 100);
    EXPECT_EQ(b.Cursor(), 100);
    EXPECT_EQ(b.Data()[100], 0);
    EXPECT_STREQ(b.Name(), "report");
}

TEST(ByteBuffer, SeekFromEndThenWritePastIt) {
    ByteBuffer b;
    b.Init(64, nullptr);
    std::string bytes(100, 'a');
    b.Write(bytes.data(), 100);
    // Origin 2 counts from the end: 100 - 10 = 90. The 20 bytes written there replace the last ten
    // and add ten, which makes the size 110.
    EXPECT_EQ(b.Seek(2, -10), 90);
    std::string more(20, 'b');
    EXPECT_EQ(b.Write(more.data(), 20), 20);
    EXPECT_EQ(b.Size(), 110);
    EXPECT_EQ(b.Data()[89], 'a');
    EXPECT_EQ(b.Data()[90], 'b');
    EXPECT_EQ(b.Data()[110], 0);
}

// The rows run in order on one buffer, since origin 1 starts from the cursor the row before left:
// 4 + 3 = 7. Positions below 0 stop at 0, positions past the end are allowed, and an unknown
// origin returns -1 and leaves the cursor alone.
TEST(ByteBuffer, SeekOrigins) {
    ByteBuffer b;
    b.Init(16, "s");
    b.Write("0123456789", 10);
    const struct {
        int32_t origin, offset, result, cursorAfter;
    } cases[] = {
        {0, -5, 0, 0},  {0, 4, 4, 4},   {1, 3, 7, 7},    {1, -100, 0, 0},
        {2, 5, 15, 15}, {3, 0, -1, 15}, {-1, 0, -1, 15},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(b.Seek(c.origin, c.offset), c.result) << c.origin << " " << c.offset;
        EXPECT_EQ(b.Cursor(), c.cursorAfter);
    }
}

TEST(ByteBuffer, Truncate) {
    ByteBuffer b;
    b.Init(64, "t");
    std::string bytes(100, 'z');
    b.Write(bytes.data(), 100);
    // Truncate never lengthens the contents; it returns the size that results and keeps the
    // storage.
    EXPECT_EQ(b.Truncate(200), 100);
    EXPECT_EQ(b.Cursor(), 100);
    EXPECT_EQ(b.Truncate(-1), 0);
    EXPECT_EQ(b.Cursor(), 0);
    EXPECT_EQ(b.Capacity(), 128);
}

TEST(ByteBuffer, WritesLittleEndianAndStrings) {
    ByteBuffer b;
    b.Init(4, "w");
    EXPECT_EQ(b.WriteU8(0x1FF), 1);
    EXPECT_EQ(b.WriteU16(0xABCD1234), 2);
    // The count includes the string's zero byte, so 1 + 2 + 4 gives the size of 7 below.
    EXPECT_EQ(b.WriteString("abc"), 4);
    const uint8_t expect[] = {0xFF, 0x34, 0x12, 'a', 'b', 'c', 0};
    ASSERT_EQ(b.Size(), 7);
    EXPECT_EQ(std::memcmp(b.Data(), expect, sizeof expect), 0);
    EXPECT_EQ(b.WriteString(nullptr), -1);
    EXPECT_EQ(b.Write(nullptr, 3), -1);
    EXPECT_EQ(b.Write("q", -4), 0);
    EXPECT_EQ(b.Size(), 7);
}

TEST(ByteBuffer, SetCapacity) {
    ByteBuffer b;
    b.Init(8, "c");
    b.Write("abcdefgh", 8);
    EXPECT_EQ(b.SetCapacity(-1), -1);
    EXPECT_EQ(b.SetCapacity(8), 0);
    EXPECT_EQ(b.SetCapacity(4), 0);  // keeps what fits and never counts bytes beyond it
    // Five bytes are compared at a capacity of 4: the terminator lies one byte beyond the
    // capacity.
    EXPECT_EQ(std::memcmp(b.Data(), "abcd", 5), 0);
    EXPECT_EQ(b.Size(), 4);
    EXPECT_EQ(b.Cursor(), 4);
    EXPECT_EQ(b.SetCapacity(12), 0);
    EXPECT_EQ(std::memcmp(b.Data(), "abcd\0\0\0\0\0\0\0\0", 13), 0);
    EXPECT_EQ(b.Size(), 4);
    EXPECT_EQ(b.SetCapacity(0), 0);
    EXPECT_EQ(b.Data(), nullptr);
}

TEST(ByteBuffer, HugeWritePositionFailsWithoutChange) {
    ByteBuffer b;
    b.Init(1, "h");
    b.Write("abc", 3);
    b.Seek(0, INT32_MAX);
    // The end position, INT32_MAX + 1, does not fit in 32 signed bits, so the write must fail
    // before anything is resized.
    EXPECT_EQ(b.Write("x", 1), -1);
    EXPECT_EQ(b.Size(), 3);
    EXPECT_EQ(b.Capacity(), 3);
}

TEST(ByteBuffer, InitKeepsAtMost31NameCharacters) {
    ByteBuffer b;
    const std::string longName(40, 'n');
    b.Init(0, longName.c_str());
    EXPECT_EQ(std::strlen(b.Name()), 31u);
    b.Write("a", 1);
    EXPECT_EQ(b.Capacity(), 1);  // a grow step below 1 counts as 1
    EXPECT_EQ(b.Clear(), 0);
    EXPECT_EQ(b.Size(), 0);
    EXPECT_EQ(b.Data(), nullptr);
}

}  // namespace
