// The mission's triggered texts and the score field table's look-ups.
#include <cstdio>
#include <cstring>

#include "mission/overlay.h"
#include "runtime/game/msgline.h"
#include "runtime/text.h"

namespace {

// Shows a mission's triggered text by number and searches score field tables, which end at the
// entry whose name is null.
constexpr uint32_t kDefaultMessageColour = 0xFFFFFFFF;  // msg_AddMessageLine's -1

}  // namespace

int32_t text_ShowTriggeredText(int32_t n) {
    char key[16];
    // Three digits are a minimum: 7 becomes ID007 and 1234 becomes ID1234. The longest int still
    // fits the 16 bytes.
    std::snprintf(key, sizeof key, "ID%03i", static_cast<int>(n));
    const char* text = text_GetMission("Triggered Text", key);
    if (text == nullptr || text[0] == '\0') return 0;
    msg_AddMessageLine(text, kDefaultMessageColour);
    return 1;
}

const ScoreField* score_FindFieldByValue(const ScoreField* table, uint32_t value) {
    if (table == nullptr) return nullptr;
    // The end is judged by name alone, so a value of 0 can be looked up like any other.
    for (const ScoreField* f = table; f->name != nullptr; ++f)
        if (f->value == value) return f;
    return nullptr;
}

const ScoreField* score_FindFieldByName(const ScoreField* table, const char* name) {
    if (table == nullptr || name == nullptr) return nullptr;
    // The match is case-sensitive.
    for (const ScoreField* f = table; f->name != nullptr; ++f)
        if (std::strcmp(f->name, name) == 0) return f;
    return nullptr;
}
