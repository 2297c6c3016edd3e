// SCREEN blocks: one screen element a pair, named by the screen; and the
// chain of SCROLL templates the elements copy from.
#include <cstring>
#include <string_view>

#include "frontend/menulib/menulib_local.h"
#include "runtime/ascii.h"
#include "runtime/mem.h"
#include "runtime/text_cut.h"

namespace {

// The keys of a SCREEN block. Those from kMusicVal on complete another key's
// element and make none of their own (the first pair of each in the block
// counts), except BMS_CALLBACK and CINE_CALLBACK, which standing alone still
// make an empty element as every other key does.
enum ScreenKey : uint8_t {
    // A key missing from the table still makes an element, with nothing filled in but the screen's
    // name.
    kOtherKey,
    kWndKey,
    kMusicVarNumKey,
    kCursorKey,
    kScrollKey,
    kInitKey,
    kGroupKey,
    kPumpKey,
    kUninitKey,
    kRenderKey,
    kBmsKey,
    kCineKey,
    kMusicVal,
    kInitData,
    kGroupDefault,
    kPumpRate,
    kUninitData,
    kBmsCallback,
    kCineCallback,
    // The number of keys, which sizes the array of secondary values.
    kScreenKeys
};
// These two bounds give the enum's order a meaning: kMusicVal to kUninitData make no element,
// while kBmsCallback and kCineCallback are secondary and make one. A new key has to be placed in
// the range that fits it.
constexpr ScreenKey kFirstSecondary = kMusicVal;
constexpr ScreenKey kFirstWithElement = kBmsCallback;

constexpr struct {
    std::string_view name;
    ScreenKey key;
} kScreenKeyNames[] = {
    {"WND", kWndKey},
    {"MUSICVARNUM", kMusicVarNumKey},
    {"CURSOR", kCursorKey},
    {"SCROLL", kScrollKey},
    {"INIT_CALLBACK", kInitKey},
    {"GROUP", kGroupKey},
    {"PUMP", kPumpKey},
    {"UNINIT_CALLBACK", kUninitKey},
    {"RENDER_CALLBACK", kRenderKey},
    {"BMS", kBmsKey},
    {"CINE", kCineKey},
    {"MUSICVAL", kMusicVal},
    {"INIT_DATA", kInitData},
    {"GROUP_DEF_BUTTON", kGroupDefault},
    {"PUMP_RATE", kPumpRate},
    {"UNINIT_DATA", kUninitData},
    {"BMS_CALLBACK", kBmsCallback},
    {"CINE_CALLBACK", kCineCallback},
};

ScreenKey mnu_ScreenKey(const char* key) {
    // The longest name, GROUP_DEF_BUTTON, has 16 characters, so a limit of 17 is enough to tell a
    // longer key from every name in the table.
    const size_t n = strnlen(key, 17);
    for (const auto& k : kScreenKeyNames)
        if (k.name.size() == n && ascii_SameIgnoringCase(key, k.name.data())) return k.key;
    return kOtherKey;
}

// The field must have room for 32 characters, the terminator included.
void mnu_Copy(char* field, const char* text) { text_CopyCut(field, 32, text); }

// The element of one pair.
void mnu_ScreenElement(ScreenKey key, const char* value, const char* const* secondary, MenuScreenElement* e) {
    // A key without a case leaves the element as the caller prepared it. A secondary value is null
    // when the block lacks its key.
    switch (key) {
        case kWndKey:
            e->kind = kScreenWindow;
            mnu_Copy(e->text, value);
            break;
        case kMusicVarNumKey:
            e->kind = kScreenMusic;
            e->number = mnu_ReadInt(value);
            e->value = mnu_ReadInt(secondary[kMusicVal]);
            break;
        case kCursorKey:
            e->kind = kScreenCursor;
            mnu_Copy(e->text, value);
            break;
        case kScrollKey:
            // Only a template read before the screen counts.
            if (const MenuScrollTemplate* t = mnu_FindScrollTemplate(value)) {
                // The kind is set only when the template is found; otherwise the pair yields an
                // element holding just the screen's name.
                e->kind = kScreenScroll;
                mnu_Copy(e->text, value);
                // The template's values are copied, not pointed at, because mnu_DestroyAll frees
                // the templates before the screens.
                mnu_Copy(e->upButton, t->upButton);
                mnu_Copy(e->downButton, t->downButton);
                mnu_Copy(e->callbackName, t->callbackName);
                mnu_Copy(e->thumbButton, t->thumbButton);
                e->flags = t->flags;
                e->rows = t->rows;
                e->colour1 = t->colour1;
                e->colour2 = t->colour2;
            }
            break;
        case kInitKey:
            e->kind = kScreenInit;
            // Only the name is kept here; mnu_BindCallbacks later looks up the function for it.
            mnu_Copy(e->callbackName, value);
            mnu_Copy(e->text, secondary[kInitData]);
            break;
        case kGroupKey:
            e->kind = kScreenGroup;
            e->number = mnu_ReadInt(value);
            mnu_Copy(e->text, secondary[kGroupDefault]);
            break;
        case kPumpKey:
            e->kind = kScreenPump;
            mnu_Copy(e->callbackName, value);
            // mnu_PumpPeriod multiplies this by 60 to get timer ticks: a rate of 0.5 becomes 30
            // ticks, about one second at 33 ms each.
            e->rate = mnu_ReadFloat(secondary[kPumpRate]);
            break;
        case kUninitKey:
            e->kind = kScreenUninit;
            mnu_Copy(e->callbackName, value);
            mnu_Copy(e->text, secondary[kUninitData]);
            break;
        case kRenderKey:
            e->kind = kScreenRender;
            mnu_Copy(e->callbackName, value);
            break;
        case kBmsKey:
            e->kind = kScreenMission;
            // The reverse of INIT_CALLBACK: the pair's own value is the argument and the secondary
            // key names the function.
            mnu_Copy(e->text, value);
            mnu_Copy(e->callbackName, secondary[kBmsCallback]);
            break;
        case kCineKey:
            e->kind = kScreenCinematic;
            mnu_Copy(e->text, value);
            mnu_Copy(e->callbackName, secondary[kCineCallback]);
            break;
        default:
            break;
    }
}

}  // namespace

