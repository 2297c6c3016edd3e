// STRING_RESOURCE: a compiled string table made into STRING primitives, one
// an entry, with the hot-key marker "{hot}" taken out of their texts.
#include <cstring>

#include "frontend/menulib/menulib_local.h"
#include "runtime/ascii.h"
#include "runtime/mem.h"
#include "runtime/text.h"
#include "runtime/text_cut.h"

namespace {

constexpr char kHotMarker[] = "{hot}";
constexpr size_t kHotMarkerChars = sizeof kHotMarker - 1;

void mnu_DestroyString(void* primitive) { mem_FreeMem(static_cast<MenuString*>(primitive)->text); }

// The text copied into its own block without its first marker; the hot-key
// position is where the marker stood, when a character follows it.
bool mnu_MakeString(MenuString* s, const char* text) {
    const size_t length = std::strlen(text);
    const char* marker = std::strstr(text, kHotMarker);
    const size_t kept = marker != nullptr ? length - kHotMarkerChars : length;
    if (kept + 1 > UINT32_MAX) return false;
    char* copy = static_cast<char*>(
        mem_GetMemId(static_cast<uint32_t>(kept + 1), 4, 0, "STRINGRC TEXT", kMenuStringTextMemId));
    if (copy == nullptr) return false;
    s->hotPos = -1;
    if (marker == nullptr) {
        std::memcpy(copy, text, length + 1);
    } else {
        const size_t at = static_cast<size_t>(marker - text);
        std::memcpy(copy, text, at);
        std::memcpy(copy + at, marker + kHotMarkerChars, length - at - kHotMarkerChars + 1);
        if (copy[at] != '\0') s->hotPos = static_cast<int32_t>(at);
    }
    s->text = copy;
    return true;
}

// The name after this one, none past the table.
const char* mnu_NextName(const char* name, const char* end) {
    const void* zero = std::memchr(name, 0, static_cast<size_t>(end - name));
    const char* next = zero != nullptr ? static_cast<const char*>(zero) + 1 : end;
    return next < end && std::memchr(next, 0, static_cast<size_t>(end - next)) != nullptr ? next : nullptr;
}

}  // namespace

int32_t mnu_StringHotKey(const MenuString* string) {
    if (string == nullptr || string->text == nullptr || string->hotPos < 0) return -1;
    return static_cast<uint8_t>(ascii_Upper(string->text[string->hotPos]));
}

int32_t mnu_ParseStringResource(const MN2Block* block) {
    const char* file = nullptr;
    for (int32_t i = 0; i < block->count && file == nullptr; ++i)
        if (ascii_SameIgnoringCase(mnu_Text(block->pairs[i].key), "FILE"))
            file = mnu_Text(block->pairs[i].value);
    if (file == nullptr || file[0] == '\0') {
        mnu_Trace("ERROR - [STRING_RESOURCE] resource file not defined.");
        return 0;
    }
    if (std::strlen(file) > kMnuStringFileChars) {
        mnu_Trace("ERROR - [STRING_RESOURCE] file name (%s) is longer than %d characters.", file,
                  kMnuStringFileChars);
        return 0;
    }
    TextTable* table = text_LoadTable(file, kMenuStringTableMemId);
    if (table == nullptr) {
        mnu_Trace("ERROR - [STRING_RESOURCE] file (%s) could not be loaded.", file);
        return 0;
    }
    // A second table replaces the first; the strings made from it keep their
    // own texts.
    mem_FreeMem(mnu_Lib.strings);
    mnu_Lib.strings = table;
    // The key names lie one after another, in entry order: walked once
    // rather than counted from the first for every entry.
    const uint32_t count = text_GetCount(table);
    const char* name = text_GetKeyName(table, 0);
    const char* const end = reinterpret_cast<const char*>(table) + mem_BlockSize(table);
    for (uint32_t n = 0; n < count && name != nullptr; ++n, name = mnu_NextName(name, end)) {
        const char* text = text_EntryText(table, text_GetEntry(table, n));
        if (name[0] == '\0' || text == nullptr) continue;
        auto* s = static_cast<MenuString*>(mnu_Alloc(sizeof(MenuString), "STRING"));
        if (s == nullptr) return 0;
        text_CopyCut(s->name, sizeof s->name, name);
        s->index = static_cast<int32_t>(n);
        if (!mnu_MakeString(s, text)) {
            mem_FreeMem(s);
            return 0;
        }
        if (mnu_AddEntry(&mnu_Lists.strings, s->name, s, kMenuKindString, mnu_DestroyString) == nullptr) {
            mnu_DestroyString(s);
            mem_FreeMem(s);
            return 0;
        }
    }
    return 1;
}
