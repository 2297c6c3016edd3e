// The model manager on the layer's null executor over models mk3di's
// writer makes: loading by name, the options, the capability copy and its
// masks, the attach points, the buffer families with their batches and
// bindings (read back with read-only locks), the 64-buffer limit, and the
// texture records' loading with its checkerboard.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ghw_fixture.h"
#include "image_files.h"
#include "gfx/glib2/gtexture.h"
#include "gfx/model_buffers.h"
#include "gfx/model_manager.h"
#include "gfx/model_shaders.h"
#include "gfx/model_textures.h"
#include "model_fixture.h"
#include "platform/gfx8/core/profile.h"

namespace {

using modeltest::Bytes;
using modeltest::modelBytes;
using modeltest::writeFile;

// Drives the model manager against a headless device and compares its global words, records and
// buffers with what each test asked for. Start opens the layer on a named profile and initialises
// the manager; Load writes a described model to disk and loads it by name; gpm_BuildVertexBuffers
// then packs the loaded models into shared buffers, which VertexBytes and Indices read back. The
// manager's state is global (gpm_File, gpm_Options, gpm_Buffers), so SetUp and TearDown put it
// back around each test. Capabilities must be settled before loading, because they decide a
// model's memory kinds.
class ModelManager : public ghwtest::GhwTest {
protected:
    void SetUp() override {
        GhwTest::SetUp();
        // The main heap has to carry the largest test, 33 models of 16384 vertices: at 44 bytes a
        // vertex that is 23,789,568 bytes of vertices, within the 33,554,432 given here.
        heaps = std::make_unique<GlobalHeaps>(0x2000000, 0x10000, 0x40000);
        ASSERT_TRUE(heaps->ok);
        modeltest::resetModelWords();
    }
    void TearDown() override {
        // Order matters: resetting the words releases nothing, so the models and buffers must be
        // unloaded while the words still lead to them. The heaps go last, after the layer has been
        // torn down.
        gpm_UnloadAll();
        modeltest::resetModelWords();
        GhwTest::TearDown();
        heaps.reset();
    }
    // The layer opened afresh on a profile, and the manager's mission start.
    void Start(uint32_t options = 0, const char* profile = "default") {
        // Models are unloaded before the layer is reset, while the device behind their buffers
        // still exists. This also lets a test call Start in a loop and begin each case with an
        // empty list.
        gpm_UnloadAll();
        // Skipped on the first call, when there is no open layer to reset. The profile is then set
        // before Open, so the device comes up with that profile's capabilities.
        if (opened) ghw_ResetProcess();
        ASSERT_TRUE(gfx8::gfx8_SetProfile(profile));
        Open();
        opened = true;
        gpm_Init(options);
    }
    // True once a test has opened the layer, which tells Start to reset it before opening again.
    bool opened = false;
    // The file is written as name.3DI but asked for without its extension, so each load also
    // exercises the manager's adding of it. A name already on the list gives the loaded model
    // back, whatever the new description says.
    static ModelHandle Load(const std::string& name, const std::string& description, int32_t* isNew = nullptr) {
        writeFile(name + ".3DI", modelBytes(description));
        return gpm_LoadModel(name.c_str(), isNew);
    }
    // The plainest rigid model: one segment with one group of six indices. The vertex count is the
    // parameter because it decides how models are batched.
    static std::string Rigid(int32_t vertices) {
        return "kind M\nvertices " + std::to_string(vertices) +
               "\nrmodel\nmaterial\nsegment\ngroup material=0 count=6\n";
    }
    // What a binding's buffers hold from its bases on, read back.
    static Bytes VertexBytes(const ModelBinding& b, uint32_t count) {
        uint8_t* p = nullptr;
        EXPECT_EQ(b.vertexBuffer->Lock(0, 0, &p, gfx8::LOCK_READONLY), 0);
        // Several models can share a buffer, so the copy starts at this binding's base vertex.
        // With base 12 and stride 44 it begins at byte 528. The bytes are copied out before Unlock
        // ends the validity of p.
        Bytes out(p + int64_t{b.baseVertex} * b.stride, p + (int64_t{b.baseVertex} + count) * b.stride);
        b.vertexBuffer->Unlock();
        return out;
    }
    static std::vector<uint16_t> Indices(const ModelBinding& b, uint32_t count) {
        uint8_t* p = nullptr;
        EXPECT_EQ(b.indexBuffer->Lock(0, 0, &p, gfx8::LOCK_READONLY), 0);
        std::vector<uint16_t> out(count);
        // Indices are 16 bits wide, so the base index counts two bytes each: base 11 starts at
        // byte 22.
        std::memcpy(out.data(), p + int64_t{b.baseIndex} * 2, count * 2);
        b.indexBuffer->Unlock();
        return out;
    }
    std::unique_ptr<GlobalHeaps> heaps;
};

// ---------------------------------------------------------------------------
// Loading by name

TEST_F(ModelManager, ANameFindsItsModelWhateverItsCaseAndExtension) {
    Start();
    // Starts at -1, a value the loader does not give, so both the 1 and the later 0 prove that it
    // was written.
    int32_t isNew = -1;
    ModelHandle a = Load("crate", Rigid(8), &isNew);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(isNew, 1);
    EXPECT_STREQ(gpm_RecordOf(a)->name, "crate.3DI");
    // No second file is written for this spelling: the handle comes from the list, so isNew drops
    // to 0 and the count stays at 1.
    EXPECT_EQ(gpm_LoadModel("CRATE.3di", &isNew), a);
    EXPECT_EQ(isNew, 0);
    EXPECT_EQ(gpm_LoadModel("crate.x.y", &isNew), a);  // cut at the first dot
    EXPECT_EQ(gpm_File.count, 1);
    EXPECT_EQ(gpm_File.head, gpm_RecordOf(a));
}

TEST_F(ModelManager, AModelThatCannotBeReadLeavesNothingAndKeepsTheOptions) {
    Start();
    // Load options are set ahead for the next model. A failed load must leave them waiting; the
    // first successful one takes them into its record and puts the defaults back.
    gpm_SetLoadOptions(0x40, 0x3);
    int32_t isNew = -1;
    EXPECT_EQ(gpm_LoadModel("missing", &isNew), nullptr);
    EXPECT_EQ(isNew, 0);
    EXPECT_EQ(gpm_File.count, 0);
    EXPECT_EQ(gpm_File.head, nullptr);
    EXPECT_EQ(gpm_Options.loadFlags, 0x40u);
    ModelHandle h = Load("m", Rigid(4));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(gpm_RecordOf(h)->loadFlags, 0x40u);
    // The mask is kept as the complement of the bits passed in: 0x3 becomes 0xFFFFFFFC.
    EXPECT_EQ(gpm_RecordOf(h)->loadMask, ~0x3u);
    EXPECT_EQ(gpm_Options.loadFlags, 0u);
    EXPECT_EQ(gpm_Options.loadMask, 0xFFFFFFFFu);
    EXPECT_EQ(gpm_Options.clampFlag, 1u);
}

TEST_F(ModelManager, ANameTooLongForTheRecordIsRefused) {
    Start();
    // With .3DI added, 27 letters make 31 characters, or 32 bytes with the terminator; 28 letters
    // need 33. Load writes both files, so the refusal comes from the name's length and not from a
    // missing file.
    const std::string fits(27, 'a'), tooLong(28, 'b');
    EXPECT_NE(Load(fits, Rigid(4)), nullptr);
    EXPECT_EQ(Load(tooLong, Rigid(4)), nullptr);
    EXPECT_EQ(gpm_File.count, 1);
}

TEST_F(ModelManager, OptionSettersStoreTheirWords) {
    // Neither 0 nor 1 turns clamping off; the checkerboard test passes 0xFFFFFFFF for that.
    for (uint32_t v : {0u, 1u}) {
        gpm_SetClampFlag(v);
        EXPECT_NE(gpm_Options.clampFlag, 0u) << v;
    }
    // Only levels 1 and 2 set a flag; 0 and the out-of-range 3 and -1 all give no flags.
    const std::pair<int32_t, uint32_t> details[] = {{1, 0x10000}, {2, 0x20000}, {0, 0}, {3, 0}, {-1, 0}};
    for (auto [level, flags] : details) {
        gpm_SetTextureQuality(level);
        EXPECT_EQ(gpm_Options.texQuality, flags) << level;
    }
    gpm_SetVertexTint(0x123456);
    EXPECT_EQ(gpm_File.tint, 0x123456u);
    gpm_SetLodOption(2);
    EXPECT_EQ(gpm_File.variant, 2u);
}

TEST_F(ModelManager, InitMasksTheDevicesCapabilities) {
    Open();
    // Mask bits 2 and 4 together remove the vertex and pixel shaders and leave transform and
    // lighting alone. Each init takes the capabilities from the device again, so the following
    // gpm_Init(0) brings the shaders back.
    gpm_Init(6);
    EXPECT_EQ(gpm_File.hwTnL, 1);
    EXPECT_EQ(gpm_File.paletteSkinning, 0);
    EXPECT_EQ(gpm_File.hwVertexShaders, 0);
    EXPECT_EQ(gpm_File.hwPixelShaders, 0);
    gpm_Init(0);
    EXPECT_EQ(gpm_File.hwVertexShaders, 1);
    EXPECT_EQ(gpm_File.hwPixelShaders, 1);
    ASSERT_NE(Load("m", Rigid(4)), nullptr);
    gpm_Init(1);
    EXPECT_EQ(gpm_File.hwTnL, 0);
    EXPECT_EQ(gpm_File.count, 0);  // every model freed
}

TEST_F(ModelManager, IndexedBlendingPutsPaletteModelsInVideoAndSystemBuffers) {
    // A card with indexed vertex blending, its vertex shaders masked off.
    gfx8::Profile profile = gfx8::gfx8_DefaultProfile();
    // The altered record has to be installed before Open, just as Start sets a named profile
    // first. Start is bypassed here because it would choose a profile by name.
    profile.caps.MaxVertexBlendMatrices = 24;
    profile.caps.MaxVertexBlendMatrixIndex = 255;
    gfx8::gfx8_SetProfileRecord(profile);
    Open();
    opened = true;
    gpm_Init(6);
    EXPECT_EQ(gpm_File.paletteSkinning, 1);
    ModelHandle h = Load("p", "kind P\nvertices 8\nrmodel skinned\nmaterial shader=2\nsegment items=0\nskin\n"
                              "group material=0 count=6\n");
    ASSERT_NE(h, nullptr);
    ModelRecord* r = gpm_RecordOf(h);
    // Kind 2 is video memory and kind 1 system memory. The palette model needs both, so it gets
    // two vertex buffers, with binding 0 drawn by hardware and binding 1 marked as software.
    EXPECT_EQ(r->memoryKind[0], 2);
    EXPECT_EQ(r->memoryKind[1], 1);
    ASSERT_EQ(gpm_BuildVertexBuffers(), 0);
    EXPECT_EQ(gpm_Buffers.vertexBufferCount, 2);
    EXPECT_NE(r->bindings[0].vertexBuffer, r->bindings[1].vertexBuffer);
    EXPECT_EQ(r->bindings[0].software, 0);
    EXPECT_EQ(r->bindings[1].software, 1);
    EXPECT_EQ(r->bindings[0].stride, 60);
    EXPECT_EQ(r->vertexFormat, ModelDeclPalette);
    // The same model with indexed blending masked off too: system memory only.
    gpm_Init(6 | 8);
    // The init has freed the earlier model, so r no longer points at a live record. It also took
    // the name p off the list, without which this load would return the old model and never read
    // the new file.
    h = Load("p", "kind P\nvertices 8\nrmodel skinned\nmaterial\nsegment items=0\nskin\ngroup material=0\n");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(gpm_RecordOf(h)->memoryKind[0], 1);
    EXPECT_EQ(gpm_RecordOf(h)->memoryKind[1], 1);
}

TEST_F(ModelManager, AttachPointsAreFoundByNameIgnoringCase) {
    Start();
    ModelHandle h = Load("m", "kind M\nvertices 1\nattach TARGET\nattach scope node=2\n");
    ASSERT_NE(h, nullptr);
    const uint8_t* scope = gpm_FindAttachPoint(h, "SCOPE");
    ASSERT_NE(scope, nullptr);
    // Attach points lie 48 bytes apart in file order, so scope, the second, starts at 48. Its node
    // number is the 32-bit word 24 bytes into the entry.
    EXPECT_EQ(scope, h->blocks.attachPoints + 48);
    EXPECT_EQ(gpm_ReadI32(scope + 24), 2);
    EXPECT_EQ(gpm_FindAttachPoint(h, "target"), h->blocks.attachPoints);
    // Case is ignored but the whole name must match: a prefix or an empty name finds nothing. A
    // null model and one without attach points give null as well.
    EXPECT_EQ(gpm_FindAttachPoint(h, "TARG"), nullptr);
    EXPECT_EQ(gpm_FindAttachPoint(h, ""), nullptr);
    EXPECT_EQ(gpm_FindAttachPoint(nullptr, "TARGET"), nullptr);
    EXPECT_EQ(gpm_FindAttachPoint(Load("bare", Rigid(2)), "TARGET"), nullptr);
}

// ---------------------------------------------------------------------------
// Buffers

TEST_F(ModelManager, BatchesStayBelow32767Vertices) {
    struct Case {
        // Two models of 20000 vertices make 40000, too many for one batch, so each gets its own
        // buffers. Two of 16383 make 32766, just under 32767, and share one pair.
        int32_t vertices;
        int32_t buffers;
    } const cases[] = {{20000, 2}, {16383, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vertices);
        Start();
        ModelHandle a = Load("a", Rigid(c.vertices));
        ModelHandle b = Load("b", Rigid(c.vertices));
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(gpm_BuildVertexBuffers(), 0);
        EXPECT_EQ(gpm_Buffers.vertexBufferCount, c.buffers);
        EXPECT_EQ(gpm_Buffers.indexBufferCount, c.buffers);
        const ModelBinding& ba = gpm_RecordOf(a)->bindings[0];
        const ModelBinding& bb = gpm_RecordOf(b)->bindings[0];
        EXPECT_EQ(ba.vertexBuffer == bb.vertexBuffer, c.buffers == 1);
        // List order puts b first.
        EXPECT_EQ(bb.baseVertex, 0);
        // In a shared buffer this model follows the other, at base 16383; in a buffer of its own
        // it starts at 0.
        EXPECT_EQ(ba.baseVertex, c.buffers == 1 ? c.vertices : 0);
        EXPECT_EQ(gpm_RecordOf(a)->buffersBuilt, 1);
        gpm_ReleaseBuffers();
        EXPECT_EQ(gpm_Buffers.vertexBufferCount, 0);
    }
}

TEST_F(ModelManager, BindingsFollowTheMemoryKinds) {
    // Default caps: rigid (2, 2); mask 6: a rigid model with shader parts
    // (2, 1), without (2, 0); no T&L: (1, 1).
    struct Case {
        const char* name;
        const char* profile;
        uint32_t options;
        const char* material;
        // a and b are the memory kinds expected for bindings 0 and 1, where 0 means no binding;
        // buffers is the number of vertex buffers the build makes.
        int32_t a, b, buffers;
    } const cases[] = {
        {"video", nullptr, 0, "material", 2, 2, 1},
        {"videoAndSystem", nullptr, 6, "material flags=0x200", 2, 1, 2},
        {"videoOnly", nullptr, 6, "material", 2, 0, 1},
        {"system", "no hardware T&L", 0, "material", 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.options, c.profile ? c.profile : "default");
        ModelHandle h = Load("m", std::string("kind M\nvertices 10\nrmodel\n") + c.material +
                                      "\nsegment\ngroup material=0 count=6\n");
        ASSERT_NE(h, nullptr);
        ModelRecord* r = gpm_RecordOf(h);
        EXPECT_EQ(r->memoryKind[0], c.a);
        EXPECT_EQ(r->memoryKind[1], c.b);
        ASSERT_EQ(gpm_BuildVertexBuffers(), 0);
        EXPECT_EQ(gpm_Buffers.vertexBufferCount, c.buffers);
        EXPECT_NE(r->bindings[0].vertexBuffer, nullptr);
        EXPECT_EQ(r->bindings[0].software, c.a == 1 ? 1 : 0);
        EXPECT_EQ(r->bindings[1].vertexBuffer != nullptr, c.b != 0);
        if (c.b != 0) {
            // Equal kinds share one buffer: (2, 2) and (1, 1) make one, while (2, 1) makes two
            // holding the same model. That is why the pointers are compared with the kinds.
            EXPECT_EQ(r->bindings[0].vertexBuffer == r->bindings[1].vertexBuffer, c.a == c.b);
            EXPECT_EQ(r->bindings[1].software, c.b == 1 ? 1 : 0);
        }
        EXPECT_EQ(r->vertexFormat, kModelFvfSegmented);
    }
}

TEST_F(ModelManager, BindingsHoldTheFilesVerticesAndEveryItemsIndices) {
    Start();
    // A segment of two items: both items' groups are copied, in the order
    // their first indices count them.
    const std::string description =
        "kind M\nvertices 12\nrmodel\nmaterial\nsegment items=2\ngroup material=0 count=3 index=5\n"
        "group material=0 count=2 index=7 translucent\ngroup material=0 count=4 item=1 index=9\n"
        "special material=0 count=2 index=11\n";
    // Loaded only to share the buffers, so that the bases at the end of the test can be seen to
    // move past the other model.
    ModelHandle first = Load("first", Rigid(5));
    ModelHandle h = Load("m", description);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(gpm_BuildVertexBuffers(), 0);
    const ModelRecord* r = gpm_RecordOf(h);
    const ModelBinding& b = r->bindings[0];
    EXPECT_EQ(b.stride, 44);
    const Bytes vertices = VertexBytes(b, 12);
    EXPECT_EQ(vertices, Bytes(h->blocks.vertices, h->blocks.vertices + 12 * 44));
    // Each group's indices all hold its index value, so the runs show which group was copied
    // where: 3 + 2 + 4 + 2 = 11 indices, with the second item's group and the special one
    // included.
    EXPECT_EQ(Indices(b, 11), (std::vector<uint16_t>{5, 5, 5, 7, 7, 9, 9, 9, 9, 11, 11}));
    // The first model loaded is last on the list, so built after this one.
    EXPECT_EQ(gpm_RecordOf(first)->bindings[0].baseVertex, 12);
    EXPECT_EQ(gpm_RecordOf(first)->bindings[0].baseIndex, 11);
}

TEST_F(ModelManager, TangentVerticesCarryTheExtraStream) {
    Start();
    ModelHandle h = Load("t", "kind M\nvertices 3\nrmodel\nmaterial\nsegment\ngroup material=0 count=3\nstream\n");
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(gpm_BuildVertexBuffers(), 0);
    const ModelBinding& b = gpm_RecordOf(h)->bindings[0];
    // The 44-byte rigid vertex and its 24-byte stream entry are interleaved into one vertex of 68
    // bytes.
    ASSERT_EQ(b.stride, 68);
    const Bytes v = VertexBytes(b, 3);
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Bytes(v.begin() + 68 * i, v.begin() + 68 * i + 44),
                  Bytes(h->blocks.vertices + 44 * i, h->blocks.vertices + 44 * i + 44));
        // The stream's entries start 16 bytes into its block. For vertex 1 the source is bytes 40
        // to 63, which land at bytes 112 to 135 of the buffer.
        const uint8_t* stream = h->blocks.vertexStream + 16 + 24 * i;
        EXPECT_EQ(Bytes(v.begin() + 68 * i + 44, v.begin() + 68 * i + 68), Bytes(stream, stream + 24));
    }
    EXPECT_EQ(gpm_RecordOf(h)->vertexFormat, ModelDeclTangent);
}

