/*
 * Turns the key bindings into the pages of the help screen. help_Build copies key_Bindings, moves
 * what should not be listed into category 0, sorts the copy and cuts it into pages, each a range
 * of rows in help_Bindings. help_FormatPage writes the current page into help_Text, and help_Draw
 * takes the page's contents from there, so a changed page or binding shows only after formatting.
 * Until help_Build has run the page count is 0 and the text stays empty.
 */
#include "runtime/game/key_help.h"

#include <cstdio>
#include <cstring>

#include "gfx/font.h"
#include "hud/hud.h"
#include "mission/mission.h"
#include "runtime/game/game.h"
#include "runtime/game/key_names.h"
#include "runtime/text.h"

std::array<KeyBinding, kKeyBindingSlots> help_Bindings;
HelpPage help_Pages[kHelpMaxPages];
int32_t help_PageCount = 0;
int32_t help_CurrentPage = 0;
HelpText help_Text;

namespace {

// Stands in for help order 0, so bindings without an order follow those numbered below 999999 in
// their category.
constexpr uint32_t kHelpOrderLast = 999999;
// The overlay's top and bottom among the screen bands (0 and 768 after a
// display mode change).
constexpr int32_t kBandOverlayTop = 6;
constexpr int32_t kBandOverlayBottom = 7;

struct Category {
    const char* id;
    const char* title;
};
constexpr Category kCategories[kHelpCategoryCount] = {
    {"NULL", "!Null"},
    {"MOVEMENT", "!Movement"},
    {"WEAPONS", "!Weapons"},
    {"CAMERA", "!Camera"},
    {"MAP", "!Map"},
    {"COMMUNICATIONS", "!Communications"},
    {"SERVER", "!Server"},
    {"QUILLMARK", "!Quillmark"},
    {"FARP", "!FARP Menu"},
    {"CHEAT", "!Cheat"},
    {"SYSTEM", "!System"},
    {"DEBUG", "!Debug"},
    {"NodeEditor", "!NodeEditor"},
};
constexpr Category kUnknownCategory = {"UNKNOWN", "!Unknown Type"};

const Category& category_Of(uint32_t category) {
    return category < static_cast<uint32_t>(kHelpCategoryCount) ? kCategories[category] : kUnknownCategory;
}

const char* help_Word(const char* id, const char* defaultText) {
    return text_GetKeyHelp("Text", id, defaultText);
}

// One value for a template from the string table.
struct FormatArg {
    const char* text;  // none: a number
    int32_t number;
};

// The template's "%s", "%i" and "%d" take the arguments in order, each only
// of its own kind, and "%%" is a percent sign; everything else, a
// conversion without a fitting argument included, is copied as it stands.
// The templates come from data, so they never reach a printf.
void format_Template(char* out, size_t size, const char* format, const FormatArg* args, int count) {
    // size must be at least 1: put stops one short of it to leave room for the terminator. With
    // "!Page %i of %i" and the numbers 2 and 5 the result is "!Page 2 of 5".
    size_t used = 0;
    int next = 0;
    const auto put = [&](const char* text, size_t n) {
        for (size_t i = 0; i < n && text[i] != '\0' && used + 1 < size; ++i) out[used++] = text[i];
    };
    for (const char* p = format; *p != '\0'; ++p) {
        if (p[0] == '%' && p[1] == '%') {
            put("%", 1);
            ++p;
            continue;
        }
        const bool wantsText = p[0] == '%' && p[1] == 's';
        const bool wantsNumber = p[0] == '%' && (p[1] == 'i' || p[1] == 'd');
        // A conversion of the wrong kind leaves next alone, so the argument waits for a later one
        // that fits. The percent sign is then copied below and the letter on the next turn.
        if ((wantsText || wantsNumber) && next < count && (args[next].text != nullptr) == wantsText) {
            char number[16];
            const char* value = args[next].text;
            if (wantsNumber) {
                std::snprintf(number, sizeof number, "%d", args[next].number);
                value = number;
            }
            put(value, std::strlen(value));
            ++next;
            ++p;
            continue;
        }
        put(p, 1);
    }
    out[used] = '\0';
}

uint32_t order_Key(const KeyBinding& b) { return b.helpOrder == 0 ? kHelpOrderLast : b.helpOrder; }

// A stable sort of the copy, without a second table: the order is found on
// slot numbers, then the records are moved round their cycles.
void bindings_Sort() {
    // order[j] is the slot whose record belongs at position j. The insertion passes strictly
    // greater records only, so equal ones keep their table order.
    uint16_t order[kKeyBindingSlots];
    for (int32_t i = 0; i < kKeyBindingSlots; ++i) {
        const uint16_t slot = static_cast<uint16_t>(i);
        int32_t j = i;
        while (j > 0 && help_CompareBindings(&help_Bindings[order[j - 1]], &help_Bindings[slot]) > 0) {
            order[j] = order[j - 1];
            --j;
        }
        order[j] = slot;
    }
    bool placed[kKeyBindingSlots] = {};
    for (int32_t i = 0; i < kKeyBindingSlots; ++i) {
        if (placed[i]) continue;
        // Saves the record that the cycle's first move overwrites. With order {2, 0, 1}, position
        // 0 takes record 2, position 2 takes record 1, and position 1 closes the cycle with the
        // saved record 0.
        const KeyBinding first = help_Bindings[i];
        for (int32_t j = i;;) {
            placed[j] = true;
            const int32_t from = order[j];
            if (from == i) {
                help_Bindings[j] = first;
                break;
            }
            help_Bindings[j] = help_Bindings[from];
            j = from;
        }
    }
}

// The caller has checked that a page is free. lastRow is filled in later, when help_BuildPages
// meets the next page's first row or the end of the table.
void page_Start(uint32_t category, uint32_t row) {
    HelpPage& p = help_Pages[help_PageCount++];
    p.category = category;
    const Category& c = category_Of(category);
    std::snprintf(p.title, sizeof p.title, "%s", help_Word(c.id, c.title));
    p.firstRow = row;
}

// Needs the sorted copy: category 0 sorts first, so skipped rows lie ahead of every page and the
// last page can run to the final slot. A category with 30 rows from row 10 gives the pages 10 to
// 32 and 33 to 39.
void help_BuildPages() {
    std::memset(help_Pages, 0, sizeof help_Pages);
    help_PageCount = 0;
    uint32_t counter = 0;
    uint32_t previous = 0;
    for (uint32_t row = 0; row < static_cast<uint32_t>(kKeyBindingSlots); ++row) {
        const uint32_t category = key_CategoryOf(help_Bindings[row]);
        if (category == 0) {
            previous = 0;
            continue;
        }
        ++counter;
        if (category != previous || counter > static_cast<uint32_t>(kHelpRowsPerPage)) {
            if (help_PageCount > 0) help_Pages[help_PageCount - 1].lastRow = row - 1;
            // What would need a 33rd page is not shown; the last page keeps
            // only its own rows.
            if (help_PageCount == kHelpMaxPages) return;
            page_Start(category, row);
            counter = 1;
        }
        previous = category;
    }
    if (help_PageCount > 0) help_Pages[help_PageCount - 1].lastRow = kKeyBindingSlots - 1;
}

}  // namespace

