// Until the screens after a mission exist, "Post Menu" ends the runner.
#include "frontend/frontend.h"

namespace {

void postmenu_Enter() {}

// Until the screens after a mission exist, the end of a mission ends the
// runner.
int32_t postmenu_Frame() {
    state_Switch(nullptr);
    return 1;
}

}  // namespace

GameState fe_PostMenuState = {"Post Menu", postmenu_Enter, postmenu_Frame, nullptr,
                              nullptr,     nullptr,        "no menu"};