TEST_F(ModelManager, SkinnedModelsGetTheirLayoutsAndTheDynamicBuffersTheirMaxima) {
    // With the shaders masked off and no indexed blending on the default profile, the skinned
    // models bring in the dynamic buffers, which are sized for the largest model and not for the
    // sum.
    Start(6);
    ModelHandle p = Load("p", "kind P\nvertices 300\nrmodel skinned\nmaterial\nsegment items=0\nskin\n"
                              "group material=0 count=90\n");
    ModelHandle s = Load("s", "kind S\nvertices 8\nrmodel skinned\nmaterial\nsegment items=0\nskin\n"
                              "group material=0 count=6\n");
    ASSERT_NE(p, nullptr);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(gpm_BuildVertexBuffers(), 0);
    EXPECT_EQ(gpm_RecordOf(p)->bindings[0].stride, 60);
    EXPECT_EQ(gpm_RecordOf(s)->bindings[0].stride, 48);
    EXPECT_EQ(gpm_RecordOf(s)->vertexFormat, kModelFvfSkinnedOld);
    EXPECT_EQ(gpm_Buffers.dynamicVB.capacity, 300u);  // span 299 is the highest index
    EXPECT_EQ(gpm_Buffers.dynamicIB.capacity, 90u);
    // The dynamic vertices have the 44-byte size of a rigid vertex, not the 60 or 48 bytes of the
    // skinned sources.
    EXPECT_EQ(gpm_Buffers.dynamicVB.stride, 44u);
}

