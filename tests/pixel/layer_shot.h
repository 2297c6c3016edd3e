// The graphics layer's back buffer as an opaque picture, for the pixel
// tests that draw through the layer.
#pragma once

#include <gtest/gtest.h>

#include "gfx/glib2/ghw.h"
#include "testkit/gfx8test.h"

inline gfx8test::Image pixel_ShootLayer(uint32_t width, uint32_t height) {
    gfx8test::Image img;
    img.width = width;
    img.height = height;
    img.argb.assign(static_cast<size_t>(width) * height, 0);
    EXPECT_EQ(Ghw::TakeSnapshot(nullptr, img.argb.data(), static_cast<uint32_t>(img.argb.size()), 1), kGhwOk);
    for (uint32_t& p : img.argb) p |= 0xFF000000u;
    return img;
}
