// The object registry: counts by kind, the report, the kind and format
// names, the default materials and the emptying between missions.
#include <memory>

#include "gfx/glib2/gmaterial.h"
#include "ghw_fixture.h"

using ghwtest::GhwTest;

namespace {

// Adds nothing to GhwTest and only gives these tests a suite name. The counts they read are static
// members of GObject, so a header still alive from elsewhere would show up in them.
class GhwObjects : public GhwTest {};

TEST_F(GhwObjects, HeadersAreCountedByKindWithSerialsInOrder) {
    // The total is checked against this starting value, but the counts by kind are checked as
    // plain numbers, so no other texture or font may be alive here.
    const uint32_t before = GObject::TotalLive();
    auto a = std::make_unique<GObject>(kGTexture);
    auto b = std::make_unique<GObject>(kGFont);
    EXPECT_EQ(b->serial, a->serial + 1);
    EXPECT_EQ(GObject::LiveCount(kGTexture), 1u);
    EXPECT_EQ(GObject::TotalLive(), before + 2);
    b.reset();
    EXPECT_EQ(GObject::LiveCount(kGFont), 0u);
    // A kind past the counted ones counts in the total only.
    auto odd = std::make_unique<GObject>(40);
    // The font is gone and the odd kind has come, so the sum is again two above the start.
    EXPECT_EQ(GObject::TotalLive(), before + 2);
    EXPECT_EQ(GObject::LiveCount(40), 0u);
    odd.reset();
    a.reset();
    EXPECT_EQ(GObject::TotalLive(), before);
}

TEST_F(GhwObjects, TheReportListsKindsInOrder) {
    {
        GObject font(kGFont);
        // The font is made before the textures yet reported after them: the order follows the
        // kind, not the creation.
        GObject t1(kGTexture), t2(kGTexture), t3(kGTexture);
        Ghw::ReportObjects();
    }
    Ghw::ReportObjects();
    // The expected text joins both reports. Kinds with no live object get no line, and the closing
    // sentence appears only once the block has ended the four objects.
    EXPECT_TRUE(
        HasLogged("3 GTexture objects remaining\n1 GFont objects remaining\n"
                  "All objects have been deallocated\n"));
}

TEST_F(GhwObjects, KindNames) {
    // The index is the kind's number, so this table also pins the values 1 to 7, with an unknown
    // kind on either side.
    const char* names[] = {"<Unknown>", "GTexture", "GMaterial", "GImage",   "GEnvCube",
                           "GTarget",   "GFont",    "GMesh",     "<Unknown>"};
    for (uint32_t kind = 0; kind <= 8; ++kind) EXPECT_STREQ(Ghw::ObjectTypeName(kind), names[kind]) << kind;
    EXPECT_STREQ(Ghw::ObjectTypeName(0xFFFFFFFF), "<Unknown>");
}

TEST_F(GhwObjects, FormatNames) {
    struct Case {
        gfx8::Format format;
        const char* name;
    };
    // Direct3D numbers some formats in a small range and others, such as DXT3 and YUY2, by
    // four-character codes, so one short table indexed by value could not serve them all.
    const Case cases[] = {{0, "<Unknown>"},
                          {gfx8::FMT_X8R8G8B8, "D3DFMT_X8R8G8B8"},
                          {gfx8::FMT_D24S8, "D3DFMT_D24S8"},
                          {gfx8::FMT_DXT3, "D3DFMT_DXT3"},
                          {gfx8::FMT_R8G8B8, "D3DFMT_R8G8B8"},
                          {gfx8::FMT_X4R4G4B4, "D3DFMT_X4R4G4B4"},
                          {gfx8::FMT_A8P8, "D3DFMT_A8P8"},
                          {gfx8::FMT_W11V11U10, "D3DFMT_W11V11U10"},
                          {gfx8::FMT_D16_LOCKABLE, "D3DFMT_D16_LOCKABLE"},
                          {gfx8::FMT_D24X4S4, "D3DFMT_D24X4S4"},
                          {gfx8::FMT_INDEX32, "D3DFMT_INDEX32"},
                          {gfx8::FMT_YUY2, "D3DFMT_YUY2"},
                          {gfx8::FMT_UYVY, "D3DFMT_UYVY"},
                          {31, "<Unknown>"},
                          {72, "<Unknown>"},
                          {103, "<Unknown>"}};
    for (const Case& c : cases) EXPECT_STREQ(Ghw::FormatName(c.format), c.name) << c.format;
}

TEST_F(GhwObjects, SixDefaultMaterialsWithTheirFlags) {
    EXPECT_EQ(Ghw::GetDefaultMaterial(1), nullptr);  // none before a device
    Open();
    const uint32_t flags[6] = {0x80200, 0x221, 0x226, 0x228, 0x200021, 0x222};
    // Materials are numbered from 1 and the array from 0, so material 2 is checked against
    // flags[1], 0x221.
    for (int32_t i = 1; i <= 6; ++i) {
        GMaterial* m = Ghw::GetDefaultMaterial(i);
        ASSERT_NE(m, nullptr) << i;
        EXPECT_EQ(m->header.kind, kGMaterial);
        EXPECT_EQ(m->flags, flags[i - 1]);
        EXPECT_EQ(m->texture0, nullptr);
        EXPECT_TRUE(GMaterial::IsLive(m));
    }
    // Six fetches leave six alive: one object for each index and no other material.
    EXPECT_EQ(GObject::LiveCount(kGMaterial), 6u);
    for (int32_t index : {0, 7, 8, -1}) EXPECT_EQ(Ghw::GetDefaultMaterial(index), nullptr) << index;
}

TEST_F(GhwObjects, EmptyingTheListsMakesNewDefaults) {
    Open();
    GMaterial* old = Ghw::GetDefaultMaterial(1);
    // The reference is taken while the material still lives, because its serial is needed after
    // the object itself may no longer be read.
    const GObjectRef oldRef = gobject_Ref(&old->header);
    // One more beside the six defaults, which makes the 7 in the expected report.
    GMaterial* extra = GMaterial::Create(nullptr, 0x400);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(Ghw::DestroyAllObjects(), kGhwOk);
    GMaterial* fresh = Ghw::GetDefaultMaterial(1);
    ASSERT_NE(fresh, nullptr);
    // Serials rise with each new object, so they tell the new default from the old one even at an
    // equal address.
    EXPECT_GT(fresh->header.serial, oldRef.serial);
    EXPECT_FALSE(GMaterial::IsLive(oldRef));  // even where the address came back
    EXPECT_TRUE(GMaterial::IsLive(gobject_Ref(&fresh->header)));
    EXPECT_EQ(GObject::LiveCount(kGMaterial), 6u);
    EXPECT_TRUE(HasLogged("Call to: Ghw.DestroyAllObjects\n7 GMaterial objects remaining\n"));
}

TEST_F(GhwObjects, NoDefaultMaterialOnceTheDeviceIsGone) {
    Open();
    Ghw::Shutdown();
    for (int32_t i = 1; i <= 6; ++i) EXPECT_EQ(Ghw::GetDefaultMaterial(i), nullptr) << i;
    EXPECT_EQ(GObject::LiveCount(kGMaterial), 0u);
    // The default materials must go before the report, and the report comes before the device is
    // destroyed.
    EXPECT_TRUE(HasLogged("All objects have been deallocated\nDestroying device....\n"));
}

TEST_F(GhwObjects, ShutdownReportsWhatOutlivesIt) {
    Open();
    {
        // These live on the stack and end after Shutdown, which may therefore report them but must
        // not delete them.
        GObject font(kGFont), target(kGTarget);
        Ghw::Shutdown();
    }
    EXPECT_TRUE(HasLogged("1 GTarget objects remaining\n1 GFont objects remaining\nDestroying device....\n"));
}

TEST_F(GhwObjects, ReleasedMaterialsAreNoLongerLive) {
    Open();
    GMaterial* m = GMaterial::Create(nullptr, 0x200);
    EXPECT_EQ(GMaterial::Apply(m, 0), kGhwOk);
    EXPECT_EQ(GMaterial::Release(m), kGhwOk);
    // One Release was enough although the material had been applied, so applying it does not keep
    // it alive. From here on the same pointer must be refused.
    EXPECT_EQ(GMaterial::Release(m), kGhwNotLive);
    EXPECT_EQ(GMaterial::Apply(m, 0), kGhwNotLive);
    EXPECT_EQ(GMaterial::Apply(nullptr, 0), kGhwNotLive);
}

}  // namespace