TEST_F(ModelManager, A65thBufferStopsTheBuildWithALine) {
    // Models of 16384 vertices never share a batch; with shader parts on a
    // device without vertex shaders each sits in a video and a system
    // family: 33 of them ask for 66 vertex buffers.
    Start(6);
    const std::string model = "kind M\nvertices 16384\nrmodel\nmaterial flags=0x200\nsegment\n"
                              "group material=0 count=3\n";
    for (int i = 0; i < 33; ++i) ASSERT_NE(Load("m" + std::to_string(i), model), nullptr);
    // Reaching the limit is not reported as an error: the result is still 0, the counts stop at 64
    // and only the diagnostic line tells of it.
    EXPECT_EQ(gpm_BuildVertexBuffers(), 0);
    EXPECT_EQ(gpm_Buffers.vertexBufferCount, kModelBufferMax);
    EXPECT_EQ(gpm_Buffers.indexBufferCount, kModelBufferMax);
    EXPECT_STREQ(gpm_File.diag, "Too many model buffers (max is 64)\n");
    // A build that stopped early must still release all it made, bringing both counts to 0.
    gpm_ReleaseBuffers();
    EXPECT_EQ(gpm_Buffers.vertexBufferCount, 0);
    EXPECT_EQ(gpm_Buffers.indexBufferCount, 0);
}

