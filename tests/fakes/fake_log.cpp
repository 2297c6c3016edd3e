// The fakes' shared call log, and the reset of their answers.
#include "fakes/fake_log.h"

#include <cstdarg>
#include <cstdio>

#include "fakes/combat_fake.h"
#include "fakes/frontend_fake.h"
#include "fakes/gfx_fake.h"
#include "fakes/hud_fake.h"
#include "fakes/menulib_fake.h"
#include "fakes/mission_fake.h"
#include "fakes/render_fake.h"
#include "fakes/session_fake.h"
#include "fakes/sound_fake.h"
#include "fakes/world_fake.h"
#include "runtime/game/process_reset.h"

// Holds the one log that the fakes write to through fake_Record, and the resets that bring a test
// back to a known start.
FakeLog fake_Log;

void fake_ResetLog() {
    fake_Log.count = 0;
    fake_Log.observer = nullptr;
}

void fake_Record(const char* format, ...) {
    FakeLog& log = fake_Log;
    char call[kFakeCallSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(call, sizeof call, format, args);
    va_end(args);
    // The text is already formatted, so it is copied through "%s"; a percent sign in it would
    // otherwise be read as a format.
    if (log.count < kFakeLogSize) std::snprintf(log.call[log.count], kFakeCallSize, "%s", call);
    ++log.count;
    // Runs after the count has moved, and still runs once the log is full.
    if (log.observer != nullptr) log.observer(call);
}

void fake_ResetNeighbours() {
    world_ResetFake();
    combat_ResetFake();
    render_ResetFake();
    session_ResetFake();
    hud_ResetFake();
    mission_ResetFake();
    fe_ResetFake();
    gfx_ResetFake();
    sound_ResetFakeCalls();
    mnu_ResetFakeCalls();
}

void fake_ResetProcess() {
    process_Reset();
    fake_ResetNeighbours();
    // Comes last so that lines recorded during the resets above are dropped.
    fake_ResetLog();
}
