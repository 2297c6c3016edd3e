// The model manager's capability copy taken from the device, as the
// mission start takes it, and the model shader words put back after a test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "gfx/glib2/ghw.h"
#include "gfx/model_file.h"
#include "gfx/model_shaders.h"

namespace modeltest {

// The option bits clear hwTnL (1), hwVertexShaders (2), hwPixelShaders (4)
// and paletteSkinning (8) in the copy.
inline void TakeDeviceCaps(uint32_t optionMask) {
    CapsSummary caps{};
    ASSERT_EQ(Ghw::GetCaps(&caps), kGhwOk);
    gpm_File.hwTnL = (optionMask & 1) ? 0 : caps.hwTnL;
    gpm_File.hwVertexShaders = (optionMask & 2) ? 0 : caps.hwVertexShaders;
    gpm_File.hwPixelShaders = (optionMask & 4) ? 0 : caps.hwPixelShaders;
    gpm_File.paletteSkinning = (optionMask & 8) ? 0 : caps.paletteSkinning;
}

inline void ReleaseModelShaders() {
    gpm_ReleasePixelShaders();
    gpm_ReleaseVertexShaders();
    gpm_ResetShaders();
    gpm_ResetFileWords();
}

}  // namespace modeltest
