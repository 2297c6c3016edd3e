/*
 * Tests the reader of label configurations, on text files that the tests write and on compiled
 * ones. Loading splits a file into labels, their keys and the items of each key;
 * config_SelectLabel then picks a label and sets a position at its start. config_GetValue and
 * config_GetLine search forward from that position and move it, so tests select the label again to
 * look from the top, while config_GetValueAt finds a key wherever the position stands. The
 * compiled files are built from text in memory, changed one word at a time, and must then be
 * refused without leaving heap blocks behind.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "game_folder.h"
#include "mkcbin/cbin_write.h"
#include "runtime/labelcfg.h"
#include "runtime/le32.h"
#include "runtime/mem.h"
#include "runtime/pff.h"

namespace {

class LabelFile : public GameFolderTest {
protected:
    // Runs after tests that loaded nothing or have already freed their configuration, so it relies
    // on config_Free accepting an empty one.
    void TearDown() override {
        config_Free(&config);
        config_FreeGlobal();
        GameFolderTest::TearDown();
    }
    bool loadText(const std::string& text) {
        write("labels.def", text);
        return config_Load("labels.def", &config) == 1;
    }
    // The item as text and as integer and real results; "<fail>" when it
    // cannot be read.
    std::string item(const char* key, int32_t n) {
        // The starting values differ from anything a lookup should leave. A failure reads "<fail
        // 0>" only because the lookup itself sets the number to 0; otherwise it would read "<fail
        // -1>".
        char buffer[64] = "untouched";
        int32_t number = -1;
        if (!config_GetValue(key, buffer, sizeof buffer, &number, 1, n, &config))
            return "<fail " + std::to_string(number) + ">";
        return std::string(buffer) + "|" + std::to_string(number);
    }
    std::string line(const char* key) {
        char buffer[300] = "";
        int32_t first = -1;
        if (!config_GetLine(key, buffer, sizeof buffer, &first, &config)) return "<fail>";
        return std::string(buffer) + "|" + std::to_string(first);
    }
    LabelConfig config{};
};

TEST_F(LabelFile, LabelsAreSelectedIgnoringCase) {
    ASSERT_TRUE(loadText("[CHARACTER1]\r\nname = Rook\r\n"));
    for (const char* name : {"character1", "CHARACTER1", "Character1"})
        EXPECT_EQ(config_SelectLabel(name, &config), 1);
    // The label is kept in lower case although the file has it in capitals.
    EXPECT_STREQ(config.currentLabel->name, "character1");
    // A failed selection also drops the label chosen before, so the lookup after it fails instead
    // of reading from CHARACTER1.
    EXPECT_EQ(config_SelectLabel("character2", &config), 0);
    EXPECT_EQ(config.currentLabel, nullptr);
    EXPECT_EQ(item("name", 1), "<fail 0>");
}

// A label line may carry a name of up to 254 characters; a name is never cut
// for the lookup, so a long one does not find the label of its first part.
TEST_F(LabelFile, LongLabelNamesAreSelectedWhole) {
    // The names are 131, 127 and 254 characters long, and the first two share their first 127. A
    // lookup that cut names there would confuse them; the different values of k show which label
    // was really found.
    const std::string twin(127, 'X'), longer = twin + "LONG", longest(254, 'Y');
    ASSERT_TRUE(
        loadText("[" + longer + "]\r\nk = 1\r\n[" + twin + "]\r\nk = 2\r\n[" + longest + "]\r\nk = 3\r\n"));
    ASSERT_EQ(config.labelCount, 3);
    const std::pair<std::string, const char*> cases[] = {{longer, "1|1"}, {twin, "2|2"}, {longest, "3|3"}};
    for (const auto& [name, value] : cases) {
        ASSERT_EQ(config_SelectLabel(name.c_str(), &config), 1) << name.size();
        EXPECT_EQ(item("k", 1), value) << name.size();
    }
    EXPECT_EQ(config_SelectLabel((twin + "LONGER").c_str(), &config), 0);
}

TEST_F(LabelFile, ABracketLineWithoutANameEndsTheLabelBeforeIt) {
    ASSERT_TRUE(loadText("[FIRST]\r\na = 1\r\n[lower case]\r\nb = 2\r\n"));
    // The second bracket line makes no label of its own, but it still closes FIRST: b belongs to
    // neither and can't be reached.
    EXPECT_EQ(config.labelCount, 1);
    ASSERT_EQ(config_SelectLabel("first", &config), 1);
    EXPECT_EQ(item("a", 1), "1|1");
    ASSERT_EQ(config_SelectLabel("first", &config), 1);
    EXPECT_EQ(item("b", 1), "<fail 0>");
    EXPECT_EQ(config_SelectLabel("lower", &config), 0);
}

TEST_F(LabelFile, ValuesSplitIntoIntegerRealAndTextItems) {
    ASSERT_TRUE(loadText("[L]\r\nvalues = 10, 2.5 hello\r\n"));
    ASSERT_EQ(config_SelectLabel("L", &config), 1);
    EXPECT_EQ(item("values", 1), "10|10");
    ASSERT_EQ(config_SelectLabel("L", &config), 1);
    // A comma and a blank both separate items. The line is put together again from the items, so
    // it gets uniform ", " separators and a real with six decimals; the number returned is that of
    // the first item.
    EXPECT_EQ(line("values"), "10, 2.500000, hello|10");

    ASSERT_EQ(config_SelectLabel("L", &config), 1);
    EXPECT_EQ(item("values", 0), "<fail 0>");  // fails at once: the position stays
    EXPECT_EQ(item("values", 4), "<fail 0>");  // no such item: the position moves on
    EXPECT_EQ(item("values", 1), "<fail 0>");
    ASSERT_EQ(config_SelectLabel("L", &config), 1);
    // A text item is found, but its number is 0.
    EXPECT_EQ(item("values", 3), "hello|0");

    char buffer[16];
    float real = -1.0f;
    int32_t integer = -1;
    // This works although the lookup above has already moved the position past the key. The
    // argument before the item number gives the type of the result: 1 writes an int32_t, 2 a
    // float. The pointer passed must match it.
    EXPECT_EQ(config_GetValueAt("VALUES", buffer, sizeof buffer, &real, 2, 2, &config), 1);
    EXPECT_STREQ(buffer, "2.500000");
    EXPECT_EQ(real, 2.5f);
    EXPECT_EQ(config_GetValueAt("values", buffer, sizeof buffer, &integer, 1, 2, &config), 1);
    EXPECT_EQ(integer, 2);  // truncated toward zero
    EXPECT_EQ(config_GetValueAt("values", buffer, sizeof buffer, &real, 2, 1, &config), 1);
    EXPECT_EQ(real, 10.0f);
    EXPECT_EQ(config_GetValueAt("other", buffer, sizeof buffer, &integer, 1, 1, &config), 0);
    // A key that does not exist also sets the result to 0 instead of leaving the 2 from before.
    EXPECT_EQ(integer, 0);
    EXPECT_EQ(config_GetValueAt("values", buffer, sizeof buffer, &integer, 1, 4, &config), 0);
}

TEST_F(LabelFile, TextsAreCutToTheBuffer) {
    ASSERT_TRUE(loadText("[L]\r\nv = 10, 2.5 hello\r\n"));
    char small[5];
    ASSERT_EQ(config_SelectLabel("L", &config), 1);
    // The size includes the closing zero, so 3 leaves room for two letters. The result pointer may
    // be null when only the text is wanted.
    ASSERT_EQ(config_GetValue("v", small, 3, nullptr, 1, 3, &config), 1);
    EXPECT_STREQ(small, "he");
    ASSERT_EQ(config_GetValueAt("v", small, sizeof small, nullptr, 1, 2, &config), 1);
    EXPECT_STREQ(small, "2.50");
    ASSERT_EQ(config_SelectLabel("L", &config), 1);
    ASSERT_EQ(config_GetLine("v", small, sizeof small, nullptr, &config), 1);
    EXPECT_STREQ(small, "10,");  // "10, " with its trailing blank removed
    // No buffer at all is fine too.
    ASSERT_EQ(config_GetValueAt("v", nullptr, 0, nullptr, 1, 1, &config), 1);
}

// The type is 0 for text, 1 for an integer and 2 for a real.
struct Classified {
    const char* text;
    int32_t type;
};

TEST(LabelValues, ItemsAreClassified) {
    // A number may have leading blanks, one sign and one dot, and needs at least one digit: "5."
    // and "-.5" are reals, "-" and "." are texts. A blank inside, a second sign or dot, a letter
    // or an exponent makes the whole item text. Null counts as text as well.
    const Classified cases[] = {
        {"-.5", 2}, {"5.", 2},    {"+3", 1},  {"1.2.3", 0}, {"--1", 0},  {"12a", 0}, {"1e5", 0},
        {"", 0},    {nullptr, 0}, {"abc", 0}, {"7", 1},     {" 7", 1},   {". 5", 0}, {"-", 0},
        {".", 0},   {"1-", 0},    {"+-1", 0}, {"..5", 0},   {"0.25", 2}, {"-12", 1}, {"5..", 0},
    };
    for (const Classified& c : cases)
        EXPECT_EQ(config_ClassifyValue(c.text), c.type) << (c.text ? c.text : "(none)");
}

TEST_F(LabelFile, LookupsOnlyGoForward) {
    ASSERT_TRUE(loadText("[L]\r\nA = 1\r\nB = 2\r\nA = 3\r\n"));
    ASSERT_EQ(config_SelectLabel("L", &config), 1);
    // Finding B moves the position past the first A, so the next lookup of A gives 3 and the one
    // after it finds nothing. Selecting the label again brings the first A back.
    EXPECT_EQ(item("B", 1), "2|2");
    EXPECT_EQ(item("A", 1), "3|3");  // the A after B
    EXPECT_EQ(item("A", 1), "<fail 0>");
    ASSERT_EQ(config_SelectLabel("L", &config), 1);
    EXPECT_EQ(item("A", 1), "1|1");
    EXPECT_EQ(item("a", 1), "3|3");  // two lines of one key: one after the other
}

TEST_F(LabelFile, TheWalkStopsAtAKeyWithoutItems) {
    ASSERT_TRUE(loadText("[L]\r\nempty = ;\r\nafter = 3\r\n"));
    ASSERT_EQ(config_SelectLabel("L", &config), 1);
    // The key "empty" has no items, and the search ends there instead of stepping over it, so
    // "after" is not found although the file has it.
    EXPECT_EQ(item("after", 1), "<fail 0>");
    EXPECT_EQ(item("empty", 1), "<fail 0>");
}

// Both line ends split lines; a last line without one keeps its last byte.
TEST_F(LabelFile, LineFeedsAloneEndLinesToo) {
    ASSERT_TRUE(loadText("[L]\na = 1\r\nb = 22\nc = 333"));
    // The label line and three key lines. The last one counts without a line end, and its value
    // must keep the final 3.
    EXPECT_EQ(config.lineCount, 4);
    ASSERT_EQ(config_SelectLabel("L", &config), 1);
    EXPECT_EQ(item("a", 1), "1|1");
    EXPECT_EQ(item("b", 1), "22|22");
    EXPECT_EQ(item("c", 1), "333|333");
}

TEST_F(LabelFile, OnlyTheFirst255CharactersOfALineCount) {
    // "k = " takes line characters 0 to 3, so value[246] is character 250. The line ends after
    // character 254, which leaves the second item four sevens.
    std::string value(260, '7');
    value[246] = ' ';  // line character 250
    ASSERT_TRUE(loadText("[L]\r\nk = " + value + "\r\n"));
    ASSERT_EQ(config_SelectLabel("L", &config), 1);
    char buffer[300];
    ASSERT_EQ(config_GetValue("k", buffer, sizeof buffer, nullptr, 1, 2, &config), 1);
    EXPECT_EQ(std::string(buffer), "7777");  // characters 251 to 254 of the line
}

TEST_F(LabelFile, LoadFailuresAndFreeing) {
    EXPECT_EQ(config_Load("missing.def", &config), 0);
    write("empty.def", "");
    EXPECT_EQ(config_Load("empty.def", &config), 0);
    // Without a configuration to fill, both loading and freeing report 0, while freeing one that
    // holds nothing succeeds with 1.
    EXPECT_EQ(config_Load("labels.def", nullptr), 0);
    EXPECT_EQ(config_Free(nullptr), 0);
    EXPECT_EQ(config_Free(&config), 1);  // nothing loaded

    // Block counts from before the first load; they must be the same again after the last free,
    // which covers both loads below.
    const HeapStats sys = statsOf(&mem_SysHeap), temp = statsOf(&mem_TempHeap);
    ASSERT_TRUE(loadText("[L]\r\nk = 1, two\r\n"));
    EXPECT_STREQ(blockName(config.text), "labels.def");
    // The parsed form takes six named blocks in the temporary heap, and the file's text is a block
    // named after the file.
    const std::string walk = walkText(&mem_TempHeap);
    for (const char* name : {"config labels", "label strings", "element structs", "element strings",
                             "data structs", "data strings"})
        EXPECT_NE(walk.find(name), std::string::npos) << name;
    // Loads into the same structure without freeing it first. L can't be found afterwards, so the
    // new labels replace the old ones and are not added to them.
    ASSERT_TRUE(loadText("[M]\r\nk = 2\r\n"));  // loading again frees the first load
    EXPECT_EQ(config_SelectLabel("L", &config), 0);
    EXPECT_EQ(config_Free(&config), 1);
    EXPECT_EQ(config.parsed, 0);
    EXPECT_EQ(statsOf(&mem_SysHeap).count, sys.count);
    EXPECT_EQ(statsOf(&mem_TempHeap).count, temp.count);
}

TEST_F(LabelFile, GlobalInstance) {
    write("credits.txt", "[CREDITS]\r\nline = Design, Kestrel team\r\nspeed = 1.5\r\n");
    ASSERT_EQ(config_LoadGlobal("credits.txt"), 1);
    char buffer[64];
    int32_t n = 0;
    float f = 0;
    // The calls with Label in their name select the label themselves, so none has to be selected
    // before this one. The blank in "Kestrel team" separates items, so the joined line has three.
    EXPECT_EQ(config_GetLabelLineGlobal("credits", "line", buffer, sizeof buffer, &n), 1);
    EXPECT_STREQ(buffer, "Design, Kestrel, team");
    // Selecting again puts the position back at the start for the forward lookup of speed.
    EXPECT_EQ(config_SelectLabelGlobal("CREDITS"), 1);
    EXPECT_EQ(config_GetValueGlobal("speed", buffer, sizeof buffer, &f, 2, 1), 1);
    EXPECT_EQ(f, 1.5f);
    // The same item read as an integer loses its fraction: 1.5 gives 1.
    EXPECT_EQ(config_GetValueAtGlobal("speed", buffer, sizeof buffer, &n, 1, 1), 1);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(config_GetLabelValueGlobal("credits", "line", buffer, sizeof buffer, &n, 1, 2), 1);
    EXPECT_STREQ(buffer, "Kestrel");
    EXPECT_EQ(config_GetLabelValueGlobal("missing", "line", buffer, sizeof buffer, &n, 1, 2), 0);
    EXPECT_EQ(config_FreeGlobal(), 1);
    EXPECT_EQ(config_SelectLabelGlobal("credits"), 0);
}

// Every lookup, as a transcript, of a configuration.
std::string transcript(LabelConfig* c) {
    // Names are asked for in mixed case and include some that do not exist, so failed lookups
    // become part of the compared text too.
    std::string out;
    const char* labels[] = {"character1", "CHARACTER2", "character3", "Character4", "notes", "missing"};
    const char* keys[] = {"name",  "values", "speed", "words", "hidden", "health", "empty",
                          "after", "armour", "big",   "long",  "last",   "orphan", "missing"};
    for (const char* label : labels) {
        out += std::string("[") + label + "] " + std::to_string(config_SelectLabel(label, c)) + "\n";
        for (const char* key : keys) {
            char buffer[300];
            int32_t n = 0;
            float f = 0;
            out += std::string(key) + ":";
            const int32_t found = config_GetValue(key, buffer, sizeof buffer, &n, 1, 1, c);
            out += " " + std::to_string(found) + (found ? std::string(" ") + buffer : "");
            // Starts at item 0, which is not a valid number, and goes on past the end of the
            // lists, so both limits are asked for. Items that neither call finds are left out.
            for (int32_t item = 0; item <= 82; ++item) {
                const int32_t i = config_GetValueAt(key, buffer, sizeof buffer, &n, 1, item, c);
                const int32_t r = config_GetValueAt(key, buffer, sizeof buffer, &f, 2, item, c);
                if (i || r)
                    out += " " + std::to_string(item) + "=" + buffer + "/" + std::to_string(n) + "/" +
                           std::to_string(f);
            }
            const int32_t l = config_GetLine(key, buffer, sizeof buffer, &n, c);
            out +=
                " line " + std::to_string(l) + (l ? std::string(" ") + buffer + "/" + std::to_string(n) : "");
            out += "\n";
            // Puts the position back so that the next key is searched from the start of the label.
            config_SelectLabel(label, c);
        }
    }
    return out;
}

TEST_F(LabelFile, CompiledFileAnswersAsItsText) {
    copyFixture("charattr.cbin");
    write("charattr.def", readWholeFile(std::string(KESTREL_TEST_READERDATA) + "/charattr.def"));
    // Not covered by the fixture's TearDown, so it is freed by hand below.
    LabelConfig compiled{};
    ASSERT_EQ(config_Load("charattr.def", &config), 1);
    ASSERT_EQ(config_Load("charattr.cbin", &compiled), 1);
    // Makes sure that the two files really took different paths; otherwise the transcripts would
    // agree without proving anything.
    EXPECT_EQ(config.isCompiled, 0);
    EXPECT_EQ(compiled.isCompiled, 1);
    const std::string text = transcript(&config);
    EXPECT_EQ(transcript(&compiled), text);
    config_Free(&compiled);

    // What the transcript holds, where the edge cases lie.
    for (const char* expected :
         {"values: 1 10 1=10/10/10.000000 2=2.500000/2/2.500000 3=hello/0/0.000000 line 0",
          "speed: 1 -0.500000", "2=5.000000/5/5.000000 3=3/3/3.000000", "words: 1 1.2.3", "4=1e5/0/0.000000",
          "name: 1 Rook 1=Rook/0/0.000000 line 1 Rook, the, second/0", "hidden: 0", "health: 1 100",
          "line 1 80/80", "after: 0", "armour: 1 12 1=12/12/12.000000 2=0.250000/0/0.250000 3=plate/0",
          "big: 1 2147483647", "2=-2147483648/-2147483648", "last: 1 123", "orphan: 0", "[notes] 0",
          "[character3] 1\nname: 0"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
}

// A compiled file built in code, unscrambled so a test can spoil it, and
// scrambled again.
class CompiledFile : public LabelFile {
protected:
    // cbin_Write returns bytes scrambled from offset 20 on. A second pff_Scramble with the same
    // key undoes this, so a test can change single words. The first 20 bytes stay readable as they
    // are.
    std::vector<uint8_t> plain() {
        LabelConfig source{};
        const std::string text = "[ONE]\r\nk = 1, 2.5, word\r\nj = x\r\n[EMPTY]\r\n[TWO]\r\nm = 3\r\n";
        EXPECT_EQ(config_LoadMemory(text.data(), static_cast<uint32_t>(text.size()), "source", &source), 1);
        std::vector<uint8_t> bytes = cbin_Write(source, 0x1234567);
        config_Free(&source);
        pff_Scramble(bytes.data() + 20, static_cast<uint32_t>(bytes.size() - 20), 0x1234567);
        return bytes;
    }
    // Takes a copy, so the caller's bytes stay unscrambled. The words at 4 and 8 are the start and
    // size of the strings, which end the file, and the word at 16 is the key.
    int32_t load(std::vector<uint8_t> bytes) {
        const uint32_t stringsEnd =
            bytes.size() >= 12 ? le32_Read(bytes.data() + 4) + le32_Read(bytes.data() + 8) : 0;
        // A spoiled header can place the end of the strings outside the buffer. Such bytes are
        // written without scrambling, since doing it would run past the vector.
        if (stringsEnd > 20 && stringsEnd <= bytes.size())
            pff_Scramble(bytes.data() + 20, stringsEnd - 20, le32_Read(bytes.data() + 16));
        write("compiled.cbin", bytes);
        return config_Load("compiled.cbin", &config);
    }
};

TEST_F(CompiledFile, ReadsWhatItWasBuiltFrom) {
    ASSERT_EQ(load(plain()), 1);
    ASSERT_EQ(config_SelectLabel("one", &config), 1);
    EXPECT_EQ(line("k"), "1, 2.500000, word|1");
    EXPECT_EQ(item("j", 1), "x|0");
    EXPECT_EQ(config_SelectLabel("EMPTY", &config), 1);
    // EMPTY can be selected although it has no keys, and the lookup must not run on into the
    // elements of TWO.
    EXPECT_EQ(item("k", 1), "<fail 0>");
    ASSERT_EQ(config_SelectLabel("two", &config), 1);
    EXPECT_EQ(item("m", 1), "3|3");
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
// The function changes the unscrambled bytes.
struct BadCompiled {
    const char* name;
    void (*spoil)(std::vector<uint8_t>* b);
};

void setWord(std::vector<uint8_t>* b, size_t at, uint32_t v) { le32_Write(b->data() + at, v); }
uint32_t wordOf(const std::vector<uint8_t>& b, size_t at) { return le32_Read(b.data() + at); }
// The plain file: labels ONE (2 elements), EMPTY (0), TWO (1); element
// records at 48, data records after the 5 element records at 88.
constexpr size_t kElements = 24 + 3 * 8;
// ONE's two elements lie at 48 and 56 with a terminator record at 64. The third data record, at 88
// + 16 = 104, is the text "word", with its type in the second half at 108.
constexpr size_t kData = kElements + 5 * 8;

// Each entry breaks one rule of the layout, so a failing test names the missing check. Strings are
// numbered from 1: number 0 and the count plus 1 are both out of range. The element count
// 0xFFFFFFFF becomes 0 in 32 bits when one is added for the terminator, so a check that adds first
// would let it pass.
const BadCompiled kBadCompiled[] = {
    {"ShorterThanItsHeader", [](std::vector<uint8_t>* b) { b->resize(23); }},
    {"StringsPastTheEnd", [](std::vector<uint8_t>* b) { setWord(b, 8, wordOf(*b, 8) + 1); }},
    {"StringsInsideTheHeader", [](std::vector<uint8_t>* b) { setWord(b, 4, 20); }},
    {"MoreStringsThanBytes", [](std::vector<uint8_t>* b) { setWord(b, 12, wordOf(*b, 8) + 1); }},
    {"AStringWithoutItsZero", [](std::vector<uint8_t>* b) { setWord(b, 12, wordOf(*b, 12) + 1); }},
    {"LabelsPastTheRecords", [](std::vector<uint8_t>* b) { setWord(b, 20, 0x10000000); }},
    {"LabelNameNumberZero", [](std::vector<uint8_t>* b) { setWord(b, 24, 0); }},
    {"LabelNameNumberPastTheStrings", [](std::vector<uint8_t>* b) { setWord(b, 24, wordOf(*b, 12) + 1); }},
    {"ElementCountPastTheRecords", [](std::vector<uint8_t>* b) { setWord(b, 28, 0x0FFFFFFF); }},
    {"ElementCountWrapping", [](std::vector<uint8_t>* b) { setWord(b, 28, 0xFFFFFFFF); }},
    {"TerminatorNotZero", [](std::vector<uint8_t>* b) { setWord(b, kElements + 2 * 8, 1); }},
    {"ElementKeyNumberZero", [](std::vector<uint8_t>* b) { setWord(b, kElements, 0); }},
    {"DataCountPastTheRecords", [](std::vector<uint8_t>* b) { setWord(b, kElements + 4, 1000); }},
    {"TextItemNumberPastTheStrings", [](std::vector<uint8_t>* b) { setWord(b, kData + 2 * 8, 1000); }},
    {"UnknownItemType", [](std::vector<uint8_t>* b) { setWord(b, kData + 4, 3); }},
};

class BadCompiledFiles : public CompiledFile, public ::testing::WithParamInterface<BadCompiled> {};

TEST_P(BadCompiledFiles, AreRefusedAndLeaveNoBlocks) {
    std::vector<uint8_t> bytes = plain();
    // These asserts confirm that the words to be spoiled are where the offsets say. If the
    // writer's layout changes, the test stops here instead of spoiling some other word.
    ASSERT_EQ(wordOf(bytes, 20), 3u);
    ASSERT_EQ(wordOf(bytes, 28), 2u);
    ASSERT_EQ(wordOf(bytes, kData + 2 * 8 + 4), 4u);  // ONE's k: 1, 2.5, word
    GetParam().spoil(&bytes);
    // Taken after plain() has freed its own configuration, so a difference at the end can come
    // only from the refused load.
    const HeapStats sys = statsOf(&mem_SysHeap), temp = statsOf(&mem_TempHeap);
    EXPECT_EQ(load(bytes), 0);
    EXPECT_EQ(config.parsed, 0);
    EXPECT_EQ(statsOf(&mem_SysHeap).count, sys.count);
    EXPECT_EQ(statsOf(&mem_TempHeap).count, temp.count);
}

// Names each instance after its table entry instead of a running number.
INSTANTIATE_TEST_SUITE_P(Layout, BadCompiledFiles, ::testing::ValuesIn(kBadCompiled),
                         [](const ::testing::TestParamInfo<BadCompiled>& info) { return info.param.name; });

}  // namespace
