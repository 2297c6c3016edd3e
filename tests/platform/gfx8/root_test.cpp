// The root object: creation, adapters, checks, caps, profiles, CreateDevice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "gfx8_fixture.h"
#include "platform/gfx8/core/format.h"

using namespace gfx8;
using gfx8test::FakeWindow;
using gfx8test::WindowedParams;

namespace {

// Checks the root object through return codes and filled-in structs: reference counts, adapter
// identifiers, caps, format and multisample answers, display modes and device creation. A profile
// decides what the root reports, so a test that wants other hardware sets the profile first and
// then creates a root to question. The helpers keep their results in the fixture's root, params
// and dev, which the test bodies then inspect. NewRoot has to run before Create, because Create
// calls through root without testing it. Tables of cases drive the larger tests, and a streamed
// name or value tells which row failed.
class Gfx8Root : public gfx8test::Gfx8Test {
protected:
    Root* NewRoot() {
        root = gfx8_Create(SDK_VERSION);
        return root;
    }
    // Takes pp by value and hands CreateDevice the copy in params, so whatever the call fills in
    // can be read from params while the caller's struct keeps its values for the next attempt. The
    // previous device is released and dev set to null first; otherwise a failed creation could
    // leave dev pointing at a released device.
    int32_t Create(PresentParameters pp, uint32_t flags = CREATE_MIXED_VERTEXPROCESSING) {
        if (dev) dev->Release();
        dev = nullptr;
        params = pp;
        return root->CreateDevice(0, DEVTYPE_HAL, FakeWindow(), flags, &params, &dev);
    }
};

TEST_F(Gfx8Root, CreatedOnlyWithItsVersion) {
    EXPECT_EQ(gfx8_Create(219), nullptr);
    EXPECT_EQ(gfx8_Create(0), nullptr);
    ASSERT_NE(NewRoot(), nullptr);
}

TEST_F(Gfx8Root, ReleaseLoopReachesZero) {
    Root* r = gfx8_Create(SDK_VERSION);
    ASSERT_NE(r, nullptr);
    // A new root starts with one reference, so the first AddRef gives 2 and the second 3.
    EXPECT_EQ(r->AddRef(), 2u);
    EXPECT_EQ(r->AddRef(), 3u);
    uint32_t counts[4] = {}, n = 0;
    uint32_t c;
    // Release returns the count that is left, so three references give 2, 1, 0 and the loop stops
    // with n at 3. The n < 4 bound keeps the writes inside counts: a count that never reached zero
    // would end the loop with n at 4 and fail the check below.
    do {
        c = r->Release();
        counts[n++] = c;
    } while (c && n < 4);
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(counts[0], 2u);
    EXPECT_EQ(counts[1], 1u);
    EXPECT_EQ(counts[2], 0u);
}

TEST_F(Gfx8Root, DefaultAdapterIdentifier) {
    ASSERT_NE(NewRoot(), nullptr);
    EXPECT_EQ(root->GetAdapterCount(), 1u);
    AdapterIdentifier id;
    ASSERT_EQ(root->GetAdapterIdentifier(0, 0, &id), OK);
    EXPECT_STREQ(id.Description, "gfx8 GL");
    EXPECT_EQ(id.VendorId, 0u);
    EXPECT_EQ(id.WHQLLevel, 1u);
    ASSERT_EQ(root->GetAdapterIdentifier(0, ENUM_NO_WHQL_LEVEL, &id), OK);
    EXPECT_EQ(id.WHQLLevel, 0u);  // not read without the level
    // With a single adapter, index 0 is the sole valid one. An index past the end, an unsupported
    // flag value and a null output pointer each give ERR_INVALIDCALL.
    EXPECT_EQ(root->GetAdapterIdentifier(1, 0, &id), ERR_INVALIDCALL);
    EXPECT_EQ(root->GetAdapterIdentifier(0, 4, &id), ERR_INVALIDCALL);
    EXPECT_EQ(root->GetAdapterIdentifier(0, 0, nullptr), ERR_INVALIDCALL);
}

// Every identifier field the device-creation quirk rules read can be set.
TEST_F(Gfx8Root, ProfileSetsEveryIdentifierField) {
    Profile p = gfx8_DefaultProfile();
    p.adapterCount = 2;
    AdapterIdentifier& a = p.adapters[1].identifier;
    // Starting from adapter 0's identifier gives the second adapter a filled-in record, which the
    // lines below then change field by field.
    a = p.adapters[0].identifier;
    std::strcpy(a.Description, "second");
    std::strcpy(a.Driver, "drv");
    a.VendorId = 0x8086;
    a.DeviceId = 0x7800;
    a.SubSysId = 0x01001092;
    a.Revision = 3;
    a.DriverVersion = {0x000A028A, 0x00060005};
    a.DeviceIdentifier = {0xD7B70EE0u, 0x4340, 0x11CF, {0x7D, 0x63, 0x01, 0x20, 0xA5, 0xC2, 0xC9, 0x35}};
    a.WHQLLevel = 0;
    // The two adapters get different failure modes in one profile, which shows that the setting is
    // kept per adapter. Adapter 0 can then be read with ENUM_NO_WHQL_LEVEL but fails with flags 0,
    // while adapter 1 reads normally.
    p.adapters[0].identifierFailure = IDENTIFIER_FAILS_WITH_WHQL;
    p.adapters[1].identifierFailure = IDENTIFIER_READS;
    gfx8_SetProfileRecord(p);
    ASSERT_NE(NewRoot(), nullptr);
    EXPECT_EQ(root->GetAdapterCount(), 2u);
    AdapterIdentifier id;
    EXPECT_EQ(root->GetAdapterIdentifier(0, ENUM_NO_WHQL_LEVEL, &id), OK);
    EXPECT_EQ(root->GetAdapterIdentifier(0, 0, &id), ERR_FAIL);
    ASSERT_EQ(root->GetAdapterIdentifier(1, 0, &id), OK);
    EXPECT_STREQ(id.Description, "second");
    EXPECT_STREQ(id.Driver, "drv");
    EXPECT_EQ(id.VendorId, 0x8086u);
    EXPECT_EQ(id.DeviceId, 0x7800u);
    EXPECT_EQ(id.SubSysId, 0x01001092u);
    // The low 16 bits of 0x000A028A are 0x028A, which is 650 in decimal. The mask drops the 0x000A
    // in the upper half.
    EXPECT_EQ(id.DriverVersion.LowPart & 0xFFFF, 650u);
    EXPECT_EQ(id.DeviceIdentifier.Data1, 0xD7B70EE0u);
    EXPECT_EQ(id.DeviceIdentifier.Data4[7], 0x35);
    EXPECT_EQ(id.WHQLLevel, 0u);
    // With IDENTIFIER_FAILS even the ENUM_NO_WHQL_LEVEL call that worked above returns ERR_FAIL.
    // The changed record is installed again and read through a root created afterwards.
    p.adapters[0].identifierFailure = IDENTIFIER_FAILS;
    gfx8_SetProfileRecord(p);
    Root* other = gfx8_Create(SDK_VERSION);
    EXPECT_EQ(other->GetAdapterIdentifier(0, ENUM_NO_WHQL_LEVEL, &id), ERR_FAIL);
    other->Release();
}

TEST_F(Gfx8Root, SwitchingProfiles) {
    // Each row pairs a built-in profile name with a test of what sets that profile apart. The
    // lambdas must capture nothing, since they are stored as plain function pointers. Row order
    // matters too: the checks after the loop expect the last row's profile to be still active, so
    // a row added at the end means changing them.
    const struct {
        const char* name;
        bool (*check)(Root*);
    } cases[] = {
        {"default",
         [](Root* r) {
             Caps c;
             r->GetDeviceCaps(0, DEVTYPE_HAL, &c);
             return (c.DevCaps & DEVCAPS_HWTRANSFORMANDLIGHT) && c.MaxSimultaneousTextures == 4;
         }},
        {"16-bit only",
         [](Root* r) {
             DisplayMode m;
             r->GetAdapterDisplayMode(0, &m);
             return m.Format == FMT_R5G6B5 &&
                    r->CheckDeviceType(0, DEVTYPE_HAL, FMT_X8R8G8B8, FMT_X8R8G8B8, 0) == ERR_NOTAVAILABLE;
         }},
        {"no A8R8G8B8 render target",
         [](Root* r) {
             return r->CheckDeviceFormat(0, DEVTYPE_HAL, FMT_X8R8G8B8, USAGE_RENDERTARGET, RTYPE_TEXTURE,
                                         FMT_A8R8G8B8) == ERR_NOTAVAILABLE;
         }},
        {"multisample",
         [](Root* r) { return r->CheckDeviceMultiSampleType(0, DEVTYPE_HAL, FMT_X8R8G8B8, 1, 4) == OK; }},
        {"no hardware T&L",
         [](Root* r) {
             Caps c;
             r->GetDeviceCaps(0, DEVTYPE_HAL, &c);
             // The low word of VertexShaderVersion holds the version number, so the mask ignores
             // the tag in the high word and zero there means no vertex shader support.
             return !(c.DevCaps & DEVCAPS_HWTRANSFORMANDLIGHT) && (c.VertexShaderVersion & 0xFFFF) == 0;
         }},
        {"picky validator", [](Root* r) { return r->GetAdapterCount() == 1; }},
        {"nv 0x0110",
         [](Root* r) {
             AdapterIdentifier id;
             r->GetAdapterIdentifier(0, 0, &id);
             // The ids differ from the default profile's, but the description stays the same text,
             // so code that tells these cards apart has to use the ids.
             return id.VendorId == 0x10DE && id.DeviceId == 0x0110 &&
                    std::strcmp(id.Description, "gfx8 GL") == 0;
         }},
        {"3dfx dev 5",
         [](Root* r) {
             AdapterIdentifier id;
             Caps c;
             r->GetAdapterIdentifier(0, 0, &id);
             r->GetDeviceCaps(0, DEVTYPE_HAL, &c);
             return id.VendorId == 0x121A && id.DeviceId == 5 && c.MaxTextureWidth == 256;
         }},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(gfx8_SetProfile(c.name)) << c.name;
        EXPECT_STREQ(gfx8_ActiveProfile().name, c.name);
        Root* r = gfx8_Create(SDK_VERSION);
        EXPECT_TRUE(c.check(r)) << c.name;
        r->Release();
    }
    // An unknown name is reported by the return value and leaves the active profile alone, so the
    // desktop depth below is still that of the last row.
    EXPECT_FALSE(gfx8_SetProfile("no such card"));
    EXPECT_STREQ(gfx8_ActiveProfile().name, "3dfx dev 5");  // unchanged
    EXPECT_EQ(gfx8_DesktopBpp(), 16u);
}

TEST_F(Gfx8Root, EnvironmentChoosesTheProfile) {
    // Passing null drops any explicit choice, so that the environment variable counts again. The
    // variable is set after this call and still takes effect, so it is looked up later than the
    // reset.
    gfx8_SetProfile(nullptr);
    setenv("GFX8_PROFILE", "picky validator", 1);
    EXPECT_STREQ(gfx8_ActiveProfile().name, "picky validator");
    gfx8_SetProfile("16-bit only");  // an explicit choice wins
    EXPECT_STREQ(gfx8_ActiveProfile().name, "16-bit only");
    gfx8_SetProfile(nullptr);
    // A name in the variable that matches no profile falls back to the default profile, just as an
    // unset variable does.
    setenv("GFX8_PROFILE", "unknown", 1);
    EXPECT_STREQ(gfx8_ActiveProfile().name, "default");
    // The variable belongs to the whole process, so leaving it set could change the profile seen
    // by tests that run later.
    unsetenv("GFX8_PROFILE");
    EXPECT_STREQ(gfx8_ActiveProfile().name, "default");
}

TEST_F(Gfx8Root, DefaultCaps) {
    ASSERT_NE(NewRoot(), nullptr);
    Caps c;
    ASSERT_EQ(root->GetDeviceCaps(0, DEVTYPE_HAL, &c), OK);
    // This is an exact comparison, as is the one for TextureCaps, so adding a capability bit to
    // the default profile fails here until the expected value is updated. The TextureOpCaps and
    // RasterCaps checks look at single bits and tolerate others.
    EXPECT_EQ(c.DevCaps, DEVCAPS_DRAWPRIMTLVERTEX | DEVCAPS_DRAWPRIMITIVES2 | DEVCAPS_DRAWPRIMITIVES2EX |
                             DEVCAPS_HWTRANSFORMANDLIGHT);
    EXPECT_EQ(c.TextureCaps, PTEXTURECAPS_CUBEMAP);
    EXPECT_TRUE(c.TextureOpCaps & TEXOPCAPS(TOP_DISABLE));
    EXPECT_TRUE(c.TextureOpCaps & TEXOPCAPS(TOP_DOTPRODUCT3));
    EXPECT_FALSE(c.TextureOpCaps & TEXOPCAPS(TOP_PREMODULATE));
    EXPECT_FALSE(c.TextureOpCaps & TEXOPCAPS(TOP_BUMPENVMAP));
    EXPECT_FALSE(c.TextureOpCaps & TEXOPCAPS(TOP_BUMPENVMAPLUMINANCE));
    EXPECT_TRUE(c.RasterCaps & PRASTERCAPS_FOGTABLE);
    EXPECT_TRUE(c.RasterCaps & PRASTERCAPS_WFOG);
    EXPECT_EQ(c.Caps2, CAPS2_FULLSCREENGAMMA);
    EXPECT_EQ(c.MaxTextureWidth, 2048u);
    EXPECT_EQ(c.MaxTextureAspectRatio, 2048u);
    // The two texture limits are separate: eight blend stages can be described, but no more than
    // four textures can be used at once.
    EXPECT_EQ(c.MaxSimultaneousTextures, 4u);
    EXPECT_EQ(c.MaxTextureBlendStages, 8u);
    EXPECT_EQ(c.MaxActiveLights, 8u);
    EXPECT_EQ(c.MaxStreams, 1u);
    EXPECT_EQ(c.MaxVertexBlendMatrices, 4u);
    EXPECT_EQ(c.MaxVertexBlendMatrixIndex, 0u);
    // The high word 0xFFFE marks a vertex shader version and the low word 0x0101 means 1.1. The
    // pixel shader value below is built the same way with 0xFFFF as its tag.
    EXPECT_EQ(c.VertexShaderVersion, 0xFFFE0101u);
    EXPECT_EQ(c.MaxVertexShaderConst, 96u);
    EXPECT_EQ(c.PixelShaderVersion, 0xFFFF0101u);
    EXPECT_EQ(c.MaxPixelShaderValue, 1.0f);
    EXPECT_EQ(c.MaxVertexIndex, 0xFFFFu);
    // The error codes are distinct: a valid adapter without the asked device type gives
    // ERR_NOTAVAILABLE, while an adapter index out of range gives ERR_INVALIDCALL.
    EXPECT_EQ(root->GetDeviceCaps(0, DEVTYPE_REF, &c), ERR_NOTAVAILABLE);
    EXPECT_EQ(root->GetDeviceCaps(1, DEVTYPE_HAL, &c), ERR_INVALIDCALL);
}

TEST_F(Gfx8Root, DeviceTypeAndFormatChecks) {
    ASSERT_NE(NewRoot(), nullptr);
    // In full screen the back buffer may add alpha to the display format, as with X8R8G8B8 and
    // A8R8G8B8 or X1R5G5B5 and A1R5G5B5, but a change of colour layout, such as X8R8G8B8 with
    // R5G6B5, is refused.
    const struct {
        Format display, backBuffer;
        int32_t windowed;
        int32_t result;
    } types[] = {
        {FMT_X8R8G8B8, FMT_X8R8G8B8, 1, OK},
        {FMT_X8R8G8B8, FMT_A8R8G8B8, 1, ERR_NOTAVAILABLE},  // not in a window
        {FMT_X8R8G8B8, FMT_A8R8G8B8, 0, OK},
        {FMT_R5G6B5, FMT_R5G6B5, 1, ERR_NOTAVAILABLE},  // the desktop is 32-bit
        {FMT_R5G6B5, FMT_R5G6B5, 0, OK},
        {FMT_X1R5G5B5, FMT_A1R5G5B5, 0, OK},
        {FMT_X8R8G8B8, FMT_R5G6B5, 0, ERR_NOTAVAILABLE},
        {FMT_X4R4G4B4, FMT_A4R4G4B4, 0, ERR_NOTAVAILABLE},
    };
    for (const auto& t : types)
        EXPECT_EQ(root->CheckDeviceType(0, DEVTYPE_HAL, t.display, t.backBuffer, t.windowed), t.result)
            << fmt_Name(t.display) << " " << fmt_Name(t.backBuffer) << " " << t.windowed;

    // The answer depends on usage, resource type and format together. D24S8 passes as a depth
    // surface but not as a depth texture, and A8R8G8B8 passes as a cube texture but not as a
    // volume. Asking for render target and depth usage at once is an invalid call rather than an
    // unavailable format.
    const struct {
        uint32_t usage, type;
        Format format;
        int32_t result;
    } formats[] = {
        {0, RTYPE_TEXTURE, FMT_DXT3, OK},
        {0, RTYPE_TEXTURE, FMT_DXT1, OK},
        {0, RTYPE_TEXTURE, FMT_L8, OK},
        {0, RTYPE_TEXTURE, FMT_P8, ERR_NOTAVAILABLE},
        {0, RTYPE_CUBETEXTURE, FMT_A8R8G8B8, OK},
        {0, RTYPE_VOLUMETEXTURE, FMT_A8R8G8B8, ERR_NOTAVAILABLE},
        {USAGE_RENDERTARGET, RTYPE_TEXTURE, FMT_A8R8G8B8, OK},
        {USAGE_RENDERTARGET, RTYPE_CUBETEXTURE, FMT_X8R8G8B8, OK},
        {USAGE_RENDERTARGET, RTYPE_TEXTURE, FMT_A4R4G4B4, ERR_NOTAVAILABLE},
        {USAGE_DEPTHSTENCIL, RTYPE_SURFACE, FMT_D24S8, OK},
        {USAGE_DEPTHSTENCIL, RTYPE_SURFACE, FMT_D16, OK},
        {USAGE_DEPTHSTENCIL, RTYPE_SURFACE, FMT_D15S1, ERR_NOTAVAILABLE},
        {USAGE_DEPTHSTENCIL, RTYPE_TEXTURE, FMT_D24S8, ERR_NOTAVAILABLE},
        {USAGE_RENDERTARGET | USAGE_DEPTHSTENCIL, RTYPE_SURFACE, FMT_D24S8, ERR_INVALIDCALL},
        {0, RTYPE_INDEXBUFFER, FMT_INDEX16, OK},
    };
    for (const auto& f : formats)
        EXPECT_EQ(root->CheckDeviceFormat(0, DEVTYPE_HAL, FMT_X8R8G8B8, f.usage, f.type, f.format), f.result)
            << fmt_Name(f.format) << " usage " << f.usage << " type " << f.type;
    // The table above shows that a DXT3 texture is accepted, so the next three failures come from
    // the one argument that differs: the adapter format, the device type or the adapter index.
    EXPECT_EQ(root->CheckDeviceFormat(0, DEVTYPE_HAL, FMT_A8R8G8B8, 0, RTYPE_TEXTURE, FMT_DXT3),
              ERR_INVALIDCALL);
    EXPECT_EQ(root->CheckDeviceFormat(0, DEVTYPE_REF, FMT_X8R8G8B8, 0, RTYPE_TEXTURE, FMT_DXT3),
              ERR_NOTAVAILABLE);
    EXPECT_EQ(root->CheckDeviceFormat(2, DEVTYPE_HAL, FMT_X8R8G8B8, 0, RTYPE_TEXTURE, FMT_DXT3),
              ERR_INVALIDCALL);
    EXPECT_EQ(root->CheckDepthStencilMatch(0, DEVTYPE_HAL, FMT_X8R8G8B8, FMT_X8R8G8B8, FMT_D24S8), OK);
    // A 16-bit render target may be paired with a 32-bit depth format here; the profile with a
    // 16-bit desktop is stricter.
    EXPECT_EQ(root->CheckDepthStencilMatch(0, DEVTYPE_HAL, FMT_X8R8G8B8, FMT_R5G6B5, FMT_D32), OK);
    EXPECT_EQ(root->CheckDepthStencilMatch(0, DEVTYPE_HAL, FMT_X8R8G8B8, FMT_X8R8G8B8, FMT_D24X4S4),
              ERR_NOTAVAILABLE);
}

TEST_F(Gfx8Root, SixteenBitDepthMatchesColourBits) {
    gfx8_SetProfile("16-bit only");
    ASSERT_NE(NewRoot(), nullptr);
    // The answers are the reverse of the default profile's: D15S1 is now accepted and D24S8
    // refused. The adapter format follows the desktop as well, so X8R8G8B8 becomes an invalid call
    // in the last two checks while R5G6B5 works.
    EXPECT_EQ(root->CheckDepthStencilMatch(0, DEVTYPE_HAL, FMT_R5G6B5, FMT_R5G6B5, FMT_D16), OK);
    EXPECT_EQ(root->CheckDepthStencilMatch(0, DEVTYPE_HAL, FMT_R5G6B5, FMT_R5G6B5, FMT_D15S1), OK);
    EXPECT_EQ(root->CheckDepthStencilMatch(0, DEVTYPE_HAL, FMT_R5G6B5, FMT_R5G6B5, FMT_D24S8),
              ERR_NOTAVAILABLE);
    EXPECT_EQ(root->CheckDeviceFormat(0, DEVTYPE_HAL, FMT_X8R8G8B8, 0, RTYPE_TEXTURE, FMT_DXT3),
              ERR_INVALIDCALL);
    EXPECT_EQ(root->CheckDeviceFormat(0, DEVTYPE_HAL, FMT_R5G6B5, 0, RTYPE_TEXTURE, FMT_DXT3), OK);
}

TEST_F(Gfx8Root, MultisampleMasks) {
    ASSERT_NE(NewRoot(), nullptr);
    for (uint32_t n = 2; n <= 16; ++n)
        EXPECT_EQ(root->CheckDeviceMultiSampleType(0, DEVTYPE_HAL, FMT_X8R8G8B8, 1, n), ERR_NOTAVAILABLE)
            << n;
    // Zero samples means no multisampling, which is accepted even when each count from 2 to 16 is
    // refused.
    EXPECT_EQ(root->CheckDeviceMultiSampleType(0, DEVTYPE_HAL, FMT_X8R8G8B8, 1, 0), OK);
    root->Release();

    Profile p = gfx8_DefaultProfile();
    // Bit n of the mask stands for n samples, so this value offers 2, 6 and 16. The loop below
    // asks for each count and sets the same bit on success, which should rebuild 0x10044 exactly,
    // with no extra or missing counts.
    p.multiSampleMask = 1u << 2 | 1u << 6 | 1u << 16;
    gfx8_SetProfileRecord(p);
    root = gfx8_Create(SDK_VERSION);
    uint32_t mask = 0;
    for (uint32_t n = 2; n <= 16; ++n)
        if (root->CheckDeviceMultiSampleType(0, DEVTYPE_HAL, FMT_A8R8G8B8, 0, n) == OK) mask |= 1u << n;
    EXPECT_EQ(mask, p.multiSampleMask);
    // Counts of 1 and 17 lie outside the accepted values and are invalid calls. The DXT1 check
    // uses 2, which the mask does offer, so its ERR_NOTAVAILABLE is due to the format.
    EXPECT_EQ(root->CheckDeviceMultiSampleType(0, DEVTYPE_HAL, FMT_X8R8G8B8, 1, 1), ERR_INVALIDCALL);
    EXPECT_EQ(root->CheckDeviceMultiSampleType(0, DEVTYPE_HAL, FMT_X8R8G8B8, 1, 17), ERR_INVALIDCALL);
    EXPECT_EQ(root->CheckDeviceMultiSampleType(0, DEVTYPE_HAL, FMT_DXT1, 1, 2), ERR_NOTAVAILABLE);
}

TEST_F(Gfx8Root, AdapterModes) {
    ASSERT_NE(NewRoot(), nullptr);
    const uint32_t n = root->GetAdapterModeCount(0);
    EXPECT_EQ(n, 8u * 3u);
    DisplayMode m;
    ASSERT_EQ(root->EnumAdapterModes(0, 0, &m), OK);
    EXPECT_EQ(m.Width, 512u);
    EXPECT_EQ(m.Format, FMT_X8R8G8B8);
    // There are 24 modes, so valid indices run from 0 to 23. Index 24, equal to the count, is
    // already an error.
    ASSERT_EQ(root->EnumAdapterModes(0, n - 1, &m), OK);
    EXPECT_EQ(m.Width, 1600u);
    EXPECT_EQ(m.Format, FMT_X1R5G5B5);
    EXPECT_EQ(root->EnumAdapterModes(0, n, &m), ERR_INVALIDCALL);
    ASSERT_EQ(root->GetAdapterDisplayMode(0, &m), OK);
    EXPECT_EQ(m.Format, FMT_X8R8G8B8);
}

// Fields not assigned here stay zero through the empty initializer. Passing FMT_UNKNOWN as depth
// turns the automatic depth buffer off. The immediate presentation interval is accepted for these
// full-screen cases but refused for a windowed device.
PresentParameters fullScreen(uint32_t w, uint32_t h, Format bb, Format depth) {
    PresentParameters pp{};
    pp.BackBufferWidth = w;
    pp.BackBufferHeight = h;
    pp.BackBufferFormat = bb;
    pp.BackBufferCount = 1;
    pp.SwapEffect = SWAPEFFECT_DISCARD;
    pp.hDeviceWindow = FakeWindow();
    pp.EnableAutoDepthStencil = depth != FMT_UNKNOWN;
    pp.AutoDepthStencilFormat = depth;
    pp.FullScreen_PresentationInterval = PRESENT_INTERVAL_IMMEDIATE;
    return pp;
}

TEST_F(Gfx8Root, CreateDeviceChecks) {
    ASSERT_NE(NewRoot(), nullptr);
    // Applies a change to fresh windowed parameters that are accepted as they stand, so a refused
    // row can be traced to its own change.
    auto with = [](auto change) {
        PresentParameters pp = WindowedParams();
        change(pp);
        return pp;
    };
    // CreateDevice reports unsupported settings as ERR_INVALIDCALL, even where the matching check
    // function says ERR_NOTAVAILABLE, as for A8R8G8B8 in a window or a D15S1 depth buffer. The
    // flag rows show that exactly one vertex processing flag is required: both none and two are
    // refused.
    const struct {
        const char* name;
        PresentParameters pp;
        uint32_t flags;
        int32_t result;
    } cases[] = {
        {"windowed", WindowedParams(), CREATE_MIXED_VERTEXPROCESSING, OK},
        {"software", WindowedParams(), CREATE_SOFTWARE_VERTEXPROCESSING, OK},
        {"two processing flags", WindowedParams(),
         CREATE_MIXED_VERTEXPROCESSING | CREATE_SOFTWARE_VERTEXPROCESSING, ERR_INVALIDCALL},
        {"no processing flag", WindowedParams(), 0, ERR_INVALIDCALL},
        {"full screen", fullScreen(1024, 768, FMT_A8R8G8B8, FMT_D24S8), CREATE_MIXED_VERTEXPROCESSING, OK},
        {"full screen 16-bit", fullScreen(640, 480, FMT_R5G6B5, FMT_D16), CREATE_MIXED_VERTEXPROCESSING, OK},
        {"unlisted mode", fullScreen(1000, 700, FMT_X8R8G8B8, FMT_D24S8), CREATE_MIXED_VERTEXPROCESSING,
         ERR_INVALIDCALL},
        {"A8R8G8B8 in a window", with([](PresentParameters& p) { p.BackBufferFormat = FMT_A8R8G8B8; }),
         CREATE_MIXED_VERTEXPROCESSING, ERR_INVALIDCALL},
        {"unsupported depth", with([](PresentParameters& p) { p.AutoDepthStencilFormat = FMT_D15S1; }),
         CREATE_MIXED_VERTEXPROCESSING, ERR_INVALIDCALL},
        {"multisample unsupported", with([](PresentParameters& p) {
             p.MultiSampleType = 4;
             // Multisampling requires this swap effect, so setting it leaves the unsupported
             // sample count as the reason for the refusal.
             p.SwapEffect = SWAPEFFECT_DISCARD;
         }),
         CREATE_MIXED_VERTEXPROCESSING, ERR_INVALIDCALL},
        {"interval in a window",
         with([](PresentParameters& p) { p.FullScreen_PresentationInterval = PRESENT_INTERVAL_IMMEDIATE; }),
         CREATE_MIXED_VERTEXPROCESSING, ERR_INVALIDCALL},
        {"bad swap effect", with([](PresentParameters& p) { p.SwapEffect = 4; }),
         CREATE_MIXED_VERTEXPROCESSING, ERR_INVALIDCALL},
        {"four back buffers", with([](PresentParameters& p) { p.BackBufferCount = 4; }),
         CREATE_MIXED_VERTEXPROCESSING, ERR_INVALIDCALL},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Create(c.pp, c.flags), c.result) << c.name;
        // Create sets dev to null before each attempt, so this also proves that a failed call
        // hands back no device.
        EXPECT_EQ(dev != nullptr, c.result == OK) << c.name;
    }
    PresentParameters pp = WindowedParams();
    pp.hDeviceWindow = nullptr;
    // Neither the focus window nor the parameters name a window, so there is nothing to present
    // to. The calls below pass a window again and vary the device type, the adapter index and the
    // parameter pointer. They go straight to root, without the release that Create does first.
    EXPECT_EQ(root->CreateDevice(0, DEVTYPE_HAL, nullptr, CREATE_MIXED_VERTEXPROCESSING, &pp, &dev),
              ERR_INVALIDCALL);
    EXPECT_EQ(root->CreateDevice(0, DEVTYPE_REF, FakeWindow(), CREATE_MIXED_VERTEXPROCESSING, &pp, &dev),
              ERR_NOTAVAILABLE);
    EXPECT_EQ(root->CreateDevice(1, DEVTYPE_HAL, FakeWindow(), CREATE_MIXED_VERTEXPROCESSING, &pp, &dev),
              ERR_INVALIDCALL);
    EXPECT_EQ(root->CreateDevice(0, DEVTYPE_HAL, FakeWindow(), CREATE_MIXED_VERTEXPROCESSING, nullptr, &dev),
              ERR_INVALIDCALL);
}

