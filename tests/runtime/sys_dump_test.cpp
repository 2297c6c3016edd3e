// The crash dump: the symbol map's reader and lookup, the dump's text from
// a fault record made here, and real faults in a child program that leave
// their dump and end by the signal's default action.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/fault/plat_fault.h"
#include "runtime/sys.h"
#include "runtime/sys_dump.h"
#include "runtime_support.h"
#include "testkit/program.h"
#include "testkit/scratch.h"

namespace {

// Owns copies of a map symbol's strings, so a list of these outlives the table and compares by
// value through the defaulted operator.
struct ParsedSymbol {
    std::string name;
    uint64_t address;
    std::string object;
    bool operator==(const ParsedSymbol&) const = default;
};

// Follows the next links from the first symbol, so the result is in list order. The table's count
// is not used here, which is why the tests check it separately.
std::vector<ParsedSymbol> symbolsOf(const MapSymbolTable* t) {
    std::vector<ParsedSymbol> v;
    for (const MapSymbol* s = t->first; s != nullptr; s = s->next)
        v.push_back({s->name, s->address, s->objectFile});
    return v;
}

// Runs a writer against a stream in memory and returns what it wrote. The writer is a plain
// function pointer, so a test hands its data over through arg, not through a lambda's captures.
std::string captured(void (*write)(std::FILE*, void*), void* arg) {
    char* text = nullptr;
    size_t length = 0;
    std::FILE* f = open_memstream(&text, &length);
    write(f, arg);
    // open_memstream sets text and length only on a flush or close, so the close must come before
    // the string is built. The buffer is then the caller's to free.
    std::fclose(f);
    std::string s(text, length);
    std::free(text);
    return s;
}

// Gives the text after the first from, up to the next to. With no to it gives the rest of the
// text; with no from it gives a marker naming the missing piece, so a comparison fails with a
// readable message.
std::string between(const std::string& text, const std::string& from, const std::string& to) {
    const size_t a = text.find(from);
    if (a == std::string::npos) return "<no " + from + ">";
    const size_t b = text.find(to, a + from.size());
    return text.substr(a + from.size(), b == std::string::npos ? std::string::npos : b - a - from.size());
}

// Sixteen lower-case digits with leading zeros, as the dump prints an address: 0x1000 becomes
// 0000000000001000.
std::string hex16(uint64_t v) {
    char b[24];
    std::snprintf(b, sizeof b, "%016lx", static_cast<unsigned long>(v));
    return b;
}

}  // namespace

