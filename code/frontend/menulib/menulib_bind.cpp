// The game's callback table bound by name to the buttons, the screen
// elements and the images of the loaded menu.
#include "frontend/menulib/menulib_local.h"

namespace {

// Records of the table up to the first empty name; later ones win.
template <typename Match>
void mnu_WalkTable(const MenuCallback* table, Match match) {
    for (const MenuCallback* r = table; r != nullptr && r->name[0] != '\0'; ++r) match(*r);
}

bool mnu_Names(const char* name, const MenuCallback& r) {
    return mnu_IsName(name) && mnu_SameName(name, r.name);
}

void mnu_EmptyNull(char* sound) {
    if (!mnu_IsName(sound)) sound[0] = '\0';
}

void mnu_TraceUnbound(const char* name, MenuFunction f, const char* what) {
    if (f == nullptr && mnu_IsName(name))
        mnu_Trace("ERROR - [BUTTON] %s callback function (%s) not found.", what, name);
}

void mnu_BindButtons(const MenuCallback* table) {
    for (int32_t i = 0; i < mnu_Lists.buttons.count; ++i) {
        auto* b = static_cast<MenuButton*>(mnu_Lists.buttons.entries[i].primitive);
        mnu_WalkTable(table, [b](const MenuCallback& r) {
            if (mnu_Names(b->callbackName, r)) {
                b->activate = r.function;
                b->param = r.param;
            }
            if (mnu_Names(b->doubleClickName, r)) b->doubleClick = r.function;
            if (mnu_Names(b->hoverInName, r)) b->hoverIn = r.function;
            if (mnu_Names(b->hoverOutName, r)) b->hoverOut = r.function;
        });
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

void mnu_BindScreens(const MenuCallback* table) {
    for (int32_t i = 0; i < mnu_Lists.screens.count; ++i) {
        auto* e = static_cast<MenuScreenElement*>(mnu_Lists.screens.entries[i].primitive);
        const char* what = mnu_ScreenBindName(e->kind);
        if (what == nullptr && e->kind != kScreenRender) continue;
        mnu_WalkTable(table, [e](const MenuCallback& r) {
            if (mnu_Names(e->callbackName, r)) e->callback = r.function;
        });
        if (e->callback == nullptr && what != nullptr)
            mnu_Trace("ERROR - [SCREEN] %s callback function (%s) not found.", what, e->callbackName);
    }
}

void mnu_BindImages(const MenuCallback* table) {
    for (int32_t i = 0; i < mnu_Lists.images.count; ++i) {
        auto* image = static_cast<MenuImage*>(mnu_Lists.images.entries[i].primitive);
        mnu_WalkTable(table, [image](const MenuCallback& r) {
            if (mnu_Names(image->renderName, r)) {
                image->render = r.function;
            } else if (mnu_Names(image->initName, r)) {
                image->init = r.function;
            } else if (mnu_Names(image->uninitName, r)) {
                image->uninit = r.function;
            }
        });
    }
}

}  // namespace

void mnu_BindCallbacks(const MenuCallback* table) {
    mnu_BindButtons(table);
    mnu_BindScreens(table);
    mnu_BindImages(table);
}