TEST_F(Gfx8Root, CreateDeviceFillsInThePresentParameters) {
    ASSERT_NE(NewRoot(), nullptr);
    PresentParameters pp = WindowedParams(0, 0);
    pp.BackBufferCount = 0;
    pp.hDeviceWindow = nullptr;  // the focus window serves
    ASSERT_EQ(Create(pp), OK);
    // The results are read from params, the copy that CreateDevice wrote to; pp still holds the
    // zeros. Zero width and height become 1024 by 768, zero back buffers become one, and the null
    // window becomes the focus window.
    EXPECT_EQ(params.BackBufferWidth, 1024u);  // the desktop, as the null executor knows no window sizes
    EXPECT_EQ(params.BackBufferHeight, 768u);
    EXPECT_EQ(params.BackBufferCount, 1u);
    EXPECT_EQ(params.hDeviceWindow, FakeWindow());
    Surface* bb = nullptr;
    ASSERT_EQ(dev->GetBackBuffer(0, BACKBUFFER_TYPE_MONO, &bb), OK);
    SurfaceDesc d;
    bb->GetDesc(&d);
    EXPECT_EQ(d.Width, 1024u);
    EXPECT_EQ(d.Format, FMT_X8R8G8B8);
    EXPECT_EQ(d.Usage, USAGE_RENDERTARGET);
    bb->Release();
    // The count was raised to one, so index 0 is the sole back buffer.
    EXPECT_EQ(dev->GetBackBuffer(1, BACKBUFFER_TYPE_MONO, &bb), ERR_INVALIDCALL);
    CreationParameters cp;
    ASSERT_EQ(dev->GetCreationParameters(&cp), OK);
    EXPECT_EQ(cp.BehaviorFlags, static_cast<uint32_t>(CREATE_MIXED_VERTEXPROCESSING));
    // 256 shifted left by 20 is 268,435,456 bytes, or 256 MiB.
    EXPECT_EQ(dev->GetAvailableTextureMem(), 256u << 20);
}

