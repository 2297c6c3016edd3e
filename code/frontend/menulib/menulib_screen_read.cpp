// SCREEN blocks: one screen element a pair, named by the screen; and the
// chain of SCROLL templates the elements copy from.
#include "frontend/menulib/menulib_local.h"
#include "runtime/ascii.h"
#include "runtime/mem.h"
#include "runtime/text_cut.h"

namespace {

// The keys that complete another key's element and make none of their own;
// the first pair of each in the block counts.
enum ScreenSecondary {
    kMusicVal,
    kInitData,
    kGroupDefault,
    kPumpRate,
    kUninitData,
    kBmsCallback,
    kCineCallback
};
constexpr const char* kSecondaryKeys[] = {"MUSICVAL",    "INIT_DATA",    "GROUP_DEF_BUTTON", "PUMP_RATE",
                                          "UNINIT_DATA", "BMS_CALLBACK", "CINE_CALLBACK"};
constexpr int kSecondaryCount = sizeof kSecondaryKeys / sizeof kSecondaryKeys[0];
// BMS_CALLBACK and CINE_CALLBACK standing alone still make an empty element.
constexpr int kSecondaryWithoutElement = kUninitData + 1;

// The element of one pair; false for a pair that makes none.
bool mnu_ScreenElement(const char* key, const char* value, const char* const* secondary,
                       MenuScreenElement* e) {
    auto copy = [](char* field, const char* text) { text_CopyCut(field, 32, text); };
    for (int k = 0; k < kSecondaryWithoutElement; ++k)
        if (ascii_SameIgnoringCase(key, kSecondaryKeys[k])) return false;
    if (ascii_SameIgnoringCase(key, "WND")) {
        e->kind = kScreenWindow;
        copy(e->text, value);
    } else if (ascii_SameIgnoringCase(key, "MUSICVARNUM")) {
        e->kind = kScreenMusic;
        e->number = mnu_ReadInt(value);
        e->value = mnu_ReadInt(secondary[kMusicVal]);
    } else if (ascii_SameIgnoringCase(key, "CURSOR")) {
        e->kind = kScreenCursor;
        copy(e->text, value);
    } else if (ascii_SameIgnoringCase(key, "SCROLL")) {
        // Only a template read before the screen counts.
        if (const MenuScrollTemplate* t = mnu_FindScrollTemplate(value)) {
            e->kind = kScreenScroll;
            copy(e->text, value);
            copy(e->upButton, t->upButton);
            copy(e->downButton, t->downButton);
            copy(e->callbackName, t->callbackName);
            copy(e->thumbButton, t->thumbButton);
            e->flags = t->flags;
            e->rows = t->rows;
            e->colour1 = t->colour1;
            e->colour2 = t->colour2;
        }
    } else if (ascii_SameIgnoringCase(key, "INIT_CALLBACK")) {
        e->kind = kScreenInit;
        copy(e->callbackName, value);
        copy(e->text, secondary[kInitData]);
    } else if (ascii_SameIgnoringCase(key, "GROUP")) {
        e->kind = kScreenGroup;
        e->number = mnu_ReadInt(value);
        copy(e->text, secondary[kGroupDefault]);
    } else if (ascii_SameIgnoringCase(key, "PUMP")) {
        e->kind = kScreenPump;
        copy(e->callbackName, value);
        e->rate = mnu_ReadFloat(secondary[kPumpRate]);
    } else if (ascii_SameIgnoringCase(key, "UNINIT_CALLBACK")) {
        e->kind = kScreenUninit;
        copy(e->callbackName, value);
        copy(e->text, secondary[kUninitData]);
    } else if (ascii_SameIgnoringCase(key, "RENDER_CALLBACK")) {
        e->kind = kScreenRender;
        copy(e->callbackName, value);
    } else if (ascii_SameIgnoringCase(key, "BMS")) {
        e->kind = kScreenMission;
        copy(e->text, value);
        copy(e->callbackName, secondary[kBmsCallback]);
    } else if (ascii_SameIgnoringCase(key, "CINE")) {
        e->kind = kScreenCinematic;
        copy(e->text, value);
        copy(e->callbackName, secondary[kCineCallback]);
    }
    return true;
}

}  // namespace

int32_t mnu_ParseScreen(const MN2Block* block) {
    const char* secondary[kSecondaryCount] = {};
    for (int32_t i = 0; i < block->count; ++i)
        for (int k = 0; k < kSecondaryCount; ++k)
            if (secondary[k] == nullptr &&
                ascii_SameIgnoringCase(mnu_Text(block->pairs[i].key), kSecondaryKeys[k]))
                secondary[k] = mnu_Text(block->pairs[i].value);
    const char* screen = mnu_Text(block->name);
    for (int32_t i = 0; i < block->count; ++i) {
        MenuScreenElement e{};
        text_CopyCut(e.screen, sizeof e.screen, screen);
        if (!mnu_ScreenElement(mnu_Text(block->pairs[i].key), mnu_Text(block->pairs[i].value), secondary, &e))
            continue;
        // Memory running out drops the element; the screen reader never stops
        // the parse.
        auto* kept = static_cast<MenuScreenElement*>(mnu_Alloc(sizeof e, "SCREEN ELEMENT"));
        if (kept == nullptr) continue;
        *kept = e;
        if (mnu_AddEntry(&mnu_Lists.screens, screen, kept, kMenuKindScreen, nullptr) == nullptr)
            mem_FreeMem(kept);
    }
    return 1;
}

MenuScrollTemplate* mnu_AddScrollTemplate(const MenuScrollTemplate& values) {
    auto* t = static_cast<MenuScrollTemplate*>(mnu_Alloc(sizeof values, "SCROLL TEMPLATE"));
    if (t == nullptr) return nullptr;
    *t = values;
    t->next = mnu_Lib.templates;
    mnu_Lib.templates = t;
    return t;
}

const MenuScrollTemplate* mnu_FindScrollTemplate(const char* name) {
    for (const MenuScrollTemplate* t = mnu_Lib.templates; t != nullptr; t = t->next)
        if (mnu_SameName(t->name, name)) return t;
    return nullptr;
}

void mnu_FreeScrollTemplates() {
    MenuScrollTemplate* t = mnu_Lib.templates;
    mnu_Lib.templates = nullptr;
    while (t != nullptr) {
        MenuScrollTemplate* next = t->next;
        mem_FreeMem(t);
        t = next;
    }
}