void help_Reset() {
    help_Bindings = {};
    std::memset(help_Pages, 0, sizeof help_Pages);
    help_PageCount = 0;
    help_CurrentPage = 0;
    help_Text = HelpText{};
}

const char* help_CategoryId(uint32_t category) { return category_Of(category).id; }
const char* help_CategoryTitle(uint32_t category) { return category_Of(category).title; }

// Compares rather than subtracts, since the keys are unsigned and a difference would wrap. A tie
// returns 0 and is left to the stable sort.
int32_t help_CompareBindings(const KeyBinding* a, const KeyBinding* b) {
    const uint32_t ca = key_CategoryOf(*a), cb = key_CategoryOf(*b);
    if (ca != cb) return ca < cb ? -1 : 1;
    const uint32_t oa = order_Key(*a), ob = order_Key(*b);
    if (oa != ob) return oa < ob ? -1 : 1;
    return 0;
}

void help_Build() {
    help_Bindings = key_Bindings;
    for (KeyBinding& b : help_Bindings) {
        // Done on the copy and before the sort, so that unlisted bindings gather at the front and
        // key_Bindings keeps its categories.
        if ((b.key == 0 && b.mouseButtons == 0) || key_CategoryOf(b) == KEYB_CATEGORY_DEBUG) b.category = 0;
    }
    bindings_Sort();
    help_BuildPages();
    help_CurrentPage = 0;
    help_FormatPage();
}

