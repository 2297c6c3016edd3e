// Until the windows, buttons, texts, fonts, images, sprites, cursors,
// colours, scroll bars and element lists exist, their blocks are read and
// nothing is kept, and what screens ask of them does the least: a window's
// visibility is its only trace.
#include "frontend/menulib/menulib_local.h"

int32_t mnu_ParseButton(const MN2Block*) { return 1; }
int32_t mnu_ParseEscapeCallback(const MN2Block*) { return 1; }
int32_t mnu_ParseEnterCallback(const MN2Block*) { return 1; }
int32_t mnu_ParseText(const MN2Block*) { return 1; }
int32_t mnu_ParseWindow(const MN2Block*) { return 1; }
int32_t mnu_ParseCursor(const MN2Block*) { return 1; }
int32_t mnu_ParseSprite(const MN2Block*) { return 1; }
int32_t mnu_ParseFont(const MN2Block*) { return 1; }
int32_t mnu_ParseImage(const MN2Block*) { return 1; }
int32_t mnu_ParseColour(const MN2Block*) { return 1; }
int32_t mnu_ParseScroll(const MN2Block*) { return 1; }
int32_t mnu_ParseList(const MN2Block*) { return 1; }

void mnu_ShowWindow(const char* name) {
    if (MenuWindow* w = mnu_FindWindow(name)) w->visible = 1;
}
void mnu_HideWindow(const char* name) {
    if (MenuWindow* w = mnu_FindWindow(name)) w->visible = 0;
}
void mnu_SetCursor(const char*) {}
void mnu_ClearCursor() {}
void mnu_SelectGroupButton(int32_t, const char*) {}
int32_t mnu_CreateScrollbar(const char*, const char*, const char*, MenuFunction, const char*, int32_t,
                            uint32_t) {
    return 0;
}
void mnu_SetScrollColours(const char*, uint32_t, uint32_t) {}
void mnu_SetScrollRange(const char*, int32_t) {}
void mnu_KeepImagesInUse() {}
void mnu_ReleaseKeptImages() {}
