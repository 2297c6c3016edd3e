// mkmenu over menu sources: its exit status, what it prints and whether it
// wrote its output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/files.h"
#include "testkit/program.h"
#include "testkit/scratch.h"

namespace {

struct SourceCase {
    const char* what;
    std::string source;
    int exitCode;
    std::string printed;  // all of stderr
};

// Each source goes through the real program. Status 0 must leave an out.mnu equal to the source,
// and status 1 must leave none.
TEST(Mkmenu, EachSourceGivesItsStatusAndMessages) {
    // The two names stand on either side of the limit: 31 characters pass and 32 are refused.
    const std::string name32(32, 'n'), name31(31, 'n');
    const SourceCase cases[] = {
        {"a clean menu", "VERSION{VERSION=1;}\r\nWND w { X=1; }\r\nBUTTON b { WND=w; }\r\n", 0, ""},
        {"a parse error", "WND w {\nX = 1;\n}\n", 1, "in.mnu:2: Expected ';' got '='\n"},
        {"the end inside a block", "WND w {\nX=1;\n", 1, "in.mnu:3: Unexpected end of file\n"},
        {"a version above 1", "\nVERSION{VERSION=2;}\nWND w{}", 1,
         "in.mnu:2: a VERSION block holds one pair VERSION of at most 1\n"},
        {"a name of 31", "WND " + name31 + " { }", 0, ""},
        {"a name of 32", "WND " + name32 + " { }", 1,
         "in.mnu:1: WND " + name32 + ": the name is longer than 31 characters\n"},
        {"a string file of 15", "STRING_RESOURCE s { FILE=abcdefghijk.bin; }", 0, ""},
        {"a string file of 16", "STRING_RESOURCE s { FILE=abcdefghijkl.bin; }", 1,
         "in.mnu:1: STRING_RESOURCE s: FILE abcdefghijkl.bin is longer than 15 characters\n"},
        {"a string table without file", "STRING_RESOURCE s { }", 1,
         "in.mnu:1: STRING_RESOURCE s names no FILE\n"},
        {"a sound file of 63", "SOUND s { FILE=" + std::string(63, 'f') + "; }", 0, ""},
        {"a sound file of 64", "SOUND s { FILE=" + std::string(64, 'f') + "; }", 1,
         "in.mnu:1: SOUND s: FILE " + std::string(64, 'f') + " is longer than 63 characters\n"},
        {"an image file of 16", "IMAGE i { FILE=abcdefghijkl.tga; }", 1,
         "in.mnu:1: IMAGE i: FILE abcdefghijkl.tga is longer than 15 characters\n"},
        {"children of windows read before",
         "WND w {}\nBUTTON b { WND=W; }\nTEXT t { WND=w; }\nSPRITE s { WND=w; }", 0, ""},
        {"children of no window", "BUTTON b { WND=NULL; }\nTEXT t { }\nSPRITE s { WND=; }", 0, ""},
        {"children of windows read after",
         "BUTTON b { WND=w; }\nTEXT t {\nWND=w;\n}\nSPRITE s { WND=w; }\nESCAPECB e { WND=w; }\nWND w {}", 1,
         "in.mnu:1: BUTTON b names WND w, which is not read before it\n"
         "in.mnu:2: TEXT t names WND w, which is not read before it\n"
         "in.mnu:5: SPRITE s names WND w, which is not read before it\n"
         "in.mnu:6: ESCAPECB e names WND w, which is not read before it\n"},
        {"a scroll template read before", "SCROLL bar { ITEMS=5; }\nSCREEN s { SCROLL=BAR; }", 0, ""},
        {"a scroll template read after", "SCREEN s { WND=w; SCROLL=bar; }\nSCROLL bar { ITEMS=5; }", 1,
         "in.mnu:1: SCREEN s names SCROLL bar, which is not read before it\n"},
        {"unknown blocks", "WHATEVER " + name32 + " { FILE=" + std::string(80, 'x') + "; WND=nowhere; }", 0,
         ""},
    };
    const std::filesystem::path folder = scratch_Folder("mkmenu");
    for (const SourceCase& c : cases) {
        // Without this, a failing case that follows a passing one would find the earlier output
        // and break the check that nothing was written.
        std::filesystem::remove(folder / "out.mnu");
        {
            // Binary mode keeps CR LF and lone LF exactly as the case spells them, which the
            // comparison with the output depends on.
            std::FILE* f = std::fopen((folder / "in.mnu").c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fwrite(c.source.data(), 1, c.source.size(), f);
            // Closing flushes the text to disk before the program opens it.
            std::fclose(f);
        }
        ProgramOptions options;
        options.folder = folder.string();
        const ProgramResult r = program_Run(KESTREL_MKMENU, {"in.mnu", "out.mnu"}, options);
        EXPECT_TRUE(r.exited) << c.what;
        EXPECT_EQ(r.exitCode, c.exitCode) << c.what;
        EXPECT_EQ(r.err, c.printed) << c.what;
        if (c.exitCode == 0) {
            EXPECT_EQ(readWholeFile((folder / "out.mnu").string()), c.source) << c.what;
        } else {
            EXPECT_FALSE(std::filesystem::exists(folder / "out.mnu")) << c.what;
        }
    }
    // The rest checks the command line: a wrong number of arguments gives status 2 and the usage
    // text, while an input that cannot be read gives 1, as a faulty source does.
    ProgramOptions options;
    options.folder = folder.string();
    ProgramResult r = program_Run(KESTREL_MKMENU, {"in.mnu"}, options);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "usage: mkmenu IN OUT\n");
    r = program_Run(KESTREL_MKMENU, {"missing.mnu", "out.mnu"}, options);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "mkmenu: cannot read missing.mnu\n");
    std::filesystem::remove_all(folder);
}

}  // namespace
