// ValidateDevice predicates of the built-in profiles.
#include "platform/gfx8/core/core.h"

namespace gfx8 {

namespace {

// The range is tested first, so the capability bit is formed only for a known operation. DISABLE
// needs its bit in the caps as well.
bool opSupported(const Caps& caps, uint32_t op) {
    return op >= TOP_DISABLE && op <= TOP_LERP && (caps.TextureOpCaps & TEXOPCAPS(op));
}

// A source number up to TA_TEMP, with modifier bits allowed only below 0x40.
bool argValid(uint32_t arg) { return (arg & TA_SELECTMASK) <= TA_TEMP && (arg & ~0x3Fu) == 0; }

bool usesArg0(uint32_t op) { return op == TOP_MULTIPLYADD || op == TOP_LERP; }

// Stages run from 0 until the first whose colour operation is DISABLE.
uint32_t activeStages(const DeviceState& s) {
    uint32_t n = 0;
    while (n < kStageCount && s.stageState[n][TSS_COLOROP] != TOP_DISABLE) ++n;
    return n;
}

// The order of the tests decides which error a stage with several faults reports: colour before
// alpha, operation before arguments. Alpha arguments are ignored while the alpha operation is
// DISABLE.
int32_t checkStage(const uint32_t* st, const Caps& caps) {
    const uint32_t cop = st[TSS_COLOROP], aop = st[TSS_ALPHAOP];
    if (!opSupported(caps, cop)) return ERR_UNSUPPORTEDCOLOROPERATION;
    if (!argValid(st[TSS_COLORARG1]) || !argValid(st[TSS_COLORARG2]) ||
        (usesArg0(cop) && !argValid(st[TSS_COLORARG0])))
        return ERR_UNSUPPORTEDCOLORARG;
    if (!opSupported(caps, aop)) return ERR_UNSUPPORTEDALPHAOPERATION;
    if (aop != TOP_DISABLE && (!argValid(st[TSS_ALPHAARG1]) || !argValid(st[TSS_ALPHAARG2]) ||
                               (usesArg0(aop) && !argValid(st[TSS_ALPHAARG0]))))
        return ERR_UNSUPPORTEDALPHAARG;
    return OK;
}

bool isFactor(uint32_t arg) { return (arg & TA_SELECTMASK) == TA_TFACTOR; }

}  // namespace

int32_t gfx8_ValidateDefault(const DeviceState& state, const Caps& caps, uint32_t* passes) {
    const uint32_t n = activeStages(state);
    // Zero active stages pass, as the loop below then has nothing to refuse.
    if (n > caps.MaxSimultaneousTextures) return ERR_TOOMANYOPERATIONS;
    for (uint32_t i = 0; i < n; ++i)
        if (const int32_t r = checkStage(state.stageState[i], caps); r != OK) return r;
    *passes = 1;
    return OK;
}

int32_t gfx8_ValidatePicky(const DeviceState& state, const Caps& caps, uint32_t* passes) {
    // The default rules run first and already set *passes to 1, so a refusal further down leaves
    // that 1 behind; Device::ValidateDevice replaces it with 0.
    const int32_t r = gfx8_ValidateDefault(state, caps, passes);
    if (r != OK) return r;
    const uint32_t n = activeStages(state);
    if (n > 2) return ERR_TOOMANYOPERATIONS;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t* st = state.stageState[i];
        if (isFactor(st[TSS_COLORARG1]) || isFactor(st[TSS_COLORARG2])) return ERR_UNSUPPORTEDCOLORARG;
        if (st[TSS_ALPHAOP] != TOP_DISABLE && (isFactor(st[TSS_ALPHAARG1]) || isFactor(st[TSS_ALPHAARG2])))
            return ERR_UNSUPPORTEDALPHAARG;
    }
    // Only the first colour argument of stage 1 is restricted: CURRENT then TEXTURE is refused,
    // TEXTURE then CURRENT passes.
    if (n > 1 && (state.stageState[1][TSS_COLORARG1] & TA_SELECTMASK) == TA_CURRENT)
        return ERR_UNSUPPORTEDCOLORARG;
    return OK;
}

}  // namespace gfx8
