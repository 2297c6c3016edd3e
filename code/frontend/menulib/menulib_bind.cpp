// The game's callback table bound by name to the buttons, the screen
// elements and the images of the loaded menu.
#include <cstring>

#include "frontend/menulib/menulib_local.h"
#include "runtime/ascii.h"
#include "runtime/text_fold.h"

namespace {

// The table's records by name, for a table of up to kIndexedRecords: the
// last record of each name, as a walk of the whole table would leave it.
constexpr uint32_t kIndexedRecords = 512;
constexpr uint32_t kIndexSlots = 2 * kIndexedRecords;

struct CallbackIndex {
    const MenuCallback* table = nullptr;
    uint32_t records = 0;
    bool indexed = false;
    uint16_t slot[kIndexSlots];  // record + 1, 0 for none

    static uint32_t Hash(const char* name) {
        return static_cast<uint32_t>(text_FoldHash(name, strnlen(name, kMnuNameChars)));
    }
    explicit CallbackIndex(const MenuCallback* t) : table(t) {
        while (table != nullptr && table[records].name[0] != '\0') ++records;
        indexed = records <= kIndexedRecords;
        if (!indexed) return;
        std::memset(slot, 0, sizeof slot);
        for (uint32_t r = 0; r < records; ++r) {
            uint32_t s = Hash(table[r].name) & (kIndexSlots - 1);
            while (slot[s] != 0 && !mnu_SameName(table[slot[s] - 1].name, table[r].name))
                s = (s + 1) & (kIndexSlots - 1);
            slot[s] = static_cast<uint16_t>(r + 1);
        }
    }
    // The record a name binds to, none for a name that names nothing.
    const MenuCallback* Find(const char* name) const {
        if (!mnu_IsName(name)) return nullptr;
        if (!indexed) {
            const MenuCallback* found = nullptr;
            for (uint32_t r = 0; r < records; ++r)
                if (mnu_SameName(name, table[r].name)) found = &table[r];
            return found;
        }
        for (uint32_t s = Hash(name) & (kIndexSlots - 1); slot[s] != 0; s = (s + 1) & (kIndexSlots - 1))
            if (mnu_SameName(table[slot[s] - 1].name, name)) return &table[slot[s] - 1];
        return nullptr;
    }
};

void mnu_EmptyNull(char* sound) {
    if (!mnu_IsName(sound)) sound[0] = '\0';
}

void mnu_TraceUnbound(const char* name, MenuFunction f, const char* what) {
    if (f == nullptr && mnu_IsName(name))
        mnu_Trace("ERROR - [BUTTON] %s callback function (%s) not found.", what, name);
}

void mnu_BindButtons(const CallbackIndex& index) {
    for (int32_t i = 0; i < mnu_Lists.buttons.count; ++i) {
        auto* b = static_cast<MenuButton*>(mnu_Lists.buttons.entries[i].primitive);
        if (const MenuCallback* r = index.Find(b->callbackName)) {
            b->activate = r->function;
            b->param = r->param;
        }
        if (const MenuCallback* r = index.Find(b->doubleClickName)) b->doubleClick = r->function;
        if (const MenuCallback* r = index.Find(b->hoverInName)) b->hoverIn = r->function;
        if (const MenuCallback* r = index.Find(b->hoverOutName)) b->hoverOut = r->function;
        mnu_EmptyNull(b->sound);
        mnu_EmptyNull(b->inSound);
        mnu_EmptyNull(b->outSound);
        mnu_TraceUnbound(b->callbackName, b->activate, "activate");
        mnu_TraceUnbound(b->doubleClickName, b->doubleClick, "double click");
        mnu_TraceUnbound(b->hoverInName, b->hoverIn, "hover in");
        mnu_TraceUnbound(b->hoverOutName, b->hoverOut, "hover out");
    }
}

// The message of an element left without its function; none for kinds that
// bind nothing or trace nothing.
const char* mnu_ScreenBindName(int32_t kind) {
    switch (kind) {
        case kScreenScroll:
            return "SCROLL";
        case kScreenInit:
            return "MENUINIT";
        case kScreenPump:
            return "CODEPUMP";
        case kScreenUninit:
            return "MENUUNINIT";
        case kScreenMission:
            return "BMS";
        case kScreenCinematic:
            return "CINE";
        default:
            return nullptr;
    }
}

void mnu_BindScreens(const CallbackIndex& index) {
    for (int32_t i = 0; i < mnu_Lists.screens.count; ++i) {
        auto* e = static_cast<MenuScreenElement*>(mnu_Lists.screens.entries[i].primitive);
        const char* what = mnu_ScreenBindName(e->kind);
        if (what == nullptr && e->kind != kScreenRender) continue;
        if (const MenuCallback* r = index.Find(e->callbackName)) e->callback = r->function;
        if (e->callback == nullptr && what != nullptr)
            mnu_Trace("ERROR - [SCREEN] %s callback function (%s) not found.", what, e->callbackName);
    }
}

// A record binds the first of the image's render, init and uninit names it
// matches, so a name the render callback takes binds nothing else.
void mnu_BindImages(const CallbackIndex& index) {
    for (int32_t i = 0; i < mnu_Lists.images.count; ++i) {
        auto* image = static_cast<MenuImage*>(mnu_Lists.images.entries[i].primitive);
        const MenuCallback* render = index.Find(image->renderName);
        const MenuCallback* init = index.Find(image->initName);
        const MenuCallback* uninit = index.Find(image->uninitName);
        if (render != nullptr) image->render = render->function;
        if (init != nullptr && init != render) image->init = init->function;
        if (uninit != nullptr && uninit != render && uninit != init) image->uninit = uninit->function;
    }
}

}  // namespace

void mnu_BindCallbacks(const MenuCallback* table) {
    const CallbackIndex index(table);
    mnu_BindButtons(index);
    mnu_BindScreens(index);
    mnu_BindImages(index);
}
