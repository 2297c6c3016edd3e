// Start-up's reading of the item definitions: loose "*.nsi" files when
// resources come from folders, items.def, the translated names and the
// hit-point table; and the per-mission names resolved and cleared.
#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "combat/item.h"
#include "runtime/ascii.h"
#include "runtime/defread.h"
#include "runtime/file.h"
#include "runtime/text.h"
#include "sound/sndtrig.h"

namespace {
// The length test comes first, as name + n - 4 would point before the start of a shorter name.
bool endsNsi(const char* name) {
    const size_t n = std::strlen(name);
    return n >= 4 && ascii_SameIgnoringCase(name + n - 4, ".nsi");
}
}  // namespace

// An unreadable folder counts as empty. The result may exceed max, so callers must clamp it before
// indexing names. With too many files, those kept are the first max in directory order, and only
// these are sorted.
int32_t item_ListNsiFiles(const char* folder, char (*names)[kItemNsiNameBytes], int32_t max) {
    DIR* dir = opendir(folder);
    if (dir == nullptr) return 0;
    int32_t found = 0;
    while (const dirent* e = readdir(dir)) {
        if (!endsNsi(e->d_name) || std::strlen(e->d_name) >= kItemNsiNameBytes) continue;
        if (found < max) std::snprintf(names[found], kItemNsiNameBytes, "%s", e->d_name);
        ++found;
    }
    closedir(dir);
    const int32_t kept = std::min(found, max);
    // Directory order varies between systems; sorting makes the files load in the same order for
    // the same set of names.
    std::qsort(names, static_cast<size_t>(kept), sizeof names[0],
               [](const void* a, const void* b) { return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b)); });
    return found;
}

// Empties the table, then reads the loose files before the main one. The parse state is reset
// after each file, so a definition left open at the end of one cannot take lines from the next.
int32_t item_LoadDefs(const char* fileName, uint32_t key) {
    item_ResetTable();
    item_ResetParse();
    if (file_LooseFirst) {
        constexpr int32_t kMaxNsi = 64;
        // Static because 64 names of 256 bytes take 16 KB, which is kept off the stack.
        static char names[kMaxNsi][kItemNsiNameBytes];
        const int32_t n = std::min(item_ListNsiFiles(".", names, kMaxNsi), kMaxNsi);
        for (int32_t i = 0; i < n; ++i) {
            def_ReadPlainFile(names[i], item_ParseLine);
            item_ResetParse();
        }
    }
    def_ReadKeywordFile(fileName, item_ParseLine, key);
    item_ResetParse();
    // A weapon may be defined after the item that mounts it.
    for (int32_t i = 0; i < itemdef_Count; ++i)
        for (ItemDefWeaponSlot& w : item_GetDef(i)->weapons)
            if (w.attachName[0] != '\0') w.defIndex = item_IndexOfId(static_cast<uint32_t>(w.itemId));
    return 1;
}

// Replaces names only where the table has a text; other definitions keep theirs. Run it after
// item_LoadDefs, which resets the table these names are written into.
void item_LoadNames(const TextTable* table) {
    if (table == nullptr) return;
    for (int32_t i = 0; i < itemdef_Count; ++i) {
        ItemDef* d = item_GetDef(i);
        char key[24];
        // The id is padded to four digits, so 37 looks up STR_ITM0037; longer ids print in full
        // and still fit the key.
        std::snprintf(key, sizeof key, "STR_ITM%04i", static_cast<int32_t>(d->itemId));
        const TextEntry* e = text_Lookup(table, "Item Names", key);
        if (e == nullptr) continue;
        const char* text = text_EntryText(table, e);
        if (text != nullptr) std::snprintf(d->name, sizeof d->name, "%s", text);
    }
}

void item_LoadHitPointTable(const char* fileName, uint32_t key) {
    def_ReadKeywordFile(fileName, item_ParseHitPointLine, key);
}

// Works on the names stored in the definitions, so the definitions must be loaded first.
void item_ResolveSounds(SoundBank* bank) {
    for (int32_t i = 0; i < itemdef_Count; ++i) {
        ItemDef* d = item_GetDef(i);
        for (int32_t s = 0; s < kItemDefSoundLoops; ++s) {
            if (d->soundLoopNames[s][0] == '\0') continue;
            if (const SoundEntry* e = sndtrig_FindEntry(d->soundLoopNames[s], bank)) d->soundLoops[s] = e;
        }
        for (int32_t s = 0; s < kItemSounds; ++s) {
            if (d->soundNames[s][0] == '\0') continue;
            if (const SoundEntry* e = sndtrig_FindEntry(d->soundNames[s], bank)) d->sounds[s] = e;
        }
    }
}

// Drops the pointers without freeing the models. Objects bound earlier hold their own copies from
// item_BindObject, which this does not touch.
void item_ClearModels() {
    for (int32_t i = 0; i < itemdef_Count; ++i) {
        ItemDef* d = item_GetDef(i);
        d->model = d->huskModel = d->model3 = nullptr;
        d->runWord = 0;
    }
}
