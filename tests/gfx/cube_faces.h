// A face of a cube map as the tests read it back: copied to an image
// surface of its format (X8R8G8B8 on the tests' displays), as 0x00RRGGBB
// words, rows top first.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "gfx/glib2/genvcube.h"
#include "gfx/glib2/ghw.h"

namespace ghwtest {

inline std::vector<uint32_t> cube_ReadFace(GEnvCube* c, uint32_t face) {
    gfx8::Device* d = Ghw::GetDevice();
    gfx8::Surface* src = nullptr;
    gfx8::Surface* copy = nullptr;
    std::vector<uint32_t> out;
    if (c->cube == nullptr || gfx8::Failed(c->cube->GetCubeMapSurface(face, 0, &src))) {
        ADD_FAILURE() << "no surface for face " << face;
        return out;
    }
    gfx8::SurfaceDesc desc{};
    src->GetDesc(&desc);
    EXPECT_EQ(desc.Format, gfx8::FMT_X8R8G8B8);
    EXPECT_EQ(d->CreateImageSurface(desc.Width, desc.Height, desc.Format, &copy), gfx8::OK);
    gfx8::LockedRect lr{};
    if (copy != nullptr && d->CopyRects(src, nullptr, 0, copy, nullptr) == gfx8::OK &&
        copy->LockRect(&lr, nullptr, gfx8::LOCK_READONLY) == gfx8::OK) {
        for (uint32_t y = 0; y < desc.Height; ++y) {
            const auto* row =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(lr.pBits) + y * lr.Pitch);
            for (uint32_t x = 0; x < desc.Width; ++x) out.push_back(row[x] & 0xFFFFFF);
        }
        copy->UnlockRect();
    } else {
        ADD_FAILURE() << "face " << face << " could not be read back";
    }
    if (copy != nullptr) copy->Release();
    src->Release();
    return out;
}

}  // namespace ghwtest
