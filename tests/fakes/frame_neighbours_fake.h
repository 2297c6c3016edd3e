// The draw frame's neighbours as the Game Loop's frame tests watch them:
// the placeholders of the world renderer's frame passes and optics, the
// HUD's frame entries, the first-person weapon, the squad menu, the particle
// detail, the session's screens, the labels, the voice wave and the
// cinematics' passes, each recording its call in a log of its own and the
// optics answering as a test sets. Linked into a program that runs the real
// terrain and graphics layer, in place of those placeholders (not with the
// program's fakes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FrameFakeSetup {
    int32_t opticsActive = 0;
    int32_t scoped = 0;
    int32_t sighted = 0;
    int32_t scopeRenders = 0;
    int32_t hudHidden = 0;
    int32_t cinematic = 0;
};
extern FrameFakeSetup framefake_Setup;
extern std::vector<std::string> framefake_Log;
// The setup back to its defaults and the log emptied.
void framefake_Reset();