TEST_F(ModelManager, ABuiltModelIsNotSortedAgain) {
    Start();
    ASSERT_NE(Load("a", Rigid(10)), nullptr);
    ASSERT_EQ(gpm_BuildVertexBuffers(), 0);
    // Sorting is called directly because it is the step that passes over models whose buffersBuilt
    // is set. With the one model built, every family count in the diagnostic text is 0.
    gpm_SortModelsIntoFamilies();
    EXPECT_EQ(gpm_Buffers.families[1][kFamilySegmented].count, 0);
    EXPECT_STREQ(gpm_File.diag,
                 "Model Count - Vid Segmented: 0\nModel Count - Vid SegTangent: 0\nModel Count - Vid Skinned:   0\n"
                 "Model Count - Sys Segmented: 0\nModel Count - Sys SegTangent: 0\nModel Count - Sys Skinned:   0\n\n");
    ASSERT_NE(Load("b", Rigid(10)), nullptr);
    gpm_SortModelsIntoFamilies();
    // The new model is counted once, although both its bindings want video memory, and the built
    // one is still left out.
    EXPECT_EQ(gpm_Buffers.families[1][kFamilySegmented].count, 1);
}

// ---------------------------------------------------------------------------
// Texture records

// A grey 2x2 TGA.
void writeTga(const char* name) {
    imgtest::Tga tga{.type = 2, .depth = 32, .width = 2, .height = 2};
    // Two by two pixels of four bytes each are 16 bytes, all alike, so row order and channel order
    // do not matter.
    tga.data.assign(16, 0x7F);
    writeFile(name, tga.Build());
}

