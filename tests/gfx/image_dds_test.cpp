// img_LoadDds with the layer open on the null executor: files the device
// layer cannot decode fail with no pixels, and the temporary texture never
// outlives the load.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gfx/glib2/gtexture.h"
#include "gfx/image.h"
#include "image_layer.h"
#include "mkdds/dds_write.h"
#include "platform/gfx8/core/format.h"

namespace {

using namespace imgtest;

using ImageDds = ImageLayerTest;

// Texel i is opaque with colour i * 0x010203, so texel 2 is 0xFF020406. In a 16x16 image the
// product of the last texels carries past 24 bits, but only into alpha bits that the OR has
// already set. A failed write is reported with EXPECT, since ASSERT can't be used in a function
// that returns a value.
Bytes ddsOf(gfx8::Format format, uint32_t width, uint32_t height) {
    DdsImage top{width, height, std::vector<uint32_t>(size_t{width} * height)};
    for (uint32_t i = 0; i < top.texels.size(); ++i) top.texels[i] = 0xFF000000u | i * 0x010203u;
    Bytes file;
    EXPECT_EQ(dds_Write(top, format, 1, &file), "");
    return file;
}

TEST_F(ImageDds, FilesTheDeviceCannotDecodeGiveTwoWithNoPixelsAndNoTemporaryTexture) {
    Bytes cut = ddsOf(gfx8::FMT_DXT1, 16, 16);
    // A 16x16 DXT1 level is 4x4 blocks of 8 bytes, 128 in all. One block is kept, while the header
    // still promises the full size.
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
            // Measured after Place, so the stored file doesn't count. No img_FreeImage follows, so
            // a failed load has to give back all it allocated by itself.
            const auto before = HeapUse();
            ImageDesc d;
            img_InitImage(&d);
            // A file that is there but can't be decoded gets a different code from a missing one,
            // which gives kImgNotFound.
            EXPECT_EQ(img_LoadDds(&d, "tex\\bad.dds"), kImgNoMemory);
            EXPECT_EQ(d.pixels, nullptr);
            EXPECT_EQ(d.pixelCount, 0);
            EXPECT_EQ(GTexture::FindByName("DXTTEMP"), nullptr);
            EXPECT_EQ(HeapUse(), before);
        }
    }
}

TEST_F(ImageDds, AMissingFileGivesOne) {
    // The pack holds another file, so the lookup fails on the name and not for want of a pack.
    files->Place(Source::Pack, "there.dds", ddsOf(gfx8::FMT_A8R8G8B8, 4, 4));
    ImageDesc d;
    img_InitImage(&d);
    EXPECT_EQ(img_LoadDds(&d, "missing.dds"), kImgNotFound);
    EXPECT_EQ(d.pixels, nullptr);
    EXPECT_EQ(GTexture::FindByName("DXTTEMP"), nullptr);
}

TEST_F(ImageDds, ReadsTheFilesTopLevelAsStoredAndLeavesNoTemporaryTexture) {
    const struct {
        const char* name;
        gfx8::Format format;
    } kinds[] = {{"a8r8g8b8", gfx8::FMT_A8R8G8B8},
                 {"dxt1", gfx8::FMT_DXT1},
                 {"dxt3", gfx8::FMT_DXT3},
                 {"dxt5", gfx8::FMT_DXT5}};
    for (Source where : kSources) {
        for (const auto& k : kinds) {
            SCOPED_TRACE(testing::Message() << SourceName(where) << " " << k.name);
            DdsImage top{8, 4, std::vector<uint32_t>(32)};
            // Alpha varies too and wraps at 256: texel 2 is 0x4A0A060E, and texel 7 has alpha 259
            // - 256 = 3. The colour channels stay below 256 up to texel 31, so none carries into
            // the next.
            for (uint32_t i = 0; i < 32; ++i) top.texels[i] = (i * 37u) << 24 | i * 0x050307u;
            Bytes file;
            ASSERT_EQ(dds_Write(top, k.format, 0, &file), "");  // the whole chain
            std::vector<uint32_t> expected(32);
            // The expected pixels are decoded from the file's own bytes, not taken from top,
            // because DXT compression loses detail. The top level starts right after the header,
            // and the output pitch of 32 is 8 texels of 4 bytes.
            ASSERT_TRUE(gfx8::fmt_ConvertRect(k.format, file.data() + kDdsHeaderBytes, gfx8::fmt_Pitch(k.format, 8),
                                              gfx8::FMT_A8R8G8B8, reinterpret_cast<uint8_t*>(expected.data()), 32,
                                              8, 4));
            files->Place(where, "tex\\rock.dds", file);
            const auto before = HeapUse();
            ImageDesc d;
            img_InitImage(&d);
            ASSERT_EQ(img_LoadDds(&d, "tex\\rock.dds"), kImgOk);
            EXPECT_EQ(d.width, 8);
            EXPECT_EQ(d.height, 4);
            EXPECT_EQ(d.pixelCount, 32);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(d.pixels) % 16, 0u);
            const uint32_t* p = static_cast<const uint32_t*>(d.pixels);
            EXPECT_EQ(std::vector<uint32_t>(p, p + 32), expected);
            EXPECT_EQ(GTexture::FindByName("DXTTEMP"), nullptr);
            // The pixels belong to the caller after a successful load, so they must be freed
            // before the heap is compared.
            img_FreeImage(&d);
            EXPECT_EQ(HeapUse(), before);
        }
    }
}

// A temporary texture left alive would serve the next load by its name.
TEST_F(ImageDds, EachLoadReadsItsOwnFile) {
    // The sizes differ so that a stale texture shows: b.dds served from a.dds would come back 8
    // wide instead of 4.
    const struct {
        const char* file;
        uint32_t width, height;
    } files3[] = {{"a.dds", 8, 4}, {"b.dds", 4, 4}, {"c.dds", 16, 8}};
    std::vector<ImageFile> list;
    for (const auto& f : files3) list.push_back({f.file, ddsOf(gfx8::FMT_DXT1, f.width, f.height)});
    files->Place(Source::Pack, list);
    for (const auto& f : files3) {
        SCOPED_TRACE(f.file);
        ImageDesc d;
        img_InitImage(&d);
        ASSERT_EQ(img_LoadDds(&d, f.file), kImgOk);
        EXPECT_EQ(d.width, static_cast<int16_t>(f.width));
        EXPECT_EQ(d.height, static_cast<int16_t>(f.height));
        img_FreeImage(&d);
    }
    EXPECT_EQ(GTexture::FindByName("DXTTEMP"), nullptr);
}

}  // namespace
