// Screen switches: a screen's elements performed in passes at activation and
// undone at deactivation. Every callback may replace the menu: a pass over
// the elements stops once mnu_DestroyAll ran during a call (the first pass
// also once mnu_MenuChanged is set), and each later pass walks the lists as
// they are then. Callbacks get copies of what they are handed, so a menu
// replaced under them leaves their arguments whole.
#include "frontend/menulib/menulib_local.h"
#include "runtime/text_cut.h"
#include "sound/music.h"

namespace {

// The next element of the screen at or after *i, none past the last. The
// index, not the entry, is what a walk keeps across a call.
const MenuScreenElement* mnu_NextElement(const char* screen, int32_t* i) {
    const MenuPrimList& l = mnu_Lists.screens;
    for (; *i < l.count; ++*i)
        if (mnu_SameName(l.entries[*i].name, screen))
            return static_cast<const MenuScreenElement*>(l.entries[*i].primitive);
    return nullptr;
}

// True while no mnu_DestroyAll ran since the walk began.
struct MenuWalk {
    uint32_t destroys = mnu_Lib.destroyCount;
    bool Intact() const { return mnu_Lib.destroyCount == destroys; }
};

// The callback of each element of a kind (INIT, UNINIT), handed a copy.
void mnu_CallElements(const char* screen, int32_t kind) {
    const MenuWalk walk;
    const MenuScreenElement* e;
    for (int32_t i = 0; walk.Intact() && (e = mnu_NextElement(screen, &i)) != nullptr; ++i) {
        if (e->kind != kind || e->callback == nullptr) continue;
        MenuScreenElement copy = *e;
        copy.callback(&copy, 0);
    }
}

// Every button of every visible window back to state 0 and refreshed.
void mnu_RefreshButtons() {
    const MenuWalk walk;
    for (int32_t w = 0; w < mnu_Lists.windows.count; ++w) {
        const auto* window = static_cast<const MenuWindow*>(mnu_Lists.windows.entries[w].primitive);
        if (window == nullptr || !window->visible) continue;
        for (int32_t c = 0; c < window->children.count; ++c) {
            const MenuPrimEntry& child = window->children.entries[c];
            if (child.kind != kMenuKindButton || child.primitive == nullptr) continue;
            auto* button = static_cast<MenuButton*>(child.primitive);
            button->state = kMenuButtonNormal;
            if (button->activate == nullptr) continue;
            button->activate(button, 0);
            if (!walk.Intact()) return;
        }
    }
}

// Builds the scroll bar of each SCROLL element; the count a bar without a
// callback gets is the last one asked for, or the activation's.
void mnu_SetUpScrollbars(const char* screen, int32_t count) {
    const MenuWalk walk;
    const MenuScreenElement* e;
    for (int32_t i = 0; walk.Intact() && (e = mnu_NextElement(screen, &i)) != nullptr; ++i) {
        if (e->kind != kScreenScroll) continue;
        const MenuScreenElement s = *e;
        if (!mnu_CreateScrollbar(s.text, s.upButton, s.downButton, s.callback, s.thumbButton, s.rows,
                                 s.flags))
            continue;
        mnu_SetScrollColours(s.text, s.colour1, s.colour2);
        if (s.callback != nullptr) {
            count = s.callback(mnu_FindScrollbar(s.text), -1);
            if (!walk.Intact()) return;
        }
        mnu_SetScrollRange(s.text, count);
    }
}

}  // namespace

void mnu_ActivateScreen(const char* screenName, int32_t count) {
    char screen[32];
    text_CopyCut(screen, sizeof screen, mnu_Text(screenName));
    mnu_MenuChanged = 0;
    const MenuScreenElement* e;
    {
        const MenuWalk walk;
        for (int32_t i = 0; !mnu_MenuChanged && walk.Intact() && (e = mnu_NextElement(screen, &i)) != nullptr;
             ++i) {
            MenuScreenElement copy = *e;
            switch (copy.kind) {
                case kScreenWindow:
                    mnu_ShowWindow(copy.text);
                    break;
                case kScreenMission:
                case kScreenCinematic:
                    if (copy.callback != nullptr) copy.callback(copy.text, 0);
                    break;
                case kScreenMusic:
                    music_SetVariable(static_cast<uint32_t>(copy.number), copy.value);
                    break;
                case kScreenCursor:
                    mnu_SetCursor(copy.text);
                    break;
                case kScreenPump:
                    mnu_SetPumpTimer(&copy);
                    break;
                case kScreenRender:
                    mnu_SetRenderCallback(&copy);
                    break;
                default:
                    break;
            }
        }
    }
    {
        const MenuWalk walk;
        for (int32_t i = 0; walk.Intact() && (e = mnu_NextElement(screen, &i)) != nullptr; ++i) {
            if (e->kind != kScreenGroup) continue;
            MenuScreenElement copy = *e;
            mnu_SelectGroupButton(copy.number, copy.text[0] != '\0' ? copy.text : nullptr);
        }
    }
    mnu_CallElements(screen, kScreenInit);
    mnu_RefreshButtons();
    mnu_SetUpScrollbars(screen, count);
    mnu_ReleaseKeptImages();
}

void mnu_DeactivateScreen(const char* screenName) {
    char screen[32];
    text_CopyCut(screen, sizeof screen, mnu_Text(screenName));
    MenuLibrary& lib = mnu_Lib;
    lib.pump = nullptr;
    lib.render = nullptr;
    lib.pumpPeriod = 0;
    lib.nextPump = 0;
    ++lib.pumpSets;
    const MenuScreenElement* e;
    mnu_CallElements(screen, kScreenUninit);
    mnu_KeepImagesInUse();
    const MenuWalk walk;
    for (int32_t i = 0; walk.Intact() && (e = mnu_NextElement(screen, &i)) != nullptr; ++i) {
        MenuScreenElement copy = *e;
        if (copy.kind == kScreenWindow) {
            mnu_HideWindow(copy.text);
        } else if (copy.kind == kScreenCursor) {
            mnu_ClearCursor();
        }
    }
}

void mnu_PlayNewScreenSound() {
    if (mnu_Lib.sound.newScreen[0] != '\0') mnu_PlaySound(mnu_Lib.sound.newScreen, &mnu_Lib.sound.bank);
}