ModelTextureRecord textureRecord(const char* colour, const char* second, uint16_t flags, int16_t w, int16_t h) {
    // Zeroing leaves the variant slots null. That is needed, since a slot that already holds a
    // texture is returned without any loading.
    ModelTextureRecord t{};
    std::snprintf(t.colourName, sizeof t.colourName, "%s", colour);
    std::snprintf(t.secondName, sizeof t.secondName, "%s", second);
    t.loadFlags = flags;
    t.fallbackWidth = w;
    t.fallbackHeight = h;
    return t;
}

TEST_F(ModelManager, AFailedTextureBecomesTheCheckerboard) {
    Start();
    gpm_SetClampFlag(0xFFFFFFFF);  // clamp off
    ModelTextureRecord t = textureRecord("none.tga", "", 0, 8, 8);
    GTexture* tex = gpm_LoadTextureRecord(&t, 0, 0);
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(t.variant[0], tex);
    // The fallback's name is made of the variant, width and height, here variant 0 at 8 by 8.
    EXPECT_EQ(GTexture::FindByName("S0W8H8"), tex);
    std::vector<uint32_t> pixels(64);
    ASSERT_EQ(GTexture::ReadPixels(tex, pixels.data(), 0), kGhwOk);
    // The squares are four pixels wide: pixel 0 is dark, pixel 4 on the same row is light, and
    // pixel 36, at row 4 and column 4, is dark again.
    EXPECT_EQ(pixels[0], 0xFF303030u);
    EXPECT_EQ(pixels[4], 0xFF505050u);
    EXPECT_EQ(pixels[4 * 8 + 4], 0xFF303030u);
    // Only the start of the line is compared, up to the bracket, so the text after it is left
    // open.
    EXPECT_EQ(std::string(gpm_File.diag).rfind("Error: Could not load texture 'none.tga'   (", 0), 0u);
    // A filled slot is kept.
    EXPECT_EQ(gpm_LoadTextureRecord(&t, 0, 0), tex);
    // Variant 1 under its own name; a clamped fallback is 256 a side at most.
    gpm_SetClampFlag(0);
    ModelTextureRecord big = textureRecord("none.tga", "", 0, 1000, 300);
    GTexture* b = gpm_LoadTextureRecord(&big, 1, 0);
    EXPECT_EQ(GTexture::FindByName("S1W256H256"), b);
    EXPECT_EQ(big.variant[1], b);
}

