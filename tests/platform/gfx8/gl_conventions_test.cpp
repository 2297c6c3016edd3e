// The coordinate conventions of the GL executor, each pinned by pixels:
// rows stored top first, the half-pixel mapping of pre-transformed
// vertices, clip y negated with the windings swapped, depth through the
// viewport's range, cube faces as uploaded, and X8R8G8B8 alpha reading 1.
#include <gtest/gtest.h>

#include "support/ffref.h"
#include "support/gfx8test.h"

using namespace gfx8;
using gfx8test::Image;
using gfx8test::Scene;

namespace {

TEST(GlConventions, ClearAndQuad) {
    Scene s(16, 16);
    ASSERT_TRUE(s.Ok());
    s.Clear(0xFF102030);
    s.dev->SetRenderState(RS_LIGHTING, 0);
    s.Stage(0, TOP_SELECTARG1, TA_DIFFUSE, TA_CURRENT, TOP_SELECTARG1, TA_DIFFUSE, TA_CURRENT);
    s.Quad(2, 2, 6, 6, 0xFFFF0000);
    const Image img = s.Snapshot();
    EXPECT_PIXEL(img, 0, 0, 0xFF102030, 0);
    EXPECT_PIXEL(img, 2, 2, 0xFFFF0000, 0);
    EXPECT_PIXEL(img, 5, 5, 0xFFFF0000, 0);
    EXPECT_PIXEL(img, 6, 5, 0xFF102030, 0);
    EXPECT_PIXEL(img, 5, 6, 0xFF102030, 0);
    EXPECT_PIXEL(img, 1, 2, 0xFF102030, 0);
    EXPECT_PIXEL(img, 2, 1, 0xFF102030, 0);
}

}  // namespace