// Works in two passes, so a secondary key counts wherever it stands in the block. MUSICVAL 3
// followed by MUSICVARNUM 7 gives one element with number 7 and value 3, and a second MUSICVARNUM
// in the same block would get the 3 as well.
int32_t mnu_ParseScreen(const MN2Block* block) {
    // Pairs beyond kMn2MaxPairs are ignored, as the keys array holds no more.
    const int32_t count = block->count < kMn2MaxPairs ? block->count : kMn2MaxPairs;
    ScreenKey keys[kMn2MaxPairs];
    const char* secondary[kScreenKeys] = {};
    for (int32_t i = 0; i < count; ++i) {
        keys[i] = mnu_ScreenKey(mnu_Text(block->pairs[i].key));
        if (keys[i] >= kFirstSecondary && secondary[keys[i]] == nullptr)
            secondary[keys[i]] = mnu_Text(block->pairs[i].value);
    }
    const char* screen = mnu_Text(block->name);
    for (int32_t i = 0; i < count; ++i) {
        if (keys[i] >= kFirstSecondary && keys[i] < kFirstWithElement) continue;
        MenuScreenElement e{};
        text_CopyCut(e.screen, sizeof e.screen, screen);
        mnu_ScreenElement(keys[i], mnu_Text(block->pairs[i].value), secondary, &e);
        // Memory running out drops the element; the screen reader never stops
        // the parse.
        auto* kept = static_cast<MenuScreenElement*>(mnu_Alloc(sizeof e, "SCREEN ELEMENT"));
        if (kept == nullptr) continue;
        *kept = e;
        // Each element is filed under the screen's name, which is how a screen switch gathers
        // them, in the order of the pairs. The list owns the copy once it is added, and it needs
        // no destroy function because the names lie inside the element.
        if (mnu_AddEntry(&mnu_Lists.screens, screen, kept, kMenuKindScreen, nullptr) == nullptr)
            mem_FreeMem(kept);
    }
    return 1;
}

MenuScrollTemplate* mnu_AddScrollTemplate(const MenuScrollTemplate& values) {
    auto* t = static_cast<MenuScrollTemplate*>(mnu_Alloc(sizeof values, "SCROLL TEMPLATE"));
    if (t == nullptr) return nullptr;
    *t = values;
    // Set after the copy, which brought along the next pointer of the values passed in. Going in
    // at the head makes a later template hide an earlier one of the same name.
    t->next = mnu_Lib.templates;
    mnu_Lib.templates = t;
    return t;
}

// The result points into the chain and is good only until mnu_FreeScrollTemplates runs.
const MenuScrollTemplate* mnu_FindScrollTemplate(const char* name) {
    for (const MenuScrollTemplate* t = mnu_Lib.templates; t != nullptr; t = t->next)
        if (mnu_SameName(t->name, name)) return t;
    return nullptr;
}

void mnu_FreeScrollTemplates() {
    MenuScrollTemplate* t = mnu_Lib.templates;
    mnu_Lib.templates = nullptr;
    while (t != nullptr) {
        // Read before the block that holds it is freed.
        MenuScrollTemplate* next = t->next;
        mem_FreeMem(t);
        t = next;
    }
}
