// Until the menu library exists, a screen switch is only recorded.
#include "frontend/menulib/placeholders.h"

#include <cstdio>
#include <cstring>

#include "frontend/menulib/menulib.h"

MenuPlaceholderCalls mnu_PlaceholderCalls;

void mnu_ResetPlaceholderCalls() { std::memset(&mnu_PlaceholderCalls, 0, sizeof(mnu_PlaceholderCalls)); }

static void mnu_Record(char op, const char* screen, int32_t value) {
    MenuPlaceholderCalls& c = mnu_PlaceholderCalls;
    if (c.count < MENU_PLACEHOLDER_CALLS) {
        MenuPlaceholderCall& call = c.call[c.count];
        call.op = op;
        std::snprintf(call.screen, sizeof(call.screen), "%s", screen != nullptr ? screen : "");
        call.value = value;
    }
    ++c.count;
}

void mnu_ActivateScreen(const char* screenName, int32_t value) { mnu_Record('A', screenName, value); }
void mnu_DeactivateScreen(const char* screenName) { mnu_Record('D', screenName, 0); }
void mnu_PlayNewScreenSound() { mnu_Record('S', nullptr, 0); }
