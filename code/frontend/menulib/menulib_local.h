// The menu library's own declarations: the block readers that
// mnu_HandleBlock dispatches to, and what its files share.
#pragma once

#include <cstdint>

#include "frontend/menulib/menulib.h"

// The readers, one a block keyword. 0 stops the parse.
int32_t mnu_ParseButton(const MN2Block* block);
int32_t mnu_ParseEscapeCallback(const MN2Block* block);
int32_t mnu_ParseEnterCallback(const MN2Block* block);
int32_t mnu_ParseText(const MN2Block* block);
int32_t mnu_ParseWindow(const MN2Block* block);
int32_t mnu_ParseScreen(const MN2Block* block);
int32_t mnu_ParseCursor(const MN2Block* block);
int32_t mnu_ParseSprite(const MN2Block* block);
int32_t mnu_ParseFont(const MN2Block* block);
int32_t mnu_ParseImage(const MN2Block* block);
int32_t mnu_ParseColour(const MN2Block* block);
int32_t mnu_ParseScroll(const MN2Block* block);
int32_t mnu_ParseList(const MN2Block* block);
int32_t mnu_ParseStringResource(const MN2Block* block);
int32_t mnu_ParseSound(const MN2Block* block);

// After a clean parse: the sound set's bank loaded, its start sound played.
void mnu_LoadSoundBank();
// The chain of scroll templates freed.
void mnu_FreeScrollTemplates();

// Names as the lists compare them: ignoring case, to kMnuNameChars.
bool mnu_SameName(const char* a, const char* b);
// A name that names something: neither empty nor "NULL".
bool mnu_IsName(const char* name);
// A zero-filled main-heap block, none when memory runs out.
void* mnu_Alloc(uint32_t size, const char* blockName);