void help_TurnPage(int32_t next) {
    if (help_PageCount > 0) {
        // Adding the count less one keeps the step back from going negative: from page 0 of 4 it
        // gives 3 % 4 = 3.
        help_CurrentPage = next ? (help_CurrentPage + 1) % help_PageCount
                                : (help_CurrentPage + help_PageCount - 1) % help_PageCount;
    }
    help_FormatPage();
}

void help_FormatPage() {
    // Cleared first, so rows past the end of a short page are empty strings that help_Draw can
    // draw like the others.
    help_Text = HelpText{};
    // No page: nothing is bound that the help lists.
    if (help_CurrentPage < 0 || help_CurrentPage >= help_PageCount) return;
    const HelpPage& page = help_Pages[help_CurrentPage];
    const FormatArg title[] = {{page.title, 0}};
    format_Template(help_Text.title, sizeof help_Text.title, help_Word("HELPTITLE", "!Help - %s"), title, 1);
    const FormatArg count[] = {{nullptr, help_CurrentPage + 1}, {nullptr, help_PageCount}};
    format_Template(help_Text.page, sizeof help_Text.page, help_Word("PAGE", "!Page %i of %i"), count, 2);
    for (uint32_t row = 0; row < static_cast<uint32_t>(kHelpRowsPerPage); ++row) {
        const uint32_t p = page.firstRow + row;
        if (p > page.lastRow || p >= static_cast<uint32_t>(kKeyBindingSlots)) break;
        const KeyBinding& b = help_Bindings[p];
        char(&line)[3][kHelpLineSize] = help_Text.row[row];
        std::snprintf(line[0], kHelpLineSize, "%s", b.name);
        // key_FormatBinding assumes kKeyBindingTextSize characters, so kHelpLineSize must not be
        // smaller; both are 128.
        key_FormatBinding(&b, line[1]);
        std::snprintf(line[2], kHelpLineSize, "%s", help_Word(b.name, b.display));
    }
}

void help_Draw() {
    if (!overlay_HelpShown) return;
    const uint32_t colour = overlay_TextColour;
    FontRecord* font = &game_Fonts[0];
    stdbox_Draw(&canvas_Main, 16, game_ScreenBands[kBandOverlayTop] + 16, 1008,
                game_ScreenBands[kBandOverlayBottom] - 16, help_Text.title, 255);
    font_DrawVirtualCenter(font, 512, 40, help_Text.title, colour, 0);
    for (int32_t row = 0; row < kHelpRowsPerPage; ++row) {
        // The last of the 23 rows lands at 90 + 25 * 22 = 640, above the page line at 675. More
        // rows or a wider step would run into it.
        const int32_t y = 90 + 25 * row;
        font_DrawVirtualRight(font, 472, y, help_Text.row[row][1], colour, 0);
        font_DrawVirtualLeft(font, 512, y, help_Text.row[row][2], colour, 0);
    }
    font_DrawVirtualCenter(font, 472, 675, help_Text.page, colour, 0);
    font_DrawVirtualCenter(font, 472, 700, help_Word("CHANGE_SCREEN", "!PgUp and PgDn to change pages"),
                           colour, 0);
}