TEST_F(ModelManager, TextureModesPickTheirLoader) {
    Start();
    writeTga("mask.tga");
    writeTga("colour.tga");
    // An empty colour name loads the second file as a mask even without
    // the second-only flag.
    ModelTextureRecord empty = textureRecord("", "mask.tga", 0, 8, 8);
    GTexture* m = gpm_LoadTextureRecord(&empty, 0, 0);
    EXPECT_EQ(GTexture::FindByName("mask.tga:1"), m);
    ModelTextureRecord pair = textureRecord("colour.tga", "mask.tga", kModelTexColourAlpha, 8, 8);
    EXPECT_EQ(GTexture::FindByName("colour.tga/mask.tga:1"), gpm_LoadTextureRecord(&pair, 0, 0));
    // A normal map that cannot be made leaves its slot empty with the short line.
    ModelTextureRecord bump = textureRecord("none.tga", "", 0, 8, 8);
    // The last argument asks for a normal map. The same record with 0 there ends as a
    // checkerboard, which would be no use as a normal map.
    EXPECT_EQ(gpm_LoadTextureRecord(&bump, 0, 1), nullptr);
    EXPECT_STREQ(gpm_File.diag, "Error: Could not load texture 'none.tga'\n");
    EXPECT_EQ(bump.variant[0], nullptr);
}

