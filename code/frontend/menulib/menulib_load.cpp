// Menu files: loaded whole and parsed block by block into the lists, and
// every primitive destroyed again.
#include <cstdio>

#include "frontend/menulib/menulib_local.h"
#include "runtime/ascii.h"
#include "runtime/file.h"
#include "runtime/mem.h"

namespace {

// Replaces the loaded menu with the one in a file. mnu_LoadMenuFile destroys the old primitives
// first, so a failed load leaves the former menu gone. It then loads the file into one block and
// lets mnu_ParseMN2 hand each menu block to mnu_HandleBlock, which picks the reader by keyword.
// The file's block is freed straight after the parse, so readers have to copy the text they keep.
int32_t mnu_ParseVersion(const MN2Block* block) { return mnu_VersionBlockPasses(*block) ? 1 : 0; }

// The keywords in the order they are tried.
constexpr struct {
    const char* keyword;
    MN2Callback reader;
} kMenuReaders[] = {
    {"BUTTON", mnu_ParseButton},
    {"ESCAPECB", mnu_ParseEscapeCallback},
    {"ENTERCB", mnu_ParseEnterCallback},
    {"TEXT", mnu_ParseText},
    {"WND", mnu_ParseWindow},
    {"SCREEN", mnu_ParseScreen},
    {"CURSOR", mnu_ParseCursor},
    {"SPRITE", mnu_ParseSprite},
    {"FONT", mnu_ParseFont},
    {"IMAGE", mnu_ParseImage},
    {"RGB", mnu_ParseColour},
    {"SCROLL", mnu_ParseScroll},
    {"LIST", mnu_ParseList},
    {"STRING_RESOURCE", mnu_ParseStringResource},
    {"SOUND", mnu_ParseSound},
    {"VERSION", mnu_ParseVersion},
};

void mnu_DestroyKind(MenuPrimList* list, const char* kind) {
    // The list is destroyed while the arguments are evaluated, so this happens even when mnu_Trace
    // returns at once with the log off.
    mnu_Trace("[%s] - %d primatives were destroyed.", kind, mnu_DestroyList(list));
}

void mnu_KeepMessage(const char* fileName, const char* what) {
    std::snprintf(mnu_Lib.loadMessage, sizeof mnu_Lib.loadMessage, "%s: %s", fileName, what);
}

}  // namespace

int32_t mnu_HandleBlock(const MN2Block* block) {
    if (block == nullptr || block->keyword == nullptr) return 1;
    for (const auto& r : kMenuReaders)
        if (ascii_SameIgnoringCase(block->keyword, r.keyword)) return r.reader(block);
    // An unknown keyword is skipped and the parse goes on.
    return 1;
}

void mnu_DestroyAll() {
    MenuLists& l = mnu_Lists;
    mnu_DestroyKind(&l.windows, "WND");
    mnu_DestroyKind(&l.colours, "RGB");
    mnu_DestroyKind(&l.fonts, "FONT");
    mnu_DestroyKind(&l.texts, "TEXT");
    mnu_DestroyKind(&l.strings, "STRING_RESOURCE");
    mem_FreeMem(mnu_Lib.strings);
    // Cleared so that the next mnu_DestroyAll does not free the same block again.
    mnu_Lib.strings = nullptr;
    mnu_DestroyKind(&l.images, "IMAGE");
    mnu_DestroyKind(&l.sprites, "SPRITE");
    mnu_DestroyKind(&l.cursors, "CURSOR");
    mnu_DestroyKind(&l.buttons, "BUTTON");
    mnu_DestroyKind(&l.scrollbars, "SCROLLBAR");
    mnu_FreeScrollTemplates();
    mnu_DestroyKind(&l.elements, "ELEMENTS");
    mnu_DestroyKind(&l.screens, "SCREEN");
    mnu_MenuChanged = 1;
    // The walks in screen switches compare this count to learn that their entries are gone.
    // mnu_MenuChanged alone would not do, since a successful load sets it back to 0 before the
    // callback returns.
    ++mnu_Lib.destroyCount;
}

int32_t mnu_LoadMenuFile(const char* fileName) {
    mnu_DestroyAll();
    const char* name = mnu_Text(fileName);
    mnu_Lib.loadMessage[0] = '\0';
    bool parsed = false;
    void* block = file_FileSizeEx(name) >= 0 ? file_LoadFileEx(name) : nullptr;
    if (block != nullptr) {
        MN2Report report;
        mnu_Trace("Starting MN2 Parse\n");
        parsed = mnu_ParseMN2(static_cast<char*>(block), mem_BlockSize(block), mnu_HandleBlock, &report) == 1;
        mem_FreeMem(block);
        // Looked at apart from the parse result, so whatever was reported is kept in loadMessage
        // either way.
        if (report.what[0] != '\0') {
            char what[96];
            mnu_FormatReport(report, what, sizeof what);
            mnu_Trace("%s\n", what);
            mnu_KeepMessage(name, what);
        }
        if (parsed) {
            mnu_Trace("Ending MN2 Parse\n");
            mnu_LoadSoundBank();
        }
    } else {
        mnu_KeepMessage(name, "could not be opened");
    }
    // Taken both when the file gave no block and when the parse did not end with 1.
    if (!parsed) {
        mnu_Trace("ERROR - Menu resource file (%s) could not be opened.", name);
        return 0;
    }
    mnu_MenuChanged = 0;
    return 1;
}
