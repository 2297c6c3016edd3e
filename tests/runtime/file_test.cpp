/*
 * Checks how a game file name is turned into bytes, either from a mounted pack or from a loose
 * file in the game folder. With a pack mounted, lookups go through the pack slots from the lowest
 * up and leave the disk out unless loose-first is on; with no pack they go to the disk. Opened
 * pack entries and loose files are both read through one current handle. The slots, the
 * loose-first flag, that handle, the load log and the remembered folder listings are shared state,
 * so the order of calls inside a test matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "game_folder.h"
#include "runtime/file.h"
#include "runtime/mem.h"
#include "runtime/pff.h"

namespace {

using FileManager = GameFolderTest;

TEST_F(FileManager, MountedPacksAreSearchedInsteadOfTheDisk) {
    copyPack("plain.pff");
    write("loose_only.txt", "on disk");
    PffArchive* pack = open("plain.pff");
    ASSERT_NE(pack, nullptr);
    file_SetPackSlot(0, pack);
    EXPECT_EQ(file_Exists("loose_only.txt"), 0);
    EXPECT_EQ(file_FileSizeEx("loose_only.txt"), -1);
    EXPECT_EQ(load("loose_only.txt"), "<none>");
    EXPECT_EQ(file_ExistsOnDisk("loose_only.txt"), 1);
    // The call hands back the previous setting, not the new one: 0 here, and 1 when the last line
    // of the test switches it off again.
    EXPECT_EQ(file_SetLooseFirst(1), 0);
    EXPECT_EQ(file_Exists("loose_only.txt"), 1);
    EXPECT_EQ(load("loose_only.txt"), "on disk");
    EXPECT_EQ(load("items.def"), source("plain/ITEMS.DEF"));  // not on disk: the pack still answers
    EXPECT_EQ(file_SetLooseFirst(0), 1);
}

TEST_F(FileManager, LooseFirstShadowsAPackEntry) {
    copyPack("plain.pff");
    write("items.def", "loose items");
    PffArchive* pack = open("plain.pff");
    file_SetPackSlot(3, pack);
    EXPECT_EQ(load("items.def"), source("plain/ITEMS.DEF"));
    file_SetLooseFirst(1);
    EXPECT_EQ(load("items.def"), "loose items");
    // The size must come from the same source as the bytes: 11 is the length of "loose items", not
    // of the pack entry it hides.
    EXPECT_EQ(file_FileSizeEx("items.def"), 11);
}

TEST_F(FileManager, TheFirstPackThatHoldsANameWins) {
    copyPack("plain.pff");
    copyPack("scrambled.pff");
    PffArchive* plain = open("plain.pff");
    PffArchive* other = open("scrambled.pff");
    file_SetPackSlot(1, plain);
    // Slot 0 is filled after slot 1 and still answers first, so the slot number decides and not
    // the order of mounting.
    file_SetPackSlot(0, other);
    EXPECT_EQ(file_PackCount, 2);
    uint8_t first[4] = {};
    EXPECT_EQ(file_RawLoadBlockEx("items.def", first, 0, 4), 4);
    EXPECT_NE(std::memcmp(first, "item", 4), 0);  // the raw, scrambled bytes of slot 0
    // Emptying slot 0 leaves a gap below slot 1. The search has to step over it, and the same name
    // then gives the plain bytes.
    file_SetPackSlot(0, nullptr);
    EXPECT_EQ(file_RawLoadBlockEx("items.def", first, 0, 4), 4);
    EXPECT_EQ(std::memcmp(first, "item", 4), 0);
}

// A null buffer asks for the size only. The later call passes that size as a limit, so 4 bytes are
// copied while the return value is the full 10; the '#' filler shows that bytes 4 to 7 were not
// touched.
TEST_F(FileManager, AFileThatGrewAfterItsSizeWasAskedNeverOverrunsTheBuffer) {
    write("grows.txt", "0123");
    const int32_t size = file_RawLoaderEx("grows.txt", nullptr);
    ASSERT_EQ(size, 4);
    write("grows.txt", "0123456789");
    char buf[8];
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(file_RawLoaderEx("grows.txt", buf, size), 10);  // the mismatch tells the caller
    EXPECT_EQ(std::memcmp(buf, "0123####", 8), 0);
}

TEST_F(FileManager, WithNoPackEverythingGoesToTheDisk) {
    write("data/loose.bin", "0123456789");
    EXPECT_EQ(file_Exists("data/loose.bin"), 1);
    EXPECT_EQ(file_FileSizeEx("data/loose.bin"), 10);
    char buf[16] = {};
    EXPECT_EQ(file_RawLoaderEx("data/loose.bin", nullptr), 10);
    EXPECT_EQ(file_RawLoaderEx("data/loose.bin", buf), 10);
    EXPECT_STREQ(buf, "0123456789");
    std::memset(buf, 0, sizeof buf);
    // Offset 7 in a 10-byte file leaves 3 bytes, so a request for 10 is cut to 3. The buffer was
    // zeroed first, which gives "789" its terminator.
    EXPECT_EQ(file_RawLoadBlockEx("data/loose.bin", buf, 7, 10), 3);
    EXPECT_STREQ(buf, "789");
    // The loaded block is the caller's to release with mem_FreeMem. Its heap label is the one the
    // load log also uses for loose files.
    void* block = file_LoadFileEx("data/loose.bin");
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(blockName(block), "LOADED FILE");
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 4, 0u);
    mem_FreeMem(block);

    ASSERT_NE(file_OpenEx("data/loose.bin"), -1);
    // Origin 0 counts from the start, 1 from the current position and 2 from the end. The rows
    // build on each other: 4, then 4+2=6, then 10-3=7, then the end at 10. Origin 3 does not exist
    // and gives -1.
    const struct {
        int32_t offset, origin, result;
    } seeks[] = {{4, 0, 4}, {2, 1, 6}, {-3, 2, 7}, {0, 2, 10}, {0, 3, -1}};
    for (const auto& s : seeks)
        EXPECT_EQ(file_Seek(s.offset, s.origin), s.result) << s.offset << " " << s.origin;
    EXPECT_EQ(file_Seek(7, 0), 7);
    // From position 7 only 3 of the 8 requested bytes are left; a short count is how the end of
    // the file shows.
    EXPECT_EQ(file_Read(buf, 8), 3u);
    EXPECT_EQ(file_Close(), 0);
    EXPECT_EQ(file_CurrentHandle, -1);
    // With no current handle a read yields 0 bytes, while seek and a second close report -1.
    // Callers have to tell these two styles of failure apart.
    EXPECT_EQ(file_Read(buf, 8), 0u);
    EXPECT_EQ(file_Seek(0, 0), -1);
    EXPECT_EQ(file_Close(), -1);
}

TEST_F(FileManager, PackSlotsOutsideTheRangeAreIgnored) {
    copyPack("plain.pff");
    PffArchive* pack = open("plain.pff");
    // Valid slots are 0 to 15. An index outside them must neither store the pack nor change the
    // count, and reading it back gives null.
    for (int32_t slot : {16, -1, 1000}) {
        file_SetPackSlot(slot, pack);
        EXPECT_EQ(file_PackCount, 0) << slot;
        EXPECT_EQ(file_GetPackSlot(slot), nullptr) << slot;
    }
    file_SetPackSlot(15, pack);
    // The count is of mounted packs, not of the highest slot in use: slot 15 alone makes it 1.
    EXPECT_EQ(file_PackCount, 1);
    EXPECT_EQ(file_GetPackSlot(15), pack);
    file_SetPackSlot(15, nullptr);
    EXPECT_EQ(file_PackCount, 0);
}

TEST_F(FileManager, StreamingAPackEntryAndClosingIt) {
    copyPack("plain.pff");
    PffArchive* pack = open("plain.pff");
    file_SetPackSlot(0, pack);
    // Opening a pack entry returns 1 instead of a handle, and the current handle becomes the
    // pack's own. Callers should compare the result with -1 only.
    EXPECT_EQ(file_OpenEx("weapon.def"), 1);
    EXPECT_EQ(file_CurrentHandle, pack->handle);
    char buf[64] = {};
    EXPECT_EQ(file_Read(buf, 8), 8u);
    EXPECT_STREQ(buf, "[weapon]");
    // Positions are relative to the entry, not to the pack around it. Two bytes before the end is
    // 34, so the entry has 36 bytes, and the read of 64 stops after the last 2 instead of running
    // on into the pack.
    EXPECT_EQ(file_Seek(-2, 2), 34);
    EXPECT_EQ(file_Read(buf, 64), 2u);
    // Since the entry borrows the pack's handle, this close must only end the stream. Closing the
    // handle itself would break the load that follows.
    EXPECT_EQ(file_Close(), 0);
    EXPECT_EQ(load("weapon.def"), source("plain/weapon.def"));  // the pack is still usable
    EXPECT_EQ(file_OpenEx("missing.def"), -1);
}

TEST_F(FileManager, ClosingAPackUnmountsIt) {
    copyPack("plain.pff");
    PffArchive* pack = open("plain.pff");
    file_SetPackSlot(0, pack);
    // The same pack sits in two slots and also has an entry open. Closing it has to clear both
    // slots and end the stream, or later lookups and reads would go through a pack that is gone.
    file_SetPackSlot(7, pack);
    ASSERT_EQ(file_OpenEx("items.def"), 1);
    close(pack);
    EXPECT_EQ(file_PackCount, 0);
    EXPECT_EQ(file_GetPackSlot(7), nullptr);
    char buf[4];
    EXPECT_EQ(file_Read(buf, 4), 0u);
    EXPECT_EQ(file_Exists("items.def"), 0);
    // No block labelled PFF may remain in the temp heap, which shows that the pack's memory was
    // given back.
    EXPECT_EQ(walkText(&mem_TempHeap).find("PFF"), std::string::npos);
}

TEST_F(FileManager, TheLoadLogStartsAfreshAndThenAppends) {
    copyPack("plain.pff");
    write("_filelog.txt", "LOADED FILE: last run\n");
    write("a.txt", "a");
    PffArchive* pack = open("plain.pff");  // before the log is on: not logged
    file_SetPackSlot(0, pack);
    load("items.def");
    EXPECT_EQ(readWholeFile("_filelog.txt"), "LOADED FILE: last run\n");
    file_EnableLoadLog(1);
    // Even a size query with a null buffer counts as a load and is logged. By now the text of the
    // last run is gone, and pack entries carry the "PFF " prefix.
    EXPECT_EQ(file_RawLoaderEx("items.def", nullptr), 27);
    EXPECT_EQ(readWholeFile("_filelog.txt"), "PFF LOADED FILE: items.def\n");
    file_SetLooseFirst(1);
    load("a.txt");
    // The log keeps the name as it was asked for, hence "A.TXT" for a file called a.txt. The
    // existence checks and the failed load below add no line.
    file_OpenEx("A.TXT");
    file_Close();
    file_Exists("a.txt");
    file_ExistsOnDisk("a.txt");
    pff_Exists("items.def", pack);
    load("missing.txt");
    EXPECT_EQ(readWholeFile("_filelog.txt"),
              "PFF LOADED FILE: items.def\nLOADED FILE: a.txt\nLOADED FILE: A.TXT\n");
    // The log holds 65 characters by now, so the bound of 700 leaves at most 634 for this line. An
    // overlong name must still end in a newline, or the next entry would run into it.
    const std::string longName(600, 'n');
    file_LogLoad(longName.c_str(), 0);
    const std::string log = readWholeFile("_filelog.txt");
    EXPECT_EQ(log.back(), '\n');
    EXPECT_LT(log.size(), 600u + 100u);
}

TEST_F(FileManager, PackFilesOpenedWithTheLogOnAreLogged) {
    copyPack("plain.pff");
    file_EnableLoadLog(1);
    open("plain.pff");
    EXPECT_EQ(readWholeFile("_filelog.txt"), "LOADED FILE: plain.pff\n");
}

TEST_F(FileManager, LooseNamesIgnoreCaseAndTakeBackslashes) {
    const struct {
        const char* onDisk;
        const char* asked;
    } cases[] = {
        {"data/items.def", "DATA\\Items.DEF"},
        {"Data/Sub/File.TXT", "data/sub/file.txt"},
        {"x.txt", ".\\X.TXT"},
        {"maps/a b.txt", "MAPS//A B.TXT"},
    };
    for (const auto& c : cases) {
        // Each file holds its own path as its text, so the load tells which file was really found.
        write(c.onDisk, c.onDisk);
        EXPECT_EQ(file_ExistsOnDisk(c.asked), 1) << c.asked;
        EXPECT_EQ(load(c.asked), c.onDisk) << c.asked;
        // This leaves the file as the current one, so it is closed before the next case.
        EXPECT_NE(file_OpenLoose(c.asked), -1) << c.asked;
        EXPECT_EQ(file_Close(), 0);
    }
    // The exact name wins over one that only matches ignoring case.
    write("data/ITEMS.DEF", "upper");
    EXPECT_EQ(load("data/ITEMS.DEF"), "upper");
    EXPECT_EQ(load("data/items.def"), "data/items.def");
    file_ResetHandles();                         // a fresh listing of data/ sees both
    // Upper case sorts before lower case in bytes ('I' is 0x49, 'i' is 0x69), so ITEMS.DEF is met
    // first.
    EXPECT_EQ(load("DATA/Items.def"), "upper");  // both match: the first in byte order
}

TEST_F(FileManager, NamesNeverLeaveTheGameFolder) {
    BoxRecorder boxes;
    write("../outside.txt", "outside");
    write("inside.txt", "inside");
    std::filesystem::create_directory("folder");
    const std::string absolute = (std::filesystem::current_path() / "inside.txt").string();
    // Any ".." part is refused, even in "folder\..\inside.txt", which would end up inside the game
    // folder again. Absolute paths, folders, the empty name and null are refused as well, in
    // reading and in creating alike.
    const char* refused[] = {"../outside.txt",
                             "..\\outside.txt",
                             "folder/../../outside.txt",
                             "folder\\..\\inside.txt",
                             absolute.c_str(),
                             "/etc/hostname",
                             "",
                             "folder",
                             "..",
                             nullptr};
    file_SetLooseFirst(1);
    for (const char* name : refused) {
        EXPECT_EQ(file_ExistsOnDisk(name), 0) << (name ? name : "none");
        EXPECT_EQ(file_Exists(name), 0) << (name ? name : "none");
        EXPECT_EQ(file_FileSizeEx(name), -1) << (name ? name : "none");
        EXPECT_EQ(load(name), "<none>") << (name ? name : "none");
        EXPECT_EQ(file_OpenEx(name), -1) << (name ? name : "none");
        EXPECT_EQ(file_OpenLoose(name), -1) << (name ? name : "none");
        EXPECT_EQ(file_Create(name), -1) << (name ? name : "none");
        EXPECT_EQ(pff_Open(name), nullptr) << (name ? name : "none");
    }
    EXPECT_EQ(readWholeFile("../outside.txt"), "outside");
    EXPECT_EQ(readWholeFile("inside.txt"), "inside");
    // This file lies above the test's folder, so the test removes it itself.
    std::filesystem::remove("../outside.txt");
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(FileManager, FolderListingsFollowChangesOnDisk) {
    write("a.txt", "first");
    EXPECT_EQ(load("A.TXT"), "first");
    write("b.txt", "new file");
    EXPECT_EQ(load("B.TXT"), "new file");  // missing from the listing, and the folder changed
    // The remembered listing still maps the name to a.txt. When that file cannot be found, the
    // folder has to be listed again before the lookup gives up.
    std::filesystem::remove("a.txt");
    write("A.Txt", "renamed");
    EXPECT_EQ(load("a.TXT"), "renamed");  // the listing named a file that is gone
    std::filesystem::remove("A.Txt");
    EXPECT_EQ(load("a.TXT"), "<none>");
}

TEST_F(FileManager, CreateWritesAndReplacesAFileOfAnyCase) {
    write("KUV.CFG", "old settings, longer");
    // Creating under another case reuses the existing file and empties it first; otherwise the
    // tail of the longer old text would follow "new". The exists check also holds on a file system
    // that ignores case, where both names are one file.
    ASSERT_NE(file_Create("kuv.cfg"), -1);
    EXPECT_EQ(file_WriteRaw("new", 3), 3u);
    EXPECT_EQ(file_Close(), 0);
    EXPECT_EQ(readWholeFile("KUV.CFG"), "new");
    EXPECT_FALSE(std::filesystem::exists("kuv.cfg") && !std::filesystem::equivalent("kuv.cfg", "KUV.CFG"));

    std::filesystem::create_directory("Saves");
    ASSERT_NE(file_Create("SAVES\\slot1.bmx"), -1);
    EXPECT_EQ(file_WriteRaw("abc", 3), 3u);
    // Seeking back to 1 and writing one byte overwrites in place, so "abc" becomes "aXc".
    EXPECT_EQ(file_SeekRaw(1, 0), 1);
    EXPECT_EQ(file_WriteRaw("X", 1), 1u);
    EXPECT_EQ(file_Close0(), 0);
    EXPECT_EQ(readWholeFile("Saves/slot1.bmx"), "aXc");
    EXPECT_EQ(file_WriteRaw("lost", 4), 0u);  // nothing is current any more
}

TEST_F(FileManager, ALooseNameResolvesToItsPathOnDisk) {
    std::filesystem::create_directory("Textures");
    write("Textures/Sky.DDS", "dds");
    char path[64];
    ASSERT_TRUE(file_ResolveLooseName("textures\\sky.dds", path, sizeof path));
    EXPECT_STREQ(path, "Textures/Sky.DDS");
    ASSERT_TRUE(file_ResolveLooseName("Textures/Sky.DDS", path, sizeof path));
    EXPECT_STREQ(path, "Textures/Sky.DDS");
    // Nothing outside the game folder, nothing that is not there, nothing
    // cut short.
    for (const char* name : {"/etc/passwd", "../Textures/Sky.DDS", "textures/../Textures/Sky.DDS",
                             "textures/none.dds", "textures", ""})
        EXPECT_FALSE(file_ResolveLooseName(name, path, sizeof path)) << name;
    // "Textures/Sky.DDS" has 16 characters and needs 17 with its terminator. A buffer that is one
    // too small makes the call fail instead of returning a shortened path.
    EXPECT_FALSE(file_ResolveLooseName("textures\\sky.dds", path, 16));
    EXPECT_TRUE(file_ResolveLooseName("textures\\sky.dds", path, 17));
}

TEST_F(FileManager, RawOperationsOnTheCurrentHandle) {
    write("raw.bin", "abcdef");
    ASSERT_NE(file_OpenLoose("raw.bin"), -1);
    char buf[8] = {};
    EXPECT_EQ(file_ReadRaw(buf, 2), 2u);
    // Two bytes are read, and one more is skipped from the current position, which gives 3. The
    // next read then gets "def", 3 bytes of the 8 asked for.
    EXPECT_EQ(file_SeekRaw(1, 1), 3);
    EXPECT_EQ(file_ReadRaw(buf, 8), 3u);
    EXPECT_EQ(std::string(buf, 3), "def");
    EXPECT_EQ(file_SeekRaw(0, 7), -1);
    EXPECT_EQ(file_Close0(), 0);
    EXPECT_EQ(file_Close0(), -1);
}

TEST_F(FileManager, FailedLookupsShowBoxesWhenAsked) {
    BoxRecorder boxes;
    copyPack("plain.pff");
    char buf[4];
    load("nothing.txt");
    EXPECT_TRUE(boxes.boxes().empty());
    file_ShowErrorBoxes = 1;
    // Existence checks and file_OpenLoose stay silent even with boxes on, because a miss there is
    // an ordinary answer. The calls after them each show one box, captioned with the name of the
    // file function that failed.
    file_Exists("nothing.txt");
    file_ExistsOnDisk("nothing.txt");
    file_OpenLoose("nothing.txt");
    EXPECT_TRUE(boxes.boxes().empty());
    file_FileSizeEx("nothing.txt");
    load("nothing.txt");
    file_RawLoaderEx("nothing.txt", buf);
    file_RawLoadBlockEx("nothing.txt", buf, 0, 4);
    file_OpenEx("nothing.txt");
    file_Create("no_folder/new.txt");
    // With a pack mounted a miss must give the same box as a miss on disk.
    file_SetPackSlot(0, open("plain.pff"));
    file_OpenEx("nothing.def");
    EXPECT_EQ(boxes.boxes(), (std::vector<std::string>{
                                 "file_FileSizeEx|Cannot open file nothing.txt",
                                 "file_LoadFileEx|Cannot open file nothing.txt",
                                 "file_RawLoaderEx|Cannot open file nothing.txt",
                                 "file_RawLoadBlockEx|Cannot open file nothing.txt",
                                 "file_OpenEx|Cannot open file nothing.txt",
                                 "file_Create|Cannot open file no_folder/new.txt",
                                 "file_OpenEx|Cannot open file nothing.def",
                             }));
}

}  // namespace