TEST_F(ModelManager, ModelTexturesGiveProjectorsAndMaskedMaterialsTheirTextures) {
    Start();
    writeTga("beam.tga");
    writeTga("glass.tga");
    // Bytes 48 and 49 (the environment code and mask) set as a channel would set them.
    ModelHandle h = Load("p", "kind M\nvertices 4\ntexture 1 glass.tga second=beam.tga\n"
                              "rmodel\nmaterial textures=1,1,1 source=2,1 channel=48:1:1\nprojector material=0\n");
    ASSERT_NE(h, nullptr);
    ModelRecord* r = gpm_RecordOf(h);
    gpm_ReloadTextures();
    // A reference into the model's own block, not a copy, so the checks after gpm_FreeTextures see
    // the pointers that call has cleared. The model itself stays loaded, which keeps p valid.
    const ModelProjector& p = h->blocks.rmodels[0]->projectors[0];
    EXPECT_EQ(p.texture, GTexture::FindByName("beam.tga:1"));
    ASSERT_NE(p.texture, nullptr);
    EXPECT_NE(p.deviceMaterials[0], nullptr);
    EXPECT_NE(p.deviceMaterials[1], nullptr);
    EXPECT_EQ(r->textureRecords[0].alphaAsColour, GTexture::FindByName("glass.tga/beam.tga:AC:1"));
    EXPECT_NE(r->textureRecords[0].alphaAsColour, nullptr);
    gpm_FreeTextures();
    EXPECT_EQ(p.texture, nullptr);
    EXPECT_EQ(p.deviceMaterials[0], nullptr);
    EXPECT_EQ(r->textureRecords[0].alphaAsColour, nullptr);
    EXPECT_EQ(GTexture::FindByName("beam.tga:1"), nullptr);
}

TEST_F(ModelManager, UnloadingFreesEveryModelAndBuffer) {
    Start();
    // Counted after Start, so that blocks taken while opening and initialising are not mistaken
    // for leaks of the models.
    const uint32_t before = modeltest::heapBlocks();
    ASSERT_NE(Load("a", Rigid(10)), nullptr);
    ASSERT_NE(Load("b", "kind P\nvertices 8\nrmodel skinned\nmaterial\nsegment items=0\nskin\n"
                        "group material=0 count=3\n"),
              nullptr);
    ASSERT_EQ(gpm_BuildVertexBuffers(), 0);
    gpm_ReloadTextures();
    gpm_FreeTextures();
    gpm_UnloadAll();
    EXPECT_EQ(gpm_File.head, nullptr);
    EXPECT_EQ(gpm_File.count, 0);
    // gpm_ReleaseBuffers is not called here: unloading must release the buffers itself, the
    // dynamic one included.
    EXPECT_EQ(gpm_Buffers.vertexBufferCount, 0);
    EXPECT_EQ(gpm_Buffers.dynamicVB.buffer, nullptr);
    EXPECT_EQ(modeltest::heapBlocks(), before);
}

}  // namespace