// One map text and what the parser must make of it. The name also becomes part of the test's name,
// so it must be unique and hold only letters, digits and underscores.
struct MapCase {
    const char* name;
    const char* text;
    std::vector<ParsedSymbol> symbols;
    const char* module;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of MapCase. Without
// it a parameter would be printed as raw bytes.
void PrintTo(const MapCase& c, std::ostream* os) { *os << c.name; }

// The instantiated suite is named Maps/MapParse, so the plain TEST(MapParse, ...) cases below form
// a suite of their own and do not clash with this fixture.
class MapParse : public ::testing::TestWithParam<MapCase> {};

// The list and the count are compared apart, so a symbol linked but not counted shows up. A module
// name that was never given must be an empty string, not null.
TEST_P(MapParse, ReadsTheSymbolsAfterTheHeader) {
    const MapCase& c = GetParam();
    MapSymbolTable* t = sys_ParseMapText("prog.map", c.text);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(symbolsOf(t), c.symbols);
    EXPECT_EQ(t->count, static_cast<int32_t>(c.symbols.size()));
    EXPECT_STREQ(t->moduleName, c.module);
    EXPECT_STREQ(t->name, "prog.map");
    sys_FreeMapTable(t);
}

// A symbol line holds a section:offset word, the name, the address in hexadecimal, an optional f
// and the object file. So "0001:0 four 10 four.o" gives four at 0x10. Lines count only after one
// that starts with Address in either case; lines of three or seven words, or without the colon,
// are passed over. A line of a single word before the header names the module.
INSTANTIATE_TEST_SUITE_P(
    Maps, MapParse,
    ::testing::Values(
        MapCase{"HeaderInUpperCase",
                " prog\n\n ADDRESS  Publics by Value\n 0001:0010 main 0000000000401010 f prog.o\n",
                {{"main", 0x401010, "prog.o"}},
                "prog"},
        MapCase{"HeaderInLowerCase", "address publics\n0001:0 f 1000 a.o\n", {{"f", 0x1000, "a.o"}}, ""},
        MapCase{"NoHeaderNoSymbols", " prog\n 0001:0010 main 0000000000401010 f prog.o\n", {}, "prog"},
        MapCase{"FourAndFiveWords",
                "Address x\n0001:0 four 10 four.o\n0001:4 five 20 f five.o\n",
                {{"four", 0x10, "four.o"}, {"five", 0x20, "five.o"}},
                ""},
        MapCase{"QuotedWordsKeepTheirBlanks",
                "Address x\n 0001:0   \"ns::f(int, char)\"   00000000004010a0 f   \"my prog\"\n",
                {{"ns::f(int, char)", 0x4010a0, "my prog"}},
                ""},
        MapCase{"LineEndsCrLfAndCr",
                "mod\r\nAddress x\r\n0001:0 a 10 o\r0001:1 b 20 o\n0001:2 c 30 o",
                {{"a", 0x10, "o"}, {"b", 0x20, "o"}, {"c", 0x30, "o"}},
                "mod"},
        MapCase{"OtherLinesIgnored",
                "Address x\nno_colon a 10 o\n0001:0 three 10\n0001:0 a b c d e f\n0001:0 ok 40 o\n",
                {{"ok", 0x40, "o"}},
                ""},
        MapCase{"TheLastOneWordLineNamesTheModule",
                "first\nsecond\nAddress x\n0001:0 a 1 o\n",
                {{"a", 1, "o"}},
                "second"}),
    [](const ::testing::TestParamInfo<MapCase>& info) { return std::string(info.param.name); });

// Only the path is required. A null text still gives a table, with count 0 and no first symbol,
// and that table has to be freed like a full one.
TEST(MapParse, NoPathGivesNoTableAndNoTextAnEmptyOne) {
    EXPECT_EQ(sys_ParseMapText(nullptr, "Address x\n"), nullptr);
    MapSymbolTable* t = sys_ParseMapText("p", nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->count, 0);
    EXPECT_EQ(t->first, nullptr);
    sys_FreeMapTable(t);
}

TEST(MapParse, ReadTextLineEndsAtLfCrAndCrLfAndCutsLongLines) {
    const char* text = "ab\r\ncd\ref\ngh";
    std::vector<std::string> lines;
    char buf[8];
    // p is both the place to read from and the place that receives the start of the next line. The
    // loop tests for >= 0 because a blank line returns 0 and only the end of the text returns -1.
    // The last line, gh, has no line end and is still read.
    for (const char* p = text; sys_ReadTextLine(p, &p, buf, sizeof buf) >= 0;) lines.push_back(buf);
    EXPECT_EQ(lines, (std::vector<std::string>{"ab", "cd", "ef", "gh"}));
    const char* next = nullptr;
    // A buffer of 4 holds three characters and the terminator. The rest of the long line is
    // skipped, so next points at X and not at 3456789.
    EXPECT_EQ(sys_ReadTextLine("0123456789\nX", &next, buf, 4), 3);
    EXPECT_STREQ(buf, "012");
    EXPECT_STREQ(next, "X");
    EXPECT_EQ(sys_ReadTextLine("", &next, buf, 4), -1);
    EXPECT_EQ(sys_ReadTextLine("\n", &next, buf, 4), 0);
}

// A quote switches quoting on or off without ending the word, so d"e f"g is one word, de fg. An
// empty pair of quotes is a word too, which makes the count 4.
TEST(MapParse, SplitLineDropsQuotesAndKeepsQuotedBlanks) {
    const char* line = "  a \"b c\"  d\"e f\"g \"\"";
    char words[64];
    char* w[8];
    ASSERT_EQ(sys_SplitLine(line, words, w, 8), 4);
    EXPECT_STREQ(w[0], "a");
    EXPECT_STREQ(w[1], "b c");
    EXPECT_STREQ(w[2], "de fg");
    EXPECT_STREQ(w[3], "");
    // Only as many pointers as there is room for; the count is all of them.
    EXPECT_EQ(sys_SplitLine(line, words, w, 2), 4);
}

// There is no prefix handling: 0x10 stops at the x and gives 0. With seventeen digits the value
// shifts left past 64 bits, so the first f drops out and the final 1 stays.
TEST(MapParse, ParseHexStopsAtTheFirstOtherCharacterAndWraps) {
    EXPECT_EQ(sys_ParseHex("1A2b"), 0x1A2Bu);
    EXPECT_EQ(sys_ParseHex("0x10"), 0u);
    EXPECT_EQ(sys_ParseHex("12g3"), 0x12u);
    EXPECT_EQ(sys_ParseHex(""), 0u);
    EXPECT_EQ(sys_ParseHex("00007fffffffe000"), 0x7fffffffe000u);
    EXPECT_EQ(sys_ParseHex("ffffffffffffffff1"), 0xfffffffffffffff1u);
}

// The address is compared only after abc is replaced by xyz, which has the same length. For the
// longer string the block may or may not move, so only its text is checked. Setting null leaves
// the field null.
TEST(MapParse, SetStringReusesABlockOfTheSameLength) {
    char* field = nullptr;
    ASSERT_EQ(sys_SetString(&field, "abc"), 0);
    char* const first = field;
    ASSERT_EQ(sys_SetString(&field, "xyz"), 0);
    EXPECT_EQ(field, first);
    EXPECT_STREQ(field, "xyz");
    ASSERT_EQ(sys_SetString(&field, "longer"), 0);
    EXPECT_STREQ(field, "longer");
    ASSERT_EQ(sys_SetString(&field, nullptr), 0);
    EXPECT_EQ(field, nullptr);
}

// symbolsOf follows only the next links, so the way back is checked on its own: after b is
// removed, the prev of c must be a.
TEST(MapParse, RemovingASymbolUnlinksIt) {
    MapSymbolTable* t = sys_ParseMapText("p", "Address x\n0001:0 a 1 o\n0001:0 b 2 o\n0001:0 c 3 o\n");
    ASSERT_EQ(t->count, 3);
    sys_RemoveMapSymbol(t->first->next);
    EXPECT_EQ(symbolsOf(t), (std::vector<ParsedSymbol>{{"a", 1, "o"}, {"c", 3, "o"}}));
    EXPECT_EQ(t->last->prev, t->first);
    sys_FreeMapTable(t);
}

// The map lists high before low, so the lookup cannot rely on the file being sorted by address.
// low and twin share 0x1000, and the one listed first is the answer.
TEST(MapLookup, TheNearestSymbolBelowWithinTheReach) {
    MapSymbolTable* t = sys_ParseMapText(
        "p", "Address x\n0001:0 high 2000 o\n0001:0 low 1000 o\n0001:0 twin 1000 o\n0001:0 top ffff0000 o\n");
    struct Case {
        uint64_t address;
        const char* symbol;
    };
    // A symbol reaches 0x3fff bytes past its start: high at 0x2000 still answers for 0x5fff, but
    // 0x6000 has no symbol. 0x0fff lies below every symbol and finds none either.
    const Case cases[] = {
        {0x0fff, nullptr},
        {0x1000, "low"},
        {0x1234, "low"},
        {0x1fff, "low"},
        {0x2000, "high"},
        {0x2000 + 0x3fff, "high"},
        {0x2000 + 0x4000, nullptr},
        {0xffff3fff, "top"},
    };
    for (const Case& c : cases) {
        const MapSymbol* s = sys_FindMapSymbol(t, c.address);
        EXPECT_STREQ(s != nullptr ? s->name : nullptr, c.symbol) << std::hex << c.address;
    }
    sys_FreeMapTable(t);
}

// The distance is value - bias - symbol address. For 0x555500001234 with bias 0x555500000000 that
// is 0x1234 - 0x1000 = 0x234, or 564. The symbol's address is printed with the bias added back, so
// both columns are addresses of the running program.
TEST(MapLookup, ALineGivesTheDistanceInDecimalAndHexadecimal) {
    MapSymbolTable* t = sys_ParseMapText("p", "Address x\n0001:0 \"ns::fn(int)\" 1000 f prog\n");
    struct Case {
        uintptr_t value, bias;
        const char* lead;
        std::string line;
    };
    const Case cases[] = {
        {0x1234, 0,
         "EIP = ", "EIP = $0000000000001234 : $0000000000001000 ns::fn(int) (prog) (564 bytes [$234])\n"},
        {0x555500001234, 0x555500000000, "",
         "$0000555500001234 : $0000555500001000 ns::fn(int) (prog) (564 bytes [$234])\n"},
    };
    for (const Case& c : cases) {
        // Packs the case and the symbol behind one pointer, because captured takes a function
        // without captures.
        struct Job {
            const Case* c;
            const MapSymbol* s;
        } job{&c, t->first};
        EXPECT_EQ(captured(
                      [](std::FILE* f, void* a) {
                          const Job* j = static_cast<const Job*>(a);
                          sys_WriteSymbolLine(f, j->c->lead, j->c->value, j->s, j->c->bias);
                      },
                      &job),
                  c.line);
    }
    // Without a symbol the line stops after the colon, and the value is still printed.
    EXPECT_EQ(captured([](std::FILE* f, void*) { sys_WriteSymbolLine(f, "", 0x5000, nullptr, 0); }, nullptr),
              "$0000000000005000 :\n");
    sys_FreeMapTable(t);
}

TEST(MapLookup, TheMapPathIsTheProgramWithoutItsExtension) {
    // A dot counts as the start of an extension only inside the last path component and not as its
    // first character. So Game.d keeps its dot, .hidden gets .map added, and an empty path stays
    // empty.
    const char* cases[][2] = {
        {"/opt/game/kestrel", "/opt/game/kestrel.map"},
        {"/opt/Game.d/Kestrel", "/opt/Game.d/Kestrel.map"},
        {"/x/play.exe", "/x/play.map"},
        {"/x/.hidden", "/x/.hidden.map"},
        {"", ""},
    };
    for (const auto& c : cases) {
        char out[64];
        sys_MapFilePath(c[0], out, sizeof out);
        EXPECT_STREQ(out, c[1]) << c[0];
    }
}

// sys_SymbolizeStack is given no map path and finds the map itself, so this passes only when the
// map beside the test program was made from the same build.
TEST(MapLookup, TheSymbolSectionNamesThisProgramsOwnFunctionsFromItsMap) {
    const uintptr_t parse = reinterpret_cast<uintptr_t>(&sys_ParseMapText);
    const uintptr_t hex = reinterpret_cast<uintptr_t>(&sys_ParseHex);
    // One word a byte into a function, one that matches no symbol and one exactly at a function's
    // start, for a distance of 1, a bare line and a distance of 0.
    const uintptr_t stack[3] = {hex + 1, 0x10, parse};
    struct Job {
        const uintptr_t* stack;
        uintptr_t eip;
    } job{stack, parse};
    const std::string text = captured(
        [](std::FILE* f, void* a) {
            const Job* j = static_cast<const Job*>(a);
            sys_SymbolizeStack(f, j->stack, 3, j->eip);
        },
        &job);
    // rfind with position 0 can match only at the start, so this checks that the section opens
    // with the EIP line.
    EXPECT_EQ(
        text.rfind(
            "EIP = $" + hex16(parse) + " : $" + hex16(parse) +
                " sys_ParseMapText(char const*, char const*) (tests_runtime) (0 bytes [$0])\n\nStack:\n",
            0),
        0u)
        << text;
    EXPECT_NE(text.find("$" + hex16(hex + 1) + " : $" + hex16(hex) +
                        " sys_ParseHex(char const*) (tests_runtime) (1 bytes [$1])\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\n$0000000000000010 :\n"), std::string::npos) << text;
}

// A code without a name is given as eight hexadecimal digits and an h. 0x40000015 is the code an
// abort gets, so the same words appear in the dump of the abort test below.
TEST(DumpNames, EveryCodeHasItsNameAndOthersTheirNumber) {
    char buf[48];
    EXPECT_STREQ(sys_ExceptionName(0xC0000005, buf, sizeof buf), "an access violation");
    EXPECT_STREQ(sys_ExceptionName(0xC00000FD, buf, sizeof buf), "a stack overflow");
    EXPECT_STREQ(sys_ExceptionName(0xC0000094, buf, sizeof buf), "an integer divide by zero");
    EXPECT_STREQ(sys_ExceptionName(0x80000002, buf, sizeof buf), "a datatype misalignment");
    EXPECT_STREQ(sys_ExceptionName(0x40000015, buf, sizeof buf), "an unknown exception: (40000015h)");
}

// A fault record made by hand over memory of this test, so the dump's text
// can be checked to the byte.
class DumpText : public ::testing::Test {
protected:
    // Each byte of code holds its own index modulo 256 and each stack word is 0x1000 plus its
    // index, so printed values show which memory was read. The stack words are also too small to
    // match a symbol.
    void SetUp() override {
        savedTrace = sys_StackTraceOn;
        for (int i = 0; i < 512; ++i) code[i] = static_cast<uint8_t>(i);
        for (int i = 0; i < 20; ++i) stack[i] = 0x1000 + static_cast<uintptr_t>(i);
        info = PlatFaultInfo{};
        info.code = kFaultAccessViolation;
        info.isWrite = 1;
        info.accessAddress = 0;
        // The fault sits in the middle of code, so the 128 bytes the dump shows on either side all
        // lie inside the array.
        info.address = reinterpret_cast<uintptr_t>(code + 256);
        // Each register has a value of its own, in the order ax, bx, cx, dx, si, di, bp, sp, ip,
        // flags, cs, ss, so two swapped registers would show in the text.
        info.regs = PlatFaultRegisters{
            1, 2, 3, 4, 5, 6, 7, reinterpret_cast<uintptr_t>(stack), info.address, 0x246, 0x33, 0x2b};
        // One past the last word: the dump stops before this address, which gives exactly twenty
        // words.
        info.stackTop = reinterpret_cast<uintptr_t>(stack + 20);
        // SysMgr belongs to the whole process. The copy lets TearDown take back the title and
        // version set below, so later tests do not see them.
        saved = SysMgr;
        // ctest runs the tests side by side in one folder.
        file = std::string("dump.") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "." +
               std::to_string(getpid()) + ".txt";
        SysMgr.titleText = "Kestrel Unit, Demo";
        SysMgr.versionText = "V0.0.4.203";
        std::remove(file.c_str());
    }
    void TearDown() override {
        sys_StackTraceOn = savedTrace;
        SysMgr = saved;
        std::remove(file.c_str());
    }
    // The record is read at the time of the call, so a test changes info first and then dumps.
    std::string dump() {
        sys_DumpException(&info, file.c_str());
        return readWholeFile(file);
    }
    std::string file;
    alignas(16) uint8_t code[512];
    uintptr_t stack[20];
    PlatFaultInfo info;
    SysMgrRecord saved;
    int32_t savedTrace = 1;
};

TEST_F(DumpText, TheHeadNamesTheFaultTheAccessAndTheRegisters) {
    const std::string text = dump();
    // The date after "on" changes with each run, so the head is checked in two parts, one before
    // it and one after it.
    EXPECT_EQ(text.rfind("Context dump of Kestrel Unit, Demo (V0.0.4.203) on ", 0), 0u) << text;
    EXPECT_NE(
        text.find(" \n\nThis program has caused an access violation exception at " + hex16(info.address) +
                  "h\nAttempting to write from 0000000000000000h\n\n"
                  "EAX: 0000000000000001h\tEBX:0000000000000002h\n"
                  "ECX: 0000000000000003h\tEDX:0000000000000004h\n"
                  "ESI: 0000000000000005h\tEDI:0000000000000006h\n\n"
                  "EBP: 0000000000000007h\tESP:" +
                  hex16(info.regs.sp) + "h\nEIP: " + hex16(info.address) +
                  "h\tEFlags:00000246h\nSegCS: 00000033h\nSegSs: 0000002bh\n\nMessage = \"---\"\n\n"
                  "Code bytes before EIP:\n"),
        std::string::npos)
        << text;
}

// The access line belongs to access violations only. isWrite and accessAddress are still set from
// SetUp, and the blank line followed by EAX shows they were not printed.
TEST_F(DumpText, OtherFaultsHaveNoAccessLine) {
    info.code = kFaultIntDivideByZero;
    const std::string text = dump();
    EXPECT_NE(
        text.find("caused an integer divide by zero exception at " + hex16(info.address) + "h\n\nEAX: "),
        std::string::npos)
        << text;
}

// The code is still that of an access violation and isWrite is still 1, so this shows that sent
// takes precedence over both.
TEST_F(DumpText, ASentSignalNamesItsSenderInPlaceOfTheFaultAndItsAccess) {
    info.sent = 1;
    info.senderPid = 4321;
    info.signal = 11;
    info.signalName = "SIGSEGV";
    const std::string text = dump();
    EXPECT_NE(text.find(" \n\nThis program was sent signal SIGSEGV by process 4321 at " +
                        hex16(info.address) + "h\n\nEAX: 0000000000000001h\t"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("Attempting to"), std::string::npos) << text;
}

TEST_F(DumpText, CodeBytesPrintAsEightLinesOfSixteen) {
    const std::string text = dump();
    std::string before, at;
    // Before EIP come the bytes 80 to ff, at EIP 00 to 7f, since code[256] starts again from 0. A
    // line ends after each sixteenth byte: i = 143 is the first, as 144 divides by 16.
    for (int i = 128; i < 256; ++i) {
        char b[4];
        std::snprintf(b, sizeof b, (i + 1) % 16 == 0 ? "%02x\n" : "%02x ", i);
        before += b;
        std::snprintf(b, sizeof b, (i + 1) % 16 == 0 ? "%02x\n" : "%02x ", (i + 128) & 0xFF);
        at += b;
    }
    EXPECT_EQ(between(text, "Code bytes before EIP:\n", "\nCode bytes at EIP:"), before);
    EXPECT_EQ(between(text, "Code bytes at EIP:\n", "\n\nStack:"), at);
}

TEST_F(DumpText, AStackOfTwentyWordsPrintsAsLinesOfEightEightAndFour) {
    sys_StackTraceOn = 0;
    const std::string text = dump();
    std::string expected = "Stack:";
    // The line break comes before words 0, 8 and 16 and a blank follows each word, so the last
    // line of four also ends in a blank.
    for (int i = 0; i < 20; ++i) expected += (i % 8 == 0 ? "\n" : "") + hex16(0x1000 + i) + " ";
    expected += "\n\n";
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    // Without the stack trace the file ends with the raw stack.
    EXPECT_EQ(text.substr(text.size() - expected.size()), expected);
}

TEST_F(DumpText, TheStackTraceAddsTheSymbolSectionFromTheMap) {
    // Points the fault at a real function so that the program's map has a symbol for it. The code
    // bytes in this dump are then those of sys_ParseHex, not of the array.
    info.address = info.regs.ip = reinterpret_cast<uintptr_t>(&sys_ParseHex);
    const std::string text = dump();
    EXPECT_NE(text.find("\n\nEIP = $" + hex16(info.address) + " : $" + hex16(info.address) +
                        " sys_ParseHex(char const*) (tests_runtime) (0 bytes [$0])\n\nStack:\n$" +
                        hex16(0x1000) + " :\n"),
              std::string::npos)
        << text;
    // 0x1013 is the last of the twenty words, 0x1000 + 19. It has no symbol, so its line ends at
    // the colon, and two blank lines close the file.
    std::string end = hex16(0x1013);
    end.insert(end.begin(), '$');
    end += " :\n\n\n";
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
}

TEST_F(DumpText, UnreadableMemoryEndsItsBlockWithTheMarker) {
    // Protection works on whole pages, so the edge between readable and locked memory has to fall
    // on a page boundary.
    const long page = sysconf(_SC_PAGESIZE);
    uint8_t* pages = static_cast<uint8_t*>(
        mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(pages, MAP_FAILED);
    ASSERT_EQ(mprotect(pages + page, page, PROT_NONE), 0);
    std::memset(pages, 0xAB, page);
    // 64 readable code bytes, then the locked page; the stack runs into it
    // after three words.
    info.address = info.regs.ip = reinterpret_cast<uintptr_t>(pages + page - 64);
    info.regs.sp = reinterpret_cast<uintptr_t>(pages + page - 3 * sizeof(uintptr_t));
    // Ten words are claimed but only three can be read, so the dump has to stop at the locked page
    // and not at stackTop.
    info.stackTop = info.regs.sp + 10 * sizeof(uintptr_t);
    sys_StackTraceOn = 1;
    const std::string text = dump();
    std::string at;
    for (int i = 0; i < 64; ++i) at += (i + 1) % 16 == 0 ? "ab\n" : "ab ";
    // The 64 readable bytes make four full lines, and the marker takes the place of the rest of
    // the block.
    EXPECT_EQ(between(text, "Code bytes at EIP:\n", "\n\nStack:"), at + "<IP ERROR>");
    EXPECT_NE(text.find("Stack:\nabababababababab abababababababab abababababababab \nSTACK ERROR\n\n\n"),
              std::string::npos)
        << text;
    // The symbol section reads the stack again by itself, so it must stop at the same word and
    // print its own marker.
    EXPECT_NE(text.find("$abababababababab :\n\nSTACK ERROR\n"), std::string::npos) << text;
    // Nothing is mapped at so low an address, so both code blocks consist of the marker alone.
    info.address = info.regs.ip = 0x10;
    const std::string none = dump();
    EXPECT_NE(none.find("Code bytes before EIP:\n<IP ERROR>\nCode bytes at EIP:\n<IP ERROR>\n\nStack:"),
              std::string::npos)
        << none;
    munmap(pages, 2 * page);
}

TEST_F(DumpText, TheFileIsForItsOwnerOnlyEvenWhenItWasThereBefore) {
    std::FILE* f = std::fopen(file.c_str(), "w");
    std::fputs("old", f);
    std::fclose(f);
    // The mode given when a file is opened applies only to a file created by that call. Starting
    // from an existing file at 0644 shows that the dump sets the mode itself.
    chmod(file.c_str(), 0644);
    dump();
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(DumpText, AFileThatCannotBeMadeIsReportedInABox) {
    BoxRecorder boxes;
    const std::string folder = file + ".d";
    // A folder in the file's place makes the open fail for any user, while a file without write
    // permission would still open for root.
    std::filesystem::create_directory(folder);
    sys_DumpException(&info, folder.c_str());
    std::filesystem::remove(folder);
    EXPECT_EQ(BoxRecorder::boxes(),
              (std::vector<std::string>{"SysMgr sys_DumpException|System Dump file could not be opened."}));
}

// Real faults in a child program, which writes its dump and ends by the
// signal's own default action.
class CrashChild : public ::testing::Test {
protected:
    // The process id in the block's name keeps tests that run side by side from sharing one block,
    // as names of shared memory are seen by the whole system.
    void SetUp() override {
        folder = scratch_Folder("crash");
        block = "Kestrel crash test " + std::to_string(getpid());
    }
    void TearDown() override {
        // Shared memory outlives its process, so a block the child left behind is removed here.
        // The call simply fails when the child has already done it.
        shm_unlink(("/" + block).c_str());
        std::filesystem::remove_all(folder);
    }
    // Runs the child to its end. The mode picks what it does, and a second argument, the block's
    // name, is passed only when it is to publish. A stack limit of 0 leaves the limit alone.
    ProgramResult crash(const char* mode, rlim_t stackLimit = 0, bool publish = false) {
        ProgramOptions o;
        o.folder = folder.string();
        // Without these options a sanitizer build would handle the fault signals itself, and the
        // child's own handler would not write the dump.
        o.env = {kChildSanitizerOptions};
        o.stackLimit = stackLimit;
        std::vector<std::string> args{mode};
        if (publish) args.push_back(block);
        return program_Run(KESTREL_CRASH_CHILD, args, o);
    }
    // Runs the child waiting with its block published and sends it sig from
    // this process once it says it is ready, with its process id.
    ProgramResult sendTo(int sig) {
        // Not the line of the child before.
        const std::string out = (folder / "spawn.out").string();
        std::filesystem::remove(out);
        ProgramResult r;
        // crash returns only when the child has ended, so it runs on a thread of its own while
        // this one waits for the ready line and sends the signal.
        std::thread run([&] { r = crash("wait", 0, true); });
        long pid = 0;
        // Looks every 10 ms, up to 1000 times, so about ten seconds. pid stays 0 until the whole
        // pattern up to the number has been read.
        for (int i = 0; i < 1000 && pid == 0; ++i) {
            if (std::sscanf(readWholeFile(out).c_str(), "ready %ld\n", &pid) != 1) pid = 0;
            if (pid == 0) usleep(10000);
        }
        // The test for a positive pid matters: kill with 0 would signal the test's own process
        // group.
        if (pid > 0) kill(static_cast<pid_t>(pid), sig);
        run.join();
        // Drops the ready line so that the output compares like that of the other modes. Without a
        // line end, npos + 1 is 0 and the text stays whole.
        r.out = r.out.substr(r.out.find('\n') + 1);
        return r;
    }
    // Opens without O_CREAT, so asking does not make the block.
    bool published() const {
        const int fd = shm_open(("/" + block).c_str(), O_RDONLY, 0);
        if (fd >= 0) close(fd);
        return fd >= 0;
    }
    std::string file(const char* name) { return readWholeFile((folder / name).string()); }
    std::filesystem::path folder;
    std::string block;
};

TEST_F(CrashChild, AWriteThroughANullPointerLeavesADumpWithItsSymbol) {
    const ProgramResult r = crash("null");
    // Ending by SIGSEGV shows that the handler passed the signal on to its default action, and the
    // output shows that code after the dump ran first.
    EXPECT_EQ(r.signal, SIGSEGV) << r.err;
    EXPECT_EQ(r.out, "after dump\n");
    const std::string text = file("SYSDUMP.TXT");
    EXPECT_EQ(text.rfind("Context dump of Kestrel Unit, Demo (V0.0.4.203) on ", 0), 0u) << text;
    EXPECT_NE(text.find("This program has caused an access violation exception at "), std::string::npos);
    EXPECT_NE(text.find("Attempting to write from 0000000000000000h\n\n"), std::string::npos) << text;
    const std::string eip = between(text, "\n\nEIP = $", "\n");
    EXPECT_NE(eip.find("crash_WriteNull() (crash_child) ("), std::string::npos) << eip;
    // The main thread's stack holds the way back into main.
    EXPECT_NE(between(text, "\nStack:\n", "\n\n\n").find(" main (crash_child) ("), std::string::npos) << text;
    struct stat st {};
    ASSERT_EQ(stat((folder / "SYSDUMP.TXT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(CrashChild, ASecondFaultWritesNoSecondDump) {
    const ProgramResult r = crash("twice");
    EXPECT_EQ(r.signal, SIGSEGV) << r.err;
    EXPECT_EQ(r.out, "after dump\n");
    // The dump of this mode is in FIRST.TXT, so a file under the name the other modes use would be
    // a second dump.
    EXPECT_NE(file("FIRST.TXT").find("an access violation"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder / "SYSDUMP.TXT"));
}

TEST_F(CrashChild, AFaultOnAnotherThreadListsThatThreadsStack) {
    const ProgramResult r = crash("thread");
    EXPECT_EQ(r.signal, SIGSEGV) << r.err;
    const std::string text = file("SYSDUMP.TXT");
    EXPECT_NE(between(text, "\n\nEIP = $", "\n").find("crash_WriteNull()"), std::string::npos) << text;
    // thread_Fault is on the stack of the faulting thread only, so finding it shows that the dump
    // did not list the main thread's stack.
    EXPECT_NE(between(text, "\nStack:\n", "\n\n\n").find("thread_Fault() (crash_child)"), std::string::npos)
        << text;
}

TEST_F(CrashChild, AStackOverflowStillDumps) {
    // A stack of 512 KiB is soon used up by the recursion. The signal handler cannot run on the
    // full stack, so a dump at all means it had a separate one.
    const ProgramResult r = crash("overflow", 512 * 1024);
    EXPECT_EQ(r.signal, SIGSEGV) << r.err;
    const std::string text = file("SYSDUMP.TXT");
    // The signal is SIGSEGV here as for the null write, so the exception's name is what tells the
    // two apart. Only the start of the text is shown on failure, as the stack part can be very
    // long.
    EXPECT_NE(text.find("This program has caused a stack overflow exception at "), std::string::npos)
        << text.substr(0, 400);
    EXPECT_NE(text.find("crash_Recurse(int) (crash_child)"), std::string::npos);
}

TEST_F(CrashChild, AnAbortIsDumpedAsAnUnknownException) {
    const ProgramResult r = crash("abort");
    EXPECT_EQ(r.signal, SIGABRT) << r.err;
    EXPECT_NE(file("SYSDUMP.TXT").find("caused an unknown exception: (40000015h) exception at "),
              std::string::npos);
}

TEST_F(CrashChild, NoStackTraceLeavesTheSymbolSectionOut) {
    const ProgramResult r = crash("nostack");
    EXPECT_EQ(r.signal, SIGSEGV) << r.err;
    const std::string text = file("SYSDUMP.TXT");
    EXPECT_NE(text.find("\nStack:\n"), std::string::npos);
    EXPECT_EQ(text.find("EIP = $"), std::string::npos);
    // The file ends with the blank after the last stack word, its line end and an empty line, the
    // same ending the hand-made record gives with the trace off.
    EXPECT_EQ(text.substr(text.size() - 3), " \n\n");
}

TEST_F(CrashChild, AFaultRemovesTheForceFeedbackBlockItPublished) {
    const ProgramResult r = crash("null", 0, true);
    EXPECT_EQ(r.signal, SIGSEGV) << r.err;
    EXPECT_EQ(r.out, "after dump\n");
    EXPECT_NE(file("SYSDUMP.TXT").find("Attempting to write from 0000000000000000h\n\n"), std::string::npos);
    // The block would outlive the child, and TearDown has not yet run, so its absence means it was
    // unlinked while the child was ending.
    EXPECT_FALSE(published());
}

// kill from this test: the dump names the test's process, and no fault
// kind or access is made up from the signal; the block goes all the same.
TEST_F(CrashChild, ASignalSentByAnotherProcessIsDumpedWithItsSender) {
    const struct {
        int signal;
        const char* name;
    } cases[] = {{SIGSEGV, "SIGSEGV"}, {SIGABRT, "SIGABRT"}, {SIGFPE, "SIGFPE"}};
    // The three runs share one folder and one block name, so each must write its own dump for the
    // signal's name to match and must leave no block behind.
    for (const auto& c : cases) {
        const ProgramResult r = sendTo(c.signal);
        EXPECT_EQ(r.signal, c.signal) << c.name << r.err;
        EXPECT_EQ(r.out, "after dump\n") << c.name << r.err;
        const std::string text = file("SYSDUMP.TXT");
        EXPECT_NE(text.find(" \n\nThis program was sent signal " + std::string(c.name) + " by process " +
                            std::to_string(getpid()) + " at "),
                  std::string::npos)
            << text.substr(0, 300);
        // These signals could also come from real faults, so neither an exception name nor an
        // access line may appear when a process sent them.
        EXPECT_EQ(text.find("exception"), std::string::npos) << c.name;
        EXPECT_EQ(text.find("Attempting to"), std::string::npos) << c.name;
        EXPECT_NE(text.find("\n\nEAX: "), std::string::npos) << c.name;
        EXPECT_FALSE(published()) << c.name;
    }
}
