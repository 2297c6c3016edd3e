// The placeholders' shared call log, and the reset of their answers.
#include "runtime/game/placeholders.h"

#include <cstdarg>
#include <cstdio>

#include "combat/placeholders.h"
#include "frontend/placeholders.h"
#include "gfx/placeholders.h"
#include "hud/placeholders.h"
#include "mission/placeholders.h"
#include "render/placeholders.h"
#include "session/placeholders.h"
#include "world/placeholders.h"

PlaceholderLog placeholder_Log;

void placeholder_ResetLog() {
    // The old texts stay in place; only entries below count are valid.
    placeholder_Log.count = 0;
    placeholder_Log.observer = nullptr;
}

// Formats into a local buffer first, so the observer gets the call even when the log is full.
// Texts longer than 63 characters are cut.
void placeholder_Record(const char* format, ...) {
    PlaceholderLog& log = placeholder_Log;
    char call[kPlaceholderCallSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(call, sizeof call, format, args);
    va_end(args);
    if (log.count < kPlaceholderLogSize) std::snprintf(log.call[log.count], kPlaceholderCallSize, "%s", call);
    // Counts on past kPlaceholderLogSize, so a reader must stop at the smaller of the two. The
    // observer, called afterwards, finds its call already counted.
    ++log.count;
    if (log.observer != nullptr) log.observer(call);
}

void placeholder_ResetNeighbours() {
    world_ResetPlaceholder();
    combat_ResetPlaceholder();
    render_ResetPlaceholder();
    session_ResetPlaceholder();
    hud_ResetPlaceholder();
    mission_ResetPlaceholder();
    fe_ResetPlaceholder();
    gfx_GamePlaceholder = GfxGamePlaceholderSetup{};
}
