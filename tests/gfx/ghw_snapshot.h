// The scene ended and the device's picture taken, opaque, as the GL tests
// of the layer compare it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "gfx/glib2/ghw.h"
#include "testkit/gfx8test.h"

namespace ghwtest {

inline gfx8test::Image EndSceneAndShoot(uint32_t width, uint32_t height) {
    Ghw::EndScene();
    gfx8test::Image img;
    img.width = width;
    img.height = height;
    img.argb.assign(size_t{width} * height, 0);
    EXPECT_EQ(Ghw::TakeSnapshot(nullptr, img.argb.data(), width * height, 1), kGhwOk);
    for (uint32_t& p : img.argb) p |= 0xFF000000u;
    return img;
}

}  // namespace ghwtest
