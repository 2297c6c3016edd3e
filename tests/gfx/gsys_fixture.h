// The render layer opened for one test: the graphics layer's fixture (null
// executor behind the recorder) with the render layer's words and the model
// draws' words at their start values and the sine table filled.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "gfx/gsys.h"
#include "gfx/model_draw.h"
#include "ghw_fixture.h"

namespace gsystest {

inline float FromBits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

inline uint32_t Bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

inline RenderMatrix Identity() {
    RenderMatrix m;
    math_MatIdentity(&m);
    return m;
}

class GsysTest : public ghwtest::GhwTest {
protected:
    void SetUp() override {
        GhwTest::SetUp();
        gsys_ResetProcess();
        model_ResetWords();
        math_InitSineTable();
    }
    void TearDown() override {
        GhwTest::TearDown();
        gsys_ResetProcess();
    }
};

}  // namespace gsystest
