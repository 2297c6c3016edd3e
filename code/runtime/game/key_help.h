// The in-game help screen: every bound command with its keys and what it
// does, grouped by category, 23 to a page. The pages are built from a copy
// of the binding table before every game; the words come from the section
// "Text" of keyhelp.bin, with the program's own defaults (marked "!").
#pragma once

#include <array>
#include <cstdint>

#include "runtime/game/input_bind.h"

constexpr int32_t kHelpMaxPages = 32;
constexpr int32_t kHelpRowsPerPage = 23;
constexpr int32_t kHelpTitleSize = 80;
constexpr int32_t kHelpLineSize = 128;
constexpr int32_t kHelpCategoryCount = 13;  // 0..12; any other is "UNKNOWN"

struct HelpPage {
    char title[kHelpTitleSize];
    uint32_t category;
    uint32_t firstRow;  // rows are positions in help_Bindings
    uint32_t lastRow;
};

// The current page, formatted: a title line, a page line and per row the
// command's name, its binding text and its description.
struct HelpText {
    char title[kHelpLineSize];
    char page[kHelpLineSize];
    char row[kHelpRowsPerPage][3][kHelpLineSize];
};

// Process lifetime, rebuilt by help_Build before every game: the filtered
// and sorted copy of the bindings, the pages, and the formatted page.
extern std::array<KeyBinding, kKeyBindingSlots> help_Bindings;
extern HelpPage help_Pages[kHelpMaxPages];
extern int32_t help_PageCount;
extern int32_t help_CurrentPage;
extern HelpText help_Text;
// Back to the values at program start.
void help_Reset();

// The category's id in the section "Text" and its default title.
const char* help_CategoryId(uint32_t category);
const char* help_CategoryTitle(uint32_t category);

void help_Build();
// 1: the next page (after the last the first); 0: the previous page (before
// the first the last). Then formats it.
void help_TurnPage(int32_t next);
void help_FormatPage();
// Draws the help screen while the overlay's help flag is set.
void help_Draw();
// The order of the copy: by category, then by help order with 0 last.
int32_t help_CompareBindings(const KeyBinding* a, const KeyBinding* b);