// The profiles that the device-creation fall-backs rely on.
TEST_F(Gfx8Root, ProfilesDriveTheFallbacks) {
    gfx8_SetProfile("no hardware T&L");
    ASSERT_NE(NewRoot(), nullptr);
    // Mixed and hardware processing both fail with ERR_NOTAVAILABLE, which a caller can tell from
    // the ERR_INVALIDCALL of bad parameters before it retries with software processing.
    EXPECT_EQ(Create(WindowedParams(), CREATE_MIXED_VERTEXPROCESSING), ERR_NOTAVAILABLE);
    EXPECT_EQ(Create(WindowedParams(), CREATE_HARDWARE_VERTEXPROCESSING), ERR_NOTAVAILABLE);
    EXPECT_EQ(Create(WindowedParams(), CREATE_SOFTWARE_VERTEXPROCESSING), OK);
    uint32_t v = 0;
    dev->GetRenderState(RS_SOFTWAREVERTEXPROCESSING, &v);
    // A device created for software processing starts with this render state already on.
    EXPECT_EQ(v, 1u);
    dev->Release();
    // Create releases dev when it isn't null, so keeping the old pointer would release the same
    // device twice in the next part.
    dev = nullptr;
    // Drops references until the count is zero. After that root must not be used until NewRoot
    // assigns a new one.
    while (root->Release()) {
    }

    gfx8_SetProfile("multisample");
    ASSERT_NE(NewRoot(), nullptr);
    PresentParameters pp = WindowedParams();
    pp.MultiSampleType = 4;
    EXPECT_EQ(Create(pp), ERR_INVALIDCALL);  // multisampling needs DISCARD
    pp.SwapEffect = SWAPEFFECT_DISCARD;
    EXPECT_EQ(Create(pp), OK);
    // The profile offers 4 samples but not 3, so the sample count alone causes this failure; the
    // swap effect is still DISCARD from the successful attempt.
    pp.MultiSampleType = 3;
    EXPECT_EQ(Create(pp), ERR_INVALIDCALL);
}

}  // namespace
