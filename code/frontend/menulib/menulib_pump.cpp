// The active screen's pump, run on the 33 ms timer's ticks, and its render
// callback.
#include "frontend/menulib/menulib_local.h"
#include "runtime/sys_timer.h"

namespace {

// The largest period the wrap-safe comparison of ticks can tell from the past.
constexpr uint32_t kMostPumpTicks = 0x7fffffff;
constexpr double kTicksPerRate = 60.0;

uint32_t mnu_PumpPeriod(float rate) {
    const double ticks = static_cast<double>(rate) * kTicksPerRate;
    if (!(ticks > 0.0)) return 0;
    if (ticks >= static_cast<double>(kMostPumpTicks)) return kMostPumpTicks;
    return static_cast<uint32_t>(ticks);
}

uint32_t mnu_Tick() { return sys_TimerTicks.load(std::memory_order_relaxed); }

}  // namespace

void mnu_SetPumpTimer(const MenuScreenElement* element) {
    MenuLibrary& lib = mnu_Lib;
    lib.pump = element != nullptr ? element->callback : nullptr;
    lib.pumpPeriod = element != nullptr ? mnu_PumpPeriod(element->rate) : 0;
    lib.nextPump = mnu_Tick() - 1;
    ++lib.pumpSets;
}

void mnu_SetRenderCallback(const MenuScreenElement* element) {
    mnu_Lib.render = element != nullptr ? element->callback : nullptr;
}

void mnu_RunPump() {
    MenuLibrary& lib = mnu_Lib;
    if (lib.pump == nullptr) return;
    if (static_cast<int32_t>(mnu_Tick() - lib.nextPump) <= 0) return;
    const uint32_t sets = lib.pumpSets;
    lib.pump(nullptr, 0);
    // A pump that set another pump (or none) leaves the new one's timing.
    if (lib.pumpSets == sets) lib.nextPump = mnu_Tick() + lib.pumpPeriod;
}

void mnu_RunRenderCallback() {
    if (mnu_Lib.render != nullptr) mnu_Lib.render(nullptr, 0);
}
