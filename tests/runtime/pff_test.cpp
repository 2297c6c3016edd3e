/*
 * Exercises the PFF pack reader from open to close: name lookup, seeking and reading inside an
 * entry, whole loads, unscrambling, and the report that says why an open failed. Packs come either
 * from prepared files copied into the game folder or from bytes laid down by RawPack, and are then
 * opened from there by name. A pack remembers its current entry, its position and whether the last
 * lookup missed, so the order of calls within a test is part of what is checked. Several tests
 * compare a text walk of TEMPMEM before and after to show that a failed or closed pack leaves no
 * block behind.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "game_folder.h"
#include "runtime/file.h"
#include "runtime/keys.h"
#include "runtime/mem.h"
#include "runtime/pff.h"
#include "testkit/modes.h"

namespace {

using PackFile = GameFolderTest;

// Names come back in the order of the table in memory, so comparing the list also checks the
// sorting and upper-casing done by the open: records written as "second", "first" are expected as
// FIRST, SECOND.
std::vector<std::string> names(const PffArchive* pack) {
    std::vector<std::string> n;
    for (uint32_t i = 0; i < pack->header.entryCount; ++i) n.push_back(pack->entries[i].name);
    return n;
}

std::string loadEntry(const char* name, PffArchive* pack) {
    void* block = pff_LoadFile(name, pack);
    if (!block) return "<none>";
    std::string s(static_cast<const char*>(block), GameFolderTest::blockSize(block));
    mem_FreeMem(block);
    return s;
}

// Works in place on its own copy, so the caller's plain text stays usable for the next comparison.
std::string scrambled(std::string s) {
    pff_Scramble(reinterpret_cast<uint8_t*>(s.data()), static_cast<uint32_t>(s.size()), kPffScrambleSeed);
    return s;
}

// A pack built byte by byte, for the shapes our writer never makes.
struct RawPack {
    // The file image so far. The builders append here and return the pack itself, so the order of
    // the chained calls is the layout of the file.
    std::vector<uint8_t> bytes;
    RawPack& word(uint32_t v) {
        // Low byte first: 36 becomes 24 00 00 00 in hex.
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    // Writes five words, 20 bytes, whatever headerSize says; that argument changes only the value
    // in the first word. By default the table follows at once, at offset 20. Nothing is checked,
    // so a count may promise records that are never added.
    RawPack& header(uint32_t count, uint32_t entrySize, uint32_t tableOffset = 20, uint32_t headerSize = 20) {
        return word(headerSize).word(0).word(count).word(entrySize).word(tableOffset);
    }
    // Four words take 16 bytes and the name has the rest: 20 bytes in a 36-byte record, 4 in a
    // 20-byte one.
    RawPack& record(uint32_t flags, uint32_t offset, uint32_t size, uint32_t present, const std::string& name,
                    uint32_t entrySize = 36) {
        const size_t start = bytes.size();
        word(flags).word(offset).word(size).word(present);
        bytes.insert(bytes.end(), name.begin(), name.end());
        // Fills a short name with zeros and cuts a long one. A name that fills its field exactly
        // gets no closing zero, which some cases below rely on.
        bytes.resize(start + entrySize, 0);
        return *this;
    }
    RawPack& text(const std::string& s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    // Also lengthens: a size beyond the present end adds zero bytes, which is how a 40000-byte
    // table is made from a bare header.
    RawPack& cut(size_t size) {
        bytes.resize(size);
        return *this;
    }
};

// The name field is the record size less 16 and keeps one byte for the closing zero: 36 leaves 19
// characters, 32 leaves 15. NINETEEN_CHARS1.TXT and FIFTEEN_CHR.TXT fill those lengths exactly.
TEST_F(PackFile, RecordSizesGiveTheirNameLengths) {
    const struct {
        const char* pack;
        uint32_t entrySize;
        std::vector<std::string> names;
        const char* folder;
    } cases[] = {
        {"plain.pff", 36, {"ITEMS.DEF", "NINETEEN_CHARS1.TXT", "README.TXT", "WEAPON.DEF"}, "plain/"},
        {"short.pff", 32, {"AMMO.DEF", "EMPTY.DAT", "FIFTEEN_CHR.TXT"}, "short/"},
        {"long.pff", 40, {"AMMO.DEF", "EMPTY.DAT", "FIFTEEN_CHR.TXT"}, "short/"},
    };
    // Spelled as in the source folders, because the same string opens the source file and looks up
    // the entry; "readme.txt" must therefore find README.TXT.
    const char* sources[] = {"ITEMS.DEF", "Nineteen_chars1.txt", "readme.txt",     "weapon.def",
                             "AMMO.DEF",  "empty.dat",           "fifteen_chr.txt"};
    for (const auto& c : cases) {
        copyPack(c.pack);
        PffArchive* pack = open(c.pack);
        ASSERT_NE(pack, nullptr) << c.pack;
        EXPECT_EQ(pack->header.entrySize, c.entrySize);
        EXPECT_EQ(names(pack), c.names) << c.pack;
        EXPECT_EQ(pack->current, nullptr);
        EXPECT_EQ(pack->notFound, 0);
        EXPECT_STREQ(pack->path, c.pack);
        for (const char* s : sources) {
            // One list serves both folders, so names that belong to the other folder are passed
            // over.
            if (!std::filesystem::exists(std::string(KESTREL_TEST_PACKDATA) + "/" + c.folder + s)) continue;
            const std::string want = source(std::string(c.folder) + s);
            EXPECT_EQ(loadEntry(s, pack), want) << c.pack << " " << s;
            EXPECT_EQ(pff_FileSize(s, pack), static_cast<int32_t>(want.size()));
        }
    }
}

TEST_F(PackFile, LookupsIgnoreCaseAndTrailingBlanks) {
    copyPack("plain.pff");
    PffArchive* pack = open("plain.pff");
    // Both are longer than the 19 characters a 36-byte record can hold, so they must miss without
    // matching a shortened name.
    const std::string longest(31, 'A'), tooLong(32, 'A');
    // Blanks are dropped only at the end: a leading blank or a trailing tab counts as part of the
    // name. Hits and misses are mixed in one pack so that a result left over from the row before
    // would show.
    const struct {
        const char* name;
        int32_t found;
    } cases[] = {
        {"items.def  ", 1},   {"ITEMS.DEF", 1},     {"Items.Def", 1},   {"nineteen_chars1.txt", 1},
        {" items.def", 0},    {"items.de", 0},      {"items.defx", 0},  {"", 0},
        {longest.c_str(), 0}, {tooLong.c_str(), 0}, {"ITEMS.DEF\t", 0}, {nullptr, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pff_Exists(c.name, pack), c.found) << (c.name ? c.name : "none");
        // The flag is written on a hit as well as on a miss, so it speaks of the last lookup only.
        EXPECT_EQ(pack->notFound, 1 - c.found);
        EXPECT_EQ(pff_OpenEntry(c.name, pack), c.found) << (c.name ? c.name : "none");
        // A failed open clears the current entry, so a later read cannot go on with the entry
        // opened before it.
        EXPECT_EQ(pack->current != nullptr, c.found == 1);
    }
}

TEST_F(PackFile, AZeroEntryPackOpensAndMissesEverything) {
    copyPack("empty.pff");
    PffArchive* pack = open("empty.pff");
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->header.entryCount, 0u);
    char buf[4];
    EXPECT_EQ(pff_Exists("items.def", pack), 0);
    EXPECT_EQ(pff_OpenEntry("items.def", pack), 0);
    // Sizes and counts report a missing name as -1, since 0 is a valid size for an empty entry.
    EXPECT_EQ(pff_FileSize("items.def", pack), -1);
    EXPECT_EQ(pff_LoadFile("items.def", pack), nullptr);
    EXPECT_EQ(pff_RawLoad("items.def", nullptr, pack), -1);
    EXPECT_EQ(pff_RawLoadBlock("items.def", buf, 0, 4, pack), -1);
    // No entry was opened, so a read gives 0 bytes and a seek gives UINT32_MAX.
    EXPECT_EQ(pff_Read(buf, 4, pack), 0u);
    EXPECT_EQ(pff_Seek(0, 0, pack), UINT32_MAX);
}

TEST_F(PackFile, SeekOrigins) {
    copyPack("plain.pff");
    PffArchive* pack = open("plain.pff");
    ASSERT_EQ(pff_OpenEntry("weapon.def", pack), 1);  // 36 bytes at 245
    // Origin 0 counts from the entry's start, 1 from the present position and 2 from its end; 9
    // and 3 take the offset as a place in the pack file, so 250 - 245 = 5. The rows build on one
    // another: {3, 1} starts from the 5 before it and gives 8, and {-30, 1} starts from 30 and
    // gives 0.
    const struct {
        int32_t offset, origin;
        uint32_t position;
    } cases[] = {
        {0, 2, 36}, {0, 0, 0}, {5, 0, 5}, {3, 1, 8}, {-6, 2, 30}, {-30, 1, 0}, {250, 9, 5}, {245 + 10, 3, 10},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pff_Seek(c.offset, c.origin, pack), c.position) << c.offset << " " << c.origin;
        EXPECT_EQ(pack->position, c.position);
    }
    char buf[8] = {};
    // Starts at 10, where the last row of the table left the position.
    EXPECT_EQ(pff_Read(buf, 4, pack), 4u);
    EXPECT_EQ(std::string(buf, 4), source("plain/weapon.def").substr(10, 4));
    // A missed pff_Exists raises notFound but leaves weapon.def open, so the seek after it works
    // and clears the flag.
    pff_Exists("missing", pack);
    EXPECT_EQ(pff_Seek(0, 0, pack), 0u);
    EXPECT_EQ(pack->notFound, 0);
    EXPECT_EQ(pff_Seek(-1, 0, pack), UINT32_MAX);  // before the entry: nothing can be read there
    EXPECT_EQ(pff_Read(buf, 4, pack), 0u);
}

TEST_F(PackFile, ReadsStopAtTheEndOfTheEntry) {
    copyPack("plain.pff");
    PffArchive* pack = open("plain.pff");
    ASSERT_EQ(pff_OpenEntry("items.def", pack), 1);
    // The '#' filling shows whether a read writes beyond the bytes it reports.
    std::vector<char> buf(200, '#');
    EXPECT_EQ(pff_Read(buf.data(), 200, pack), 27u);
    EXPECT_EQ(std::string(buf.data(), 27), source("plain/ITEMS.DEF"));
    EXPECT_EQ(buf[27], '#');
    EXPECT_EQ(pff_Read(buf.data(), 200, pack), 0u);
    std::fill(buf.begin(), buf.end(), '#');
    // 27 bytes less the 20 skipped leave 7 of the 100 asked for.
    EXPECT_EQ(pff_RawLoadBlock("items.def", buf.data(), 20, 100, pack), 7);
    EXPECT_EQ(std::string(buf.data(), 7), source("plain/ITEMS.DEF").substr(20));
    EXPECT_EQ(buf[7], '#');
    // A start past the end is 0 bytes and not -1, because the name was found. The position stays
    // at 100 and is not drawn back to 27.
    EXPECT_EQ(pff_RawLoadBlock("items.def", buf.data(), 100, 4, pack), 0);
    EXPECT_EQ(pack->position, 100u);
    // Asking for the size moves the position to the entry's end, so a caller has to seek before it
    // reads on.
    EXPECT_EQ(pff_FileSize("items.def", pack), 27);
    EXPECT_EQ(pack->position, 27u);
}

TEST_F(PackFile, RawLoadWithoutABufferGivesTheSize) {
    copyPack("plain.pff");
    PffArchive* pack = open("plain.pff");
    EXPECT_EQ(pff_RawLoad("readme.txt", nullptr, pack), 35);
    // Five bytes larger than the entry and zeroed, so the text ends where the 35 loaded bytes end;
    // a stray byte written after them would lengthen it.
    std::vector<char> buf(40, 0);
    EXPECT_EQ(pff_RawLoad("readme.txt", buf.data(), pack), 35);
    EXPECT_EQ(std::string(buf.data()), source("plain/readme.txt"));
}

// pff_LoadFile and pff_RawLoad unscramble, while pff_Read and pff_RawLoadBlock hand out the bytes
// as stored. Code that reads in pieces has to expect that.
TEST_F(PackFile, ScrambledEntriesComePlainOnlyThroughWholeLoads) {
    copyPack("scrambled.pff");
    PffArchive* pack = open("scrambled.pff");
    const std::string plain = source("plain/ITEMS.DEF");
    EXPECT_EQ(loadEntry("items.def", pack), plain);
    std::vector<char> buf(64, 0);
    EXPECT_EQ(pff_RawLoad("items.def", buf.data(), pack), 27);
    EXPECT_EQ(std::string(buf.data(), 27), plain);
    ASSERT_EQ(pff_OpenEntry("items.def", pack), 1);
    EXPECT_EQ(pff_Read(buf.data(), 64, pack), 27u);
    EXPECT_EQ(std::string(buf.data(), 27), scrambled(plain));
    // Guards the checks around it: if scrambling changed nothing, they would pass without showing
    // anything.
    EXPECT_NE(scrambled(plain), plain);
    EXPECT_EQ(pff_RawLoadBlock("items.def", buf.data(), 5, 4, pack), 4);
    // The whole text is scrambled first and then cut, because the keystream runs from the entry's
    // start; scrambling the 4 bytes alone would use its first bytes.
    EXPECT_EQ(std::string(buf.data(), 4), scrambled(plain).substr(5, 4));
    EXPECT_EQ(loadEntry("nineteen_chars1.txt", pack), source("plain/Nineteen_chars1.txt"));  // not scrambled
}

TEST_F(PackFile, KeystreamTurnsBeforeEveryByte) {
    uint8_t bytes[5] = {0, 0, 0, 0, 0xFF};
    // The low byte of the turned word is XORed in: 7 bits put the 1 at 0x80, the next three turns
    // put it above the low byte, and 35 bits come round to 3, giving 0x08. Turning only after a
    // byte would make the first one 0x01. The last byte starts as 0xFF to tell XOR from
    // overwriting.
    pff_Scramble(bytes, 5, 1);  // 1 turned by 7, 14, 21, 28 and 35 bits
    const uint8_t want[5] = {0x80, 0x00, 0x00, 0x00, 0xFF ^ 0x08};
    EXPECT_EQ(std::memcmp(bytes, want, 5), 0);
    // The keystream starts afresh from the seed at each call, so the same call undoes itself.
    pff_Scramble(bytes, 5, 1);
    const uint8_t back[5] = {0, 0, 0, 0, 0xFF};
    EXPECT_EQ(std::memcmp(bytes, back, 5), 0);
}

// A present word of 0 does not by itself hide an entry: README.TXT carries it and still loads.
TEST_F(PackFile, AbsentEntriesAreFoundByName) {
    copyPack("scrambled.pff");
    PffArchive* pack = open("scrambled.pff");
    for (uint32_t i = 0; i < pack->header.entryCount; ++i)
        EXPECT_EQ(pack->entries[i].present, std::strcmp(pack->entries[i].name, "README.TXT") == 0 ? 0u : 1u);
    EXPECT_EQ(loadEntry("readme.txt", pack), source("plain/readme.txt"));
}

TEST_F(PackFile, MissingNamesShowABoxWhenAsked) {
    BoxRecorder boxes;
    copyPack("plain.pff");
    PffArchive* pack = open("plain.pff");
    char buf[4];
    pff_OpenEntry("nothing.def", pack);
    EXPECT_TRUE(boxes.boxes().empty());
    // The switch belongs to the pack; before it is set, the miss above shows nothing.
    pack->showErrors = 1;
    pff_Exists("nothing.def", pack);
    pff_OpenEntry("nothing.def", pack);
    pff_FileSize("nothing.def", pack);
    pff_LoadFile("nothing.def", pack);
    pff_RawLoad("nothing.def", buf, pack);
    pff_RawLoadBlock("nothing.def", buf, 0, 4, pack);
    // Six calls miss but five boxes come up, so not each miss is announced.
    EXPECT_EQ(boxes.boxes(),
              std::vector<std::string>(5, "pffmgr|Error reading nothing.def in PFF file plain.pff."));
}

TEST_F(PackFile, OpenFailuresLeaveNothingBehind) {
    copyPack("plain.pff");
    std::filesystem::create_directory("folder.pff");
    // 127 characters and a closing zero make 128 bytes, the most a pack keeps for its path; one
    // more character is refused.
    const std::string path127 = std::string(127 - 4, 'p') + ".pff",
                      path128 = std::string(128 - 4, 'p') + ".pff";
    std::filesystem::copy_file("plain.pff", path127);
    std::filesystem::copy_file("plain.pff", path128);
    EXPECT_EQ(pff_Open("missing.pff"), nullptr);
    EXPECT_EQ(pff_Open("folder.pff"), nullptr);
    EXPECT_EQ(pff_Open(path128.c_str()), nullptr);
    EXPECT_EQ(pff_Open(nullptr), nullptr);
    PffOpenReport report;
    EXPECT_EQ(pff_Open(path128.c_str(), &report), nullptr);
    EXPECT_EQ(report.status, PffOpenStatus::Unreadable);  // it is there, but its name cannot be kept
    EXPECT_EQ(report.error, ENAMETOOLONG);
    EXPECT_EQ(pff_Open(nullptr, &report), nullptr);
    EXPECT_EQ(report.status, PffOpenStatus::Missing);
    EXPECT_EQ(pff_Open("/etc/passwd", &report), nullptr);  // outside the game folder
    EXPECT_EQ(report.status, PffOpenStatus::Missing);
    PffArchive* kept = open(path127.c_str());
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(std::string(kept->path), path127);
    // Closed before the heaps are compared, or its own blocks would count as left behind.
    close(kept);
    pff_Close(nullptr);
    EXPECT_EQ(walkText(&mem_TempHeap), walkText(&mem_SysHeap));  // both hold only their base

    mem_ReleaseHeap(&mem_TempHeap);  // TEMPMEM without storage holds no pack
    EXPECT_EQ(pff_Open("plain.pff"), nullptr);
    EXPECT_EQ(pff_Open("plain.pff", &report), nullptr);
    EXPECT_EQ(report.status, PffOpenStatus::NoMemory);
    // The file is looked for before memory is asked for, so a missing pack is still Missing with
    // no heap.
    EXPECT_EQ(pff_Open("missing.pff", &report), nullptr);
    EXPECT_EQ(report.status, PffOpenStatus::Missing);
    // Gives TEMPMEM its storage again after the release above.
    EXPECT_EQ(mem_InitTemp(), 0);
}

TEST_F(PackFile, HostilePacksGiveNone) {
    using S = PffOpenStatus;
    // The 40000 one-byte records really are in the file, so only the heap can refuse them. The
    // offset 0xFFFFFFF0 plus 36 would wrap to 20 in 32 bits and seem to lie inside the 56-byte
    // file, so the sum has to be made wider.
    const struct {
        const char* what;
        RawPack pack;
        PffOpenStatus status;
    } cases[] = {
        {"empty file", RawPack(), S::ShortHeader},
        {"shorter than the header size word", RawPack().text("abc"), S::ShortHeader},
        {"shorter than the header", RawPack().header(1, 36).cut(12), S::ShortHeader},
        {"table past the end", RawPack().header(1000, 36).record(0, 0, 0, 1, "A"), S::TablePastEnd},
        {"table larger than TEMPMEM", RawPack().header(40000, 1).cut(20 + 40000), S::NoMemory},
        {"entry size 0", RawPack().header(5, 0), S::NoEntrySize},
        {"table offset near 4 GiB", RawPack().header(1, 36, 0xFFFFFFF0u).record(0, 0, 0, 1, "A"),
         S::TablePastEnd},
        {"count times size far past 32 bits", RawPack().header(0xFFFFFFFFu, 0xFFFFFFFFu), S::TablePastEnd},
    };
    const std::string fresh = walkText(&mem_TempHeap);
    for (const auto& c : cases) {
        write("hostile.pff", c.pack.bytes);
        // Opened first without a report, then with one, so both ways of calling must fail and give
        // their memory back.
        EXPECT_EQ(pff_Open("hostile.pff"), nullptr) << c.what;
        PffOpenReport report;
        EXPECT_EQ(pff_Open("hostile.pff", &report), nullptr) << c.what;
        EXPECT_EQ(report.status, c.status) << c.what;
        EXPECT_EQ(report.fileSize, c.pack.bytes.size()) << c.what;
        EXPECT_EQ(walkText(&mem_TempHeap), fresh) << c.what;
    }
}

TEST_F(PackFile, OddButLegalShapesOpen) {
    // The header size says how many header bytes count, and words beyond it read as 0: size 12
    // stops after the count, size 16 before the table offset. With the offset 0, the record is the
    // header itself and its name is the fifth word, 'c'. In the 64-byte case the reader steps by
    // 64 but keeps 36 bytes of each record.
    const struct {
        const char* what;
        RawPack pack;
        std::vector<std::string> names;
    } cases[] = {
        {"header size 0: every word 0", RawPack().header(3, 36, 20, 0), {}},
        {"header size 12: no entry size, no entries", RawPack().header(0, 36, 20, 12), {}},
        {"header size 16: the table starts at 0 and reads the header",
         RawPack().header(1, 20, 'c', 16),
         {"C"}},
        {"20-character name without its zero",
         RawPack().header(1, 36).record(0, 0, 4, 1, "ABCDEFGHIJKLMNOPQRST"),
         {"ABCDEFGHIJKLMNOPQRS"}},
        {"20-byte records hold 3 characters",
         RawPack().header(2, 20).record(0, 0, 4, 1, "abcd", 20).record(0, 0, 4, 1, "zz", 20),
         {"ABC", "ZZ"}},
        {"6-byte records keep their first bytes",
         RawPack().header(1, 6).word(0).text(std::string("\3\0", 2)),
         {""}},
        {"records of 64 bytes keep their first 36",
         RawPack().header(2, 64).record(0, 0, 20, 1, "second", 64).record(0, 0, 20, 1, "first", 64),
         {"FIRST", "SECOND"}},
        {"bytes after a name's end do not count",
         RawPack().header(2, 36).record(0, 0, 4, 1, std::string("AB\0X", 4)).record(0, 0, 4, 1, "AA"),
         {"AA", "AB"}},
    };
    for (const auto& c : cases) {
        write("odd.pff", c.pack.bytes);
        PffArchive* pack = open("odd.pff");
        ASSERT_NE(pack, nullptr) << c.what;
        EXPECT_EQ(names(pack), c.names) << c.what;
        for (const std::string& n : c.names) EXPECT_EQ(pff_Exists(n.c_str(), pack), 1) << c.what << " " << n;
        // Each pack is closed within the loop, because the heaps are compared after it.
        close(pack);
    }
    EXPECT_EQ(walkText(&mem_TempHeap), walkText(&mem_SysHeap));
}

TEST_F(PackFile, EntriesWithDataPastTheEndAreMissing) {
    // The table ends at 20 + 4 x 36 = 164 and "good" makes the file 168 bytes. GOOD ends exactly
    // there and ONE.PAST at 169. In 32 bits WRAPS would end at 16 and HUGE at 165, both seemingly
    // inside the file.
    const uint32_t data = 20 + 4 * 36;
    write("partly.pff", RawPack()
                            .header(4, 36)
                            .record(0, data, 4, 1, "GOOD")
                            .record(0, data, 5, 1, "ONE.PAST")
                            .record(0, 0xFFFFFFF0u, 0x20, 1, "WRAPS")
                            .record(1, data + 2, 0xFFFFFFFFu, 1, "HUGE")
                            .text("good")
                            .bytes);
    PffArchive* pack = open("partly.pff");
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(loadEntry("good", pack), "good");
    char buf[8];
    for (const char* name : {"one.past", "wraps", "huge"}) {
        EXPECT_EQ(pff_Exists(name, pack), 0) << name;
        EXPECT_EQ(loadEntry(name, pack), "<none>") << name;
        EXPECT_EQ(pff_RawLoad(name, nullptr, pack), -1) << name;
        EXPECT_EQ(pff_RawLoadBlock(name, buf, 0, 8, pack), -1) << name;
        EXPECT_EQ(pff_FileSize(name, pack), -1) << name;
    }
    // All four were written with present 1, so the open itself clears it for entries that do not
    // fit. They stay in the table and keep their names.
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(pack->entries[i].present, std::strcmp(pack->entries[i].name, "GOOD") == 0 ? 1u : 0u);
}

// What a case leaves in the game folder under the name the pack is opened by.
enum class Leaves { Bytes, PlainPack, Folder, LockedPack, Nothing };

// One open and what it must report. The rows name their fields, which C++ accepts only in the
// order declared here, so a new field has to be placed with the rows in mind. Fields with a
// default may be left out of a row.
struct OpenCase {
    const char* name;
    Leaves leaves;
    RawPack bytes = {};                // of Bytes
    size_t cut = 0;                    // of PlainPack: plain.pff cut to this size, 0 for the whole
    const char* disk = "demores.pff";  // the name on disk
    PffOpenStatus status;
    // The errno value when the system refused the file; 0 for a pack that opened or whose contents
    // are at fault.
    int error = 0;
    uint32_t lost = 0;
    const char* text;  // the report of "demores.pff"
};

// GoogleTest finds this by the argument's type and prints the case's name; otherwise it would dump
// the struct's bytes.
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

// Takes only the parameter interface, since GameFolderTest already brings the test base class that
// TestWithParam would add a second time.
class PackOpen : public GameFolderTest, public ::testing::WithParamInterface<OpenCase> {};

// plain.pff: its table ends at 164, its entries at 191, 210, 245 and 281.
TEST_P(PackOpen, SaysWhyItGaveNoneOrWhatItLost) {
    const OpenCase& c = GetParam();
    const std::filesystem::path plain = std::filesystem::path(KESTREL_TEST_PACKS) / "plain.pff";
    switch (c.leaves) {
        case Leaves::Bytes:
            write(c.disk, c.bytes.bytes);
            break;
        case Leaves::PlainPack:
        case Leaves::LockedPack:
            std::filesystem::copy_file(plain, c.disk);
            if (c.cut) std::filesystem::resize_file(c.disk, c.cut);
            if (c.leaves == Leaves::LockedPack) {
                ASSERT_EQ(chmod(c.disk, 0), 0);
            }
            break;
        case Leaves::Folder:
            std::filesystem::create_directory(c.disk);
            break;
        case Leaves::Nothing:
            break;
    }
    // Taken after the file is in place and before the open, so a difference can come only from the
    // open.
    const std::string fresh = walkText(&mem_TempHeap);
    PffOpenReport report;
    std::memset(&report, 0xA5, sizeof report);  // every field is set by the open
    PffArchive* pack = nullptr;
    {
        const ModesBindRoot modes;  // root, too, cannot read a locked pack
        ASSERT_TRUE(modes.ok());
        pack = pff_Open("demores.pff", &report);
    }
    // The pack came straight from pff_Open, so it is put on the fixture's list by hand.
    if (pack) opened.push_back(pack);
    EXPECT_EQ(pack != nullptr, c.status == PffOpenStatus::Opened);
    EXPECT_EQ(report.status, c.status);
    EXPECT_EQ(report.error, c.error);
    EXPECT_EQ(report.lostEntries, c.lost);
    char text[kPffReportTextSize];
    // The text uses the name passed here, not the one on disk: a locked DemoRes.PFF is still
    // reported as demores.pff.
    pff_DescribeReport(&report, "demores.pff", text, sizeof text);
    EXPECT_STREQ(text, c.text);
    if (pack == nullptr) {
        EXPECT_EQ(walkText(&mem_TempHeap), fresh);
        return;
    }
    // The lost entries are exactly those never found.
    uint32_t missing = 0;
    // Counts through the lookup rather than the present words, so the report is held against what
    // a caller can really find.
    for (uint32_t i = 0; i < pack->header.entryCount; ++i)
        missing += pff_Exists(pack->entries[i].name, pack) == 0;
    EXPECT_EQ(missing, c.lost);
    EXPECT_EQ(report.entryCount, pack->header.entryCount);
    EXPECT_EQ(report.fileSize, pack->fileSize);
}

// A cut inside the table fails the open, while a cut after it only loses entries. At 164 bytes the
// table is whole and all 4 are lost; at 230 the entries ending at 191 and 210 survive; at 280 the
// last one, ending at 281, is short by one byte.
const OpenCase kOpenCases[] = {
    {.name = "EmptyFile",
     .leaves = Leaves::Bytes,
     .status = PffOpenStatus::ShortHeader,
     .text = "demores.pff is damaged: it is shorter than its header (0 bytes)"},
    {.name = "ShorterThanItsHeader",
     .leaves = Leaves::PlainPack,
     .cut = 12,
     .status = PffOpenStatus::ShortHeader,
     .text = "demores.pff is damaged: it is shorter than its header (12 bytes)"},
    {.name = "HeaderOnly",
     .leaves = Leaves::PlainPack,
     .cut = 20,
     .status = PffOpenStatus::TablePastEnd,
     .text = "demores.pff is damaged: its table of 4 entries lies past its end (20 bytes)"},
    {.name = "HundredBytes",
     .leaves = Leaves::PlainPack,
     .cut = 100,
     .status = PffOpenStatus::TablePastEnd,
     .text = "demores.pff is damaged: its table of 4 entries lies past its end (100 bytes)"},
    {.name = "TablePastTheEnd",
     .leaves = Leaves::Bytes,
     .bytes = RawPack().header(1, 36).record(0, 0, 0, 1, "A").cut(55),
     .status = PffOpenStatus::TablePastEnd,
     .text = "demores.pff is damaged: its table of 1 entry lies past its end (55 bytes)"},
    {.name = "EntriesOfNoSize",
     .leaves = Leaves::Bytes,
     .bytes = RawPack().header(5, 0),
     .status = PffOpenStatus::NoEntrySize,
     .text = "demores.pff is damaged: its table gives 5 entries of 0 bytes"},
    {.name = "EveryEntryPastTheEnd",
     .leaves = Leaves::PlainPack,
     .cut = 164,
     .status = PffOpenStatus::Opened,
     .lost = 4,
     .text = "demores.pff is damaged: 4 of 4 entries lie past its end (164 bytes)"},
    {.name = "SomeEntriesPastTheEnd",
     .leaves = Leaves::PlainPack,
     .cut = 230,
     .status = PffOpenStatus::Opened,
     .lost = 2,
     .text = "demores.pff is damaged: 2 of 4 entries lie past its end (230 bytes)"},
    {.name = "OneEntryPastTheEnd",
     .leaves = Leaves::PlainPack,
     .cut = 280,
     .status = PffOpenStatus::Opened,
     .lost = 1,
     .text = "demores.pff is damaged: 1 of 4 entries lies past its end (280 bytes)"},
    {.name = "EveryEntryFine", .leaves = Leaves::PlainPack, .status = PffOpenStatus::Opened, .text = ""},
    {.name = "Unreadable",
     .leaves = Leaves::LockedPack,
     .status = PffOpenStatus::Unreadable,
     .error = EACCES,
     .text = "demores.pff cannot be read: Permission denied"},
    {.name = "UnreadableUnderAnotherCase",
     .leaves = Leaves::LockedPack,
     .disk = "DemoRes.PFF",
     .status = PffOpenStatus::Unreadable,
     .error = EACCES,
     .text = "demores.pff cannot be read: Permission denied"},
    {.name = "AFolder",
     .leaves = Leaves::Folder,
     .status = PffOpenStatus::Unreadable,
     .error = EISDIR,
     .text = "demores.pff cannot be read: Is a directory"},
    {.name = "AFolderUnderAnotherCase",
     .leaves = Leaves::Folder,
     .disk = "DEMORES.PFF",
     .status = PffOpenStatus::Unreadable,
     .error = EISDIR,
     .text = "demores.pff cannot be read: Is a directory"},
    {.name = "Missing",
     .leaves = Leaves::Nothing,
     .status = PffOpenStatus::Missing,
     .error = ENOENT,
     .text = "demores.pff is missing"},
};

// The case's name becomes the end of the test's name, as in
// Packs/PackOpen.SaysWhyItGaveNoneOrWhatItLost/EmptyFile. GoogleTest wants these names unique and
// without blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(Packs, PackOpen, ::testing::ValuesIn(kOpenCases),
                         [](const ::testing::TestParamInfo<OpenCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(PackFile, TheMainHeapHoldsLoadedEntries) {
    copyPack("plain.pff");
    PffArchive* pack = open("plain.pff");
    void* block = pff_LoadFile("weapon.def", pack);
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(blockName(block), "PFF LOADED FILE");
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 4, 0u);
    // Freeing through mem_MainHeap gives 0 only if the block belongs there; the pack's own struct
    // and table are looked for in TEMPMEM instead.
    EXPECT_EQ(mem_FreeMemHeap(&mem_MainHeap, block), 0);
    EXPECT_NE(walkText(&mem_TempHeap).find("\"PFF ENTRIES\""), std::string::npos);
    EXPECT_NE(walkText(&mem_TempHeap).find("\"PFF STRUCT\""), std::string::npos);
}

}  // namespace
