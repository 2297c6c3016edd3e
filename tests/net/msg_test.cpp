/*
 * Exercises the helpers that messages and network files are built from: number packing, bounded
 * writers, cursors, text splitting, a growing array, the join block and file access. Each test
 * builds its own input and calls the helpers directly, without a fixture. The writer and splitter
 * tests fill their buffers with a known byte first, so a field left out or a write past the limit
 * shows in the bytes afterwards. The join test clears the global login blob it fills, and the file
 * tests work in a scratch folder.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "net/net_msg.h"
#include "testkit/heaps.h"
#include "testkit/scratch.h"

namespace {

TEST(NetPack, KnownValues) {
    struct Case {
        int32_t value;
        uint16_t packed;  // 0: not checked
        int32_t back;
    };
    // Values come back rounded toward zero, 1000 as 992. A negative value goes by its complement:
    // -1000 is ~999, which comes back as if 999 had become 992, and ~992 is -993. So -1 survives
    // exactly, and INT32_MIN mirrors INT32_MAX.
    const Case cases[] = {
        {0, 0, 0}, {-1, 0, -1}, {2147483647, 0xFFFE, 2146959360}, {1000, 0, 992}, {-1000, 0, -993},
        {INT32_MIN, 0, -2146959361},
    };
    for (const Case& c : cases) {
        const uint16_t p = net_PackValue16(c.value);
        if (c.packed) {
            EXPECT_EQ(p, c.packed) << c.value;
        }
        EXPECT_EQ(net_UnpackValue16(p), c.back) << c.value;
    }
}

TEST(NetPack, ErrorBelowTheShiftOverRandomValues) {
    std::mt19937 rng(7);
    for (int i = 0; i < 100000; ++i) {
        // Every magnitude class equally often, not only the large ones.
        const int32_t x = static_cast<int32_t>(rng()) >> (rng() % 32);
        const uint16_t p = net_PackValue16(x);
        // The low four bits of the packed word set the error limit. INT32_MAX packs to 0xFFFE: the
        // low bits are 14, made odd 15, so the limit is 2^19 = 524288, and the real error,
        // 2147483647 - 2146959360 = 524287, falls just below it.
        const int32_t shift = (p & 15) | 1;
        const int64_t error = std::llabs(static_cast<int64_t>(x) - net_UnpackValue16(p));
        ASSERT_LT(error, int64_t{1} << (shift + 4)) << x;
    }
}

// A field is written only when the room reaches past its last byte; the
// whole record's length comes back whatever the room.
TEST(NetWriters, FieldsNeedRoomPastTheirEnd) {
    struct Case {
        uint32_t room;
        uint32_t written;  // bytes changed from the fill
    };
    for (const Case& c : {Case{0, 0}, Case{2, 0}, Case{3, 2}}) {
        uint8_t b[16];
        std::memset(b, 0xAA, sizeof b);
        EXPECT_EQ(net_WriteU16(b, c.room, 0x1234), 2u);
        EXPECT_EQ(b[0] != 0xAA, c.written > 0) << c.room;
        EXPECT_EQ(b[2], 0xAA);
    }
    // Each field is judged by its own end, at 4 and at 8. Room 5 takes the first alone, room 8
    // still leaves the second out, and room 9 takes both.
    for (const Case& c : {Case{4, 0}, Case{5, 4}, Case{8, 4}, Case{9, 8}}) {
        uint8_t b[16];
        std::memset(b, 0xAA, sizeof b);
        // The values are chosen so that their low-byte-first form counts 1 to 8 through the
        // buffer.
        EXPECT_EQ(net_WriteTwoU32(b, c.room, 0x04030201, 0x08070605), 8u);
        const uint8_t want[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(b[i], i < c.written ? want[i] : 0xAA) << c.room << " " << i;
    }
}

TEST(NetWriters, StringsAndNamedPoints) {
    uint8_t b[32];
    std::memset(b, 0xAA, sizeof b);
    EXPECT_EQ(net_WriteString(b, 0, "abc"), 0u);
    EXPECT_EQ(b[0], 0xAA);
    // Unlike the fixed fields, a string is cut to the room: two characters and the terminator fit
    // in 3, and the length returned is that of the cut string.
    EXPECT_EQ(net_WriteString(b, 3, "abc"), 3u);
    EXPECT_STREQ(reinterpret_cast<char*>(b), "ab");
    // A null string is written as an empty one, a single terminator.
    EXPECT_EQ(net_WriteString(b, 8, nullptr), 1u);
    EXPECT_EQ(b[0], 0);

    std::memset(b, 0xAA, sizeof b);
    EXPECT_EQ(client_WriteNamedPoint(b, sizeof b, 7, "ab", FixVec{1, -1, 0x10000}), 2u + 3u + 12u);
    const uint8_t want[17] = {7, 0, 'a', 'b', 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 1, 0};
    EXPECT_EQ(std::memcmp(b, want, sizeof want), 0);
    // Short of the last coordinate's end: it is left out, the length stays.
    std::memset(b, 0xAA, sizeof b);
    // The three coordinates end at 9, 13 and 17. Room 17 does not reach past the last end, so z
    // stays out while y, at offset 9, is written.
    EXPECT_EQ(client_WriteNamedPoint(b, 17, 7, "ab", FixVec{1, 2, 3}), 17u);
    EXPECT_EQ(b[13], 0xAA);
    EXPECT_EQ(b[9], 2);
}

TEST(NetCursors, OverrunFailsAndStaysFailed) {
    uint8_t b[6];
    MsgWriter w = msg_Writer(b, sizeof b);
    msg_PutU32(&w, 0x11223344);
    msg_PutU16(&w, 0x5566);
    EXPECT_FALSE(w.failed);
    // An exact fit is accepted here, so six bytes went in without failure; the seventh fails and
    // leaves the cursor at 6.
    msg_PutU8(&w, 1);
    EXPECT_TRUE(w.failed);
    EXPECT_EQ(w.cursor, 6u);

    MsgWriter s = msg_Writer(b, sizeof b);
    // The reader below still finds 0x11223344 in this buffer, so a string that does not fit leaves
    // those first bytes alone.
    msg_PutString(&s, "abcdef");  // 7 bytes with its terminator
    EXPECT_TRUE(s.failed);

    MsgReader r = msg_Reader(b, 5);
    EXPECT_EQ(msg_GetU32(&r), 0x11223344u);
    // One byte is left where two are needed, so the result is 0 and the failure sticks.
    EXPECT_EQ(msg_GetU16(&r), 0u);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(msg_GetU8(&r), 0u);  // nothing after a failure, though a byte is left
    EXPECT_EQ(msg_Left(&r), 0u);

    const uint8_t text[] = {'h', 'i', 0, 'x', 'y'};
    MsgReader t = msg_Reader(text, sizeof text);
    char out[8];
    msg_GetString(&t, out, sizeof out);
    EXPECT_STREQ(out, "hi");
    // Only 'x' and 'y' remain. The output is emptied on failure, so the earlier "hi" cannot pass
    // for a new result.
    msg_GetString(&t, out, sizeof out);  // no terminator before the end
    EXPECT_TRUE(t.failed);
    EXPECT_STREQ(out, "");
}

TEST(NetText, CopyBoundedAndCompare) {
    char d[4] = {'x', 'x', 'x', 'x'};
    net_StrCopyBounded(d, "abc", 1);
    EXPECT_EQ(d[0], 0);
    EXPECT_EQ(d[1], 'x');
    // The size counts the terminator: 4 gives three characters and a zero.
    net_StrCopyBounded(d, "abcdef", 4);
    EXPECT_STREQ(d, "abc");
    net_StrCopyBounded(d, nullptr, 4);
    EXPECT_STREQ(d, "");
    net_StrCopyBounded(nullptr, "a", 4);  // nothing to write to
    EXPECT_EQ(net_StrEqualNoCase("Server", "sERVER"), 1);
    EXPECT_EQ(net_StrEqualNoCase("Server", "Serve"), 0);
    // Two null strings do not count as equal.
    EXPECT_EQ(net_StrEqualNoCase(nullptr, nullptr), 0);
}

TEST(NetText, SplitArgs) {
    struct Case {
        const char* line;
        uint32_t outSize;
        int32_t maxWords;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"SERVER \"a b\" c", 64, 8, {"SERVER", "a b", "c"}},
        {"  a   b  ", 64, 8, {"a", "b"}},
        {"a b c d", 64, 2, {"a", "b"}},         // the rest is dropped
        {"abcdef ghi", 5, 8, {"abcd"}},          // the buffer ends it
        {"\"\" x", 64, 8, {"", "x"}},
        {"", 64, 8, {}},
    };
    for (const Case& c : cases) {
        char out[65];  // one past the largest size given, to see it untouched
        std::memset(out, 0x55, sizeof out);
        char* words[8];
        const int32_t n = net_SplitArgs(c.line, out, c.outSize, words, c.maxWords);
        // Must stop the test on a mismatch, because n indexes the expected words below.
        ASSERT_EQ(n, static_cast<int32_t>(c.words.size())) << c.line;
        for (int32_t i = 0; i < n; ++i) EXPECT_EQ(words[i], c.words[i]) << c.line;
        EXPECT_EQ(out[c.outSize], 0x55) << c.line;
    }
}

TEST(NetArray, AddUniqueGetAndResize) {
    GlobalHeaps heaps;
    ASSERT_TRUE(heaps.ok);
    QueArray a;
    que_ArrayInit(&a, 2);
    uint32_t v = 9;
    EXPECT_EQ(que_ArrayGet(&a, 0, &v), -2);
    EXPECT_EQ(v, 0u);
    uint32_t* first = que_ArrayAddUnique(&a, 5);
    ASSERT_NE(first, nullptr);
    que_ArrayAddUnique(&a, 6);
    EXPECT_EQ(a.capacity, 2u);
    // The array is full at this point, 2 of 2, so the search for an existing value has to come
    // before any growth. The entry already there is returned.
    EXPECT_EQ(que_ArrayAddUnique(&a, 5), a.entries);  // present: no growth
    EXPECT_EQ(a.count, 2u);
    EXPECT_EQ(a.capacity, 2u);
    // The third value does not fit, so the capacity grows by the step, from 2 to 4.
    que_ArrayAddUnique(&a, 7);
    EXPECT_EQ(a.capacity, 4u);
    // The bound is the count, not the capacity: index 3 lies inside the four allocated entries but
    // past the three in use.
    for (int32_t i : {-1, 3}) {
        v = 9;
        EXPECT_EQ(que_ArrayGet(&a, i, &v), -2);
        EXPECT_EQ(v, 0u);
    }
    EXPECT_EQ(que_ArrayGet(&a, 2, &v), 0);
    EXPECT_EQ(v, 7u);
    EXPECT_EQ(que_ArrayResize(&a, -1), -1);
    EXPECT_EQ(que_ArrayResize(&a, 1), 0);
    EXPECT_EQ(a.count, 1u);
    que_ArrayFree(&a);
    EXPECT_EQ(a.entries, nullptr);
    // A step of 0 becomes 1; growing by 0 would add no room.
    que_ArrayInit(&a, 0);
    EXPECT_EQ(a.step, 1u);
}

TEST(NetJoin, BlobOnlyWhenAskedAndAllowed) {
    uint8_t description[32];
    // Each byte holds its own index, so the word checked below, 0x07060504, shows it was read from
    // bytes 4 to 7, low byte first.
    for (int i = 0; i < 32; ++i) description[i] = static_cast<uint8_t>(i);
    net_LoginBlobs[0].length = 3;
    net_LoginBlobs[1].length = 0;
    std::memcpy(net_LoginBlobs[0].bytes, "abc", 3);
    struct Case {
        uint32_t options, length;
    };
    // The three blob bytes are added, 34 to 37, only with bits 0x1 and 0x400 set and 0x800 clear.
    // Each of the other rows breaks one of these conditions.
    for (const Case& c : {Case{0x401, 37}, Case{0x400, 34}, Case{0xC01, 34}, Case{1, 34}}) {
        net_SetSessionJoinData(description, c.options);
        EXPECT_EQ(net_JoinBlockLength, c.length) << c.options;
        EXPECT_EQ(net_JoinBlock.description[1], 0x07060504u);
    }
    net_LoginBlobs[0] = NetLoginBlob{};
}

// Binary mode keeps the "\r\n" endings as they are on disk. A file that cannot be opened reads as
// an empty string.
std::string readAll(const char* name) {
    std::ifstream f(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST(NetFiles, LogLinesKeepToOneLine) {
    ScratchFolder scratch("netlog");
    net_AppendLogLine("punt.log", "name\rwith\nbreaks");
    net_AppendLogLine("punt.log", std::string(5000, 'x').c_str());
    const std::string s = readAll("punt.log");
    EXPECT_EQ(s.substr(0, 18), "name with breaks\r\n");
    // 2,045 characters and the line break make 2,047 bytes, which leaves one of the 2,048 for a
    // terminator.
    EXPECT_EQ(s.size(), 18u + 2045u + 2u);  // cut to the 2,048-byte line
    net_AppendLogLine("../outside.log", "x");
    EXPECT_FALSE(std::filesystem::exists(scratch.folder.parent_path() / "outside.log"));

    int32_t h = 0;
    EXPECT_EQ(que_OpenTextFile("list.txt", &h, 3), -1);
    ASSERT_EQ(que_OpenTextFile("list.txt", &h, 2), 0);
    que_WriteLine(h, "one");
    que_CloseFile(h);
    // Opening again in mode 2 appends: the line from the first round is still there at the end.
    ASSERT_EQ(que_OpenTextFile("list.txt", &h, 2), 0);
    que_WriteLine(h, "two");
    que_CloseFile(h);
    EXPECT_EQ(readAll("list.txt"), "one\r\ntwo\r\n");
}

TEST(NetFiles, SingleFile) {
    ScratchFolder scratch("netsingle");
    std::filesystem::create_directory("sub");
    std::ofstream("a1.txt") << "x";
    std::ofstream("a2.txt") << "x";
    std::ofstream("sub/b.txt") << "x";
    // The answer is 1 only when the name or pattern matches exactly one file. A folder does not
    // count, and two matches give 0.
    EXPECT_EQ(file_IsSingleFile("sub"), 0);
    EXPECT_EQ(file_IsSingleFile("a*.txt"), 0);
    EXPECT_EQ(file_IsSingleFile("a1.txt"), 1);
    EXPECT_EQ(file_IsSingleFile("A1.TXT"), 1);
    EXPECT_EQ(file_IsSingleFile("sub\\*.txt"), 1);
    EXPECT_EQ(file_IsSingleFile("none.txt"), 0);
    EXPECT_EQ(file_IsSingleFile("../*"), 0);
}

}  // namespace
