// img_LoadDds with the layer open on the null executor: files the device
// layer cannot decode fail with no pixels, and the temporary texture never
// outlives the load.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gfx/glib2/gtexture.h"
#include "gfx/image.h"
#include "ghw_fixture.h"
#include "image_files.h"
#include "mkdds/dds_write.h"

namespace {

using namespace imgtest;

class ImageDds : public ghwtest::GhwTest {
protected:
    void SetUp() override {
        GhwTest::SetUp();
        heaps = std::make_unique<GlobalHeaps>(0x100000, 0x40000, 0x40000);
        ASSERT_TRUE(heaps->ok);
        file_ResetHandles();
        files = std::make_unique<ImageFolder>();
        Open();
    }
    void TearDown() override {
        files.reset();
        file_ResetHandles();
        GhwTest::TearDown();
        heaps.reset();
    }
    std::unique_ptr<GlobalHeaps> heaps;
    std::unique_ptr<ImageFolder> files;
};

Bytes ddsOf(gfx8::Format format, uint32_t width, uint32_t height) {
    DdsImage top{width, height, std::vector<uint32_t>(size_t{width} * height)};
    for (uint32_t i = 0; i < top.texels.size(); ++i) top.texels[i] = 0xFF000000u | i * 0x010203u;
    Bytes file;
    EXPECT_EQ(dds_Write(top, format, 1, &file), "");
    return file;
}

TEST_F(ImageDds, FilesTheDeviceCannotDecodeGiveTwoWithNoPixelsAndNoTemporaryTexture) {
    Bytes cut = ddsOf(gfx8::FMT_DXT1, 16, 16);
    cut.resize(kDdsHeaderBytes + 8);
    Bytes wrongMagic = ddsOf(gfx8::FMT_A8R8G8B8, 4, 4);
    wrongMagic[0] = 'X';
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {{"garbage", Bytes(300, 0x5A)}, {"cutShort", cut}, {"wrongMagic", wrongMagic}, {"empty", {}}};
    for (Source where : kSources) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << SourceName(where) << " " << c.name);
            files->Place(where, "tex\\bad.dds", c.bytes);
            const auto before = HeapUse();
            ImageDesc d;
            img_InitImage(&d);
            EXPECT_EQ(img_LoadDds(&d, "tex\\bad.dds"), kImgNoMemory);
            EXPECT_EQ(d.pixels, nullptr);
            EXPECT_EQ(d.pixelCount, 0);
            EXPECT_EQ(GTexture::FindByName("DXTTEMP"), nullptr);
            EXPECT_EQ(HeapUse(), before);
        }
    }
}

TEST_F(ImageDds, AMissingFileGivesOne) {
    files->Place(Source::Pack, "there.dds", ddsOf(gfx8::FMT_A8R8G8B8, 4, 4));
    ImageDesc d;
    img_InitImage(&d);
    EXPECT_EQ(img_LoadDds(&d, "missing.dds"), kImgNotFound);
    EXPECT_EQ(d.pixels, nullptr);
    EXPECT_EQ(GTexture::FindByName("DXTTEMP"), nullptr);
}

}  // namespace
