// The primitive lists: entries added, found by name and destroyed, and the
// finds of each kind.
#include <cstring>

#include "frontend/menulib/menulib_local.h"
#include "runtime/ascii.h"
#include "runtime/mem.h"
#include "runtime/text_cut.h"

namespace {

// Keeps primitives in growable arrays of named entries. mnu_AddEntry appends and mnu_FindEntry
// walks from the front, so the first of several entries with one name wins. mnu_DestroyList
// releases the primitives along with the array, while mnu_ClearList frees the array alone. The
// finds by kind go through mnu_FindIn and cast the stored pointer unchecked, which holds only
// while each list gets primitives of its own kind.
constexpr uint32_t kListGrowth = 100;

// A find of one kind: none for "" and "NULL" where the kind says so, and the
// miss traced where it has a message.
void* mnu_FindIn(const MenuPrimList& list, const char* name, bool noneForNull, const char* kind) {
    if (noneForNull && !mnu_IsName(name)) return nullptr;
    if (const MenuPrimEntry* e = mnu_FindEntry(&list, name)) return e->primitive;
    // The name can still be null here when noneForNull is false, since mnu_FindEntry answers null
    // with a miss; mnu_Text makes it printable.
    if (kind != nullptr) mnu_Trace("ERROR - [%s] primative (%s) was not found.", kind, mnu_Text(name));
    return nullptr;
}

}  // namespace

bool mnu_SameName(const char* a, const char* b) {
    a = mnu_Text(a);
    b = mnu_Text(b);
    for (int32_t i = 0; i < kMnuNameChars; ++i) {
        const char x = ascii_Lower(a[i]);
        if (x != ascii_Lower(b[i])) return false;
        if (x == '\0') return true;
    }
    // No difference and no end within kMnuNameChars characters: names that differ only further on
    // count as the same.
    return true;
}

bool mnu_IsName(const char* name) {
    return name != nullptr && name[0] != '\0' && !ascii_SameIgnoringCase(name, "NULL");
}

void* mnu_Alloc(uint32_t size, const char* blockName) {
    void* p = mem_GetMemEx(size, 0, 0, blockName);
    if (p != nullptr) std::memset(p, 0, size);
    return p;
}

// The entry returned stays valid only until the next add, because growth may move the array. On
// null the list has not taken the primitive, and the caller still has to free it.
MenuPrimEntry* mnu_AddEntry(MenuPrimList* list, const char* name, void* primitive, int32_t kind,
                            MenuDestroy destroy) {
    if (list == nullptr) return nullptr;
    if (static_cast<uint32_t>(list->count) >= list->capacity) {
        // Worked out in 64 bits so that neither figure can wrap before it is checked against the
        // 32-bit block size and the signed count.
        const uint64_t capacity = uint64_t{list->capacity} + kListGrowth;
        const uint64_t bytes = capacity * sizeof(MenuPrimEntry);
        if (bytes > UINT32_MAX || capacity > INT32_MAX) return nullptr;
        MenuPrimEntry* grown =
            list->entries == nullptr
                ? static_cast<MenuPrimEntry*>(
                      mem_GetMemEx(static_cast<uint32_t>(bytes), 0, 0, "MENU PRIM LIST"))
                : static_cast<MenuPrimEntry*>(mem_Resize(list->entries, static_cast<uint32_t>(bytes), 0));
        if (grown == nullptr) return nullptr;
        // Clears only the new part: growing from 100 to 200 leaves entries 0 to 99 as they were.
        std::memset(grown + list->capacity, 0, kListGrowth * sizeof(MenuPrimEntry));
        list->entries = grown;
        list->capacity = static_cast<uint32_t>(capacity);
    }
    MenuPrimEntry* e = &list->entries[list->count++];
    e->owner = list;
    text_CopyCut(e->name, sizeof e->name, name);
    e->primitive = primitive;
    e->kind = kind;
    e->destroy = destroy;
    return e;
}

MenuPrimEntry* mnu_FindEntry(const MenuPrimList* list, const char* name) {
    if (list == nullptr || name == nullptr) return nullptr;
    for (int32_t i = 0; i < list->count; ++i)
        if (mnu_SameName(list->entries[i].name, name)) return &list->entries[i];
    return nullptr;
}

int32_t mnu_DestroyList(MenuPrimList* list) {
    if (list == nullptr) return 0;
    // Taken off the list first: nothing a destroy function does meets it.
    const MenuPrimList old = *list;
    *list = MenuPrimList{};
    for (int32_t i = 0; i < old.count; ++i) {
        MenuPrimEntry& e = old.entries[i];
        // A destroy function releases what the primitive holds, never the primitive itself, which
        // is freed on the next line.
        if (e.destroy != nullptr) e.destroy(e.primitive);
        mem_FreeMem(e.primitive);
    }
    // The array goes last, as the loop reads each entry from it.
    mem_FreeMem(old.entries);
    return old.count;
}

// For lists that merely refer to primitives: those stay allocated.
void mnu_ClearList(MenuPrimList* list) {
    if (list == nullptr) return;
    mem_FreeMem(list->entries);
    *list = MenuPrimList{};
}

// Has the shape of a MenuDestroy function, hence the void pointer, and leaves the window's own
// block to the caller.
void mnu_DestroyWindow(void* window) {
    if (window != nullptr) mnu_ClearList(&static_cast<MenuWindow*>(window)->children);
}

MenuString* mnu_FindString(const char* name) {
    return static_cast<MenuString*>(mnu_FindIn(mnu_Lists.strings, name, true, "STRING"));
}
MenuWindow* mnu_FindWindow(const char* name) {
    return static_cast<MenuWindow*>(mnu_FindIn(mnu_Lists.windows, name, true, "WND"));
}
// With noneForNull false, "NULL" and "" are looked up like other names and a miss is traced, where
// mnu_FindString returns null silently.
MenuButton* mnu_FindButton(const char* name) {
    return static_cast<MenuButton*>(mnu_FindIn(mnu_Lists.buttons, name, false, "BUTTON"));
}
MenuFont* mnu_FindFont(const char* name) {
    return static_cast<MenuFont*>(mnu_FindIn(mnu_Lists.fonts, name, true, "FONT"));
}
MenuText* mnu_FindText(const char* name) {
    return static_cast<MenuText*>(mnu_FindIn(mnu_Lists.texts, name, false, "TEXT"));
}
// A missing scroll bar shows only in the null result; nothing is traced.
MenuScrollbar* mnu_FindScrollbar(const char* name) {
    return static_cast<MenuScrollbar*>(mnu_FindIn(mnu_Lists.scrollbars, name, false, nullptr));
}
MenuCursor* mnu_FindCursor(const char* name) {
    return static_cast<MenuCursor*>(mnu_FindIn(mnu_Lists.cursors, name, false, "CURSOR"));
}
MenuImage* mnu_FindImage(const char* name) {
    return static_cast<MenuImage*>(mnu_FindIn(mnu_Lists.images, name, true, "IMAGE"));
}
MenuSprite* mnu_FindSprite(const char* name) {
    return static_cast<MenuSprite*>(mnu_FindIn(mnu_Lists.sprites, name, false, "SPRITE"));
}
MenuColour* mnu_FindColour(const char* name) {
    return static_cast<MenuColour*>(mnu_FindIn(mnu_Lists.colours, name, false, "RGB"));
}
