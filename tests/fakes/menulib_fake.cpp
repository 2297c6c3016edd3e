// The menu library as the program's tests watch it: each screen switch is
// recorded.
#include "fakes/menulib_fake.h"

#include <cstdio>
#include <cstring>

#include "frontend/menulib/menulib.h"

MenuFakeCalls mnu_FakeCalls;

void mnu_ResetFakeCalls() { std::memset(&mnu_FakeCalls, 0, sizeof(mnu_FakeCalls)); }

// Keeps the first MENU_FAKE_CALLS calls but counts them all: after 17 calls count is 17 and 16 are
// stored, so a reader must bound its index.
static void mnu_Record(char op, const char* screen, int32_t value) {
    MenuFakeCalls& c = mnu_FakeCalls;
    if (c.count < MENU_FAKE_CALLS) {
        MenuFakeCall& call = c.call[c.count];
        call.op = op;
        // The sound call passes no name, which is stored as empty; longer names are cut to 31
        // characters.
        std::snprintf(call.screen, sizeof(call.screen), "%s", screen != nullptr ? screen : "");
        call.value = value;
    }
    ++c.count;
}

void mnu_ActivateScreen(const char* screenName, int32_t value) { mnu_Record('A', screenName, value); }
void mnu_DeactivateScreen(const char* screenName) { mnu_Record('D', screenName, 0); }
void mnu_PlayNewScreenSound() { mnu_Record('S', nullptr, 0); }
