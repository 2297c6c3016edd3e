/*
 * Builds a fixed table of device profiles on first use and decides which one a new root object
 * gets. Each built-in starts as a copy of one 32-bit base and is then narrowed or altered in
 * place. An explicit choice is copied into a single slot beside the table, and while the chosen
 * flag is set that slot wins over the environment and the default. The next choice overwrites the
 * slot, so a reference to it shows the new values afterwards.
 */
#include "platform/gfx8/core/profile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/gfx8/core/core.h"
#include "platform/gfx8/core/report.h"

namespace gfx8 {

namespace {

// Replaces the whole list. A call may name at most kMaxProfileFormats formats, the size of the
// array; the longest one here, the default texture list, has 13 of 24.
void setList(FormatList* l, std::initializer_list<Format> formats) {
    l->count = 0;
    for (Format f : formats) l->formats[l->count++] = f;
}

// Closes the gaps in place: n trails i, so kept formats hold their order. Taking A8R8G8B8 out of
// {A8R8G8B8, X8R8G8B8, R5G6B5} leaves the other two at 0 and 1 with a count of 2; a format not in
// the list changes nothing.
void removeFrom(FormatList* l, Format f) {
    uint32_t n = 0;
    for (uint32_t i = 0; i < l->count; ++i)
        if (l->formats[i] != f) l->formats[n++] = l->formats[i];
    l->count = n;
}

// A name over 63 characters is cut, and gfx8_FindProfile would then no longer match the full name.
void setName(Profile* p, const char* name) { std::snprintf(p->name, sizeof p->name, "%s", name); }

void setIdentifier(AdapterIdentifier* id, uint32_t vendor, uint32_t device, uint32_t build) {
    std::memset(id, 0, sizeof *id);
    std::snprintf(id->Driver, sizeof id->Driver, "gfx8");
    std::snprintf(id->Description, sizeof id->Description, "gfx8 GL");
    // Each half of the two words is one part of the version, so build 4109 reads as 1.0.0.4109; a
    // build above 65535 would spill into the third part.
    id->DriverVersion.HighPart = 1 << 16;  // 1.0
    id->DriverVersion.LowPart = build;     // .0.build
    id->VendorId = vendor;
    id->DeviceId = device;
    id->DeviceIdentifier = {0x67667838u, 0x0001, 0x0001, {0x8A, 0x4C, 0x47, 0x4C, 0x00, 0x00, 0x00, 0x01}};
    id->WHQLLevel = 1;
}

// Sets the bit of each operation from TOP_DISABLE to TOP_LERP, both included, then clears the
// listed ones.
uint32_t allOpsBut(std::initializer_list<uint32_t> missing) {
    uint32_t caps = 0;
    for (uint32_t op = TOP_DISABLE; op <= TOP_LERP; ++op) caps |= TEXOPCAPS(op);
    for (uint32_t op : missing) caps &= ~TEXOPCAPS(op);
    return caps;
}

Profile makeDefault() {
    // Zeroed, so whatever is not set below is off: no multisample types, no rule tying depth to
    // colour bits, no scripted device loss.
    Profile p{};
    setName(&p, "default");
    p.adapterCount = 1;
    setIdentifier(&p.adapters[0].identifier, 0, 0, 1);
    Caps& c = p.caps;
    c.DeviceType = DEVTYPE_HAL;
    c.Caps2 = CAPS2_FULLSCREENGAMMA;
    c.PresentationIntervals = PRESENT_INTERVAL_ONE | PRESENT_INTERVAL_IMMEDIATE;
    c.DevCaps = DEVCAPS_DRAWPRIMTLVERTEX | DEVCAPS_DRAWPRIMITIVES2 | DEVCAPS_DRAWPRIMITIVES2EX |
                DEVCAPS_HWTRANSFORMANDLIGHT;
    c.RasterCaps = PRASTERCAPS_FOGTABLE | PRASTERCAPS_WFOG | PRASTERCAPS_FOGVERTEX | PRASTERCAPS_FOGRANGE;
    c.TextureCaps = PTEXTURECAPS_CUBEMAP;
    c.MaxTextureWidth = c.MaxTextureHeight = 2048;
    c.MaxTextureAspectRatio = 2048;
    c.MaxAnisotropy = 16;
    c.StencilCaps = 0xFF;  // every stencil operation
    c.FVFCaps = 8;         // texture coordinate sets
    c.TextureOpCaps = allOpsBut({TOP_PREMODULATE, TOP_BUMPENVMAP, TOP_BUMPENVMAPLUMINANCE});
    c.MaxTextureBlendStages = 8;
    c.MaxSimultaneousTextures = 4;
    c.MaxActiveLights = 8;
    c.MaxVertexBlendMatrices = 4;
    c.MaxVertexBlendMatrixIndex = 0;
    c.MaxPrimitiveCount = 0xFFFFF;
    c.MaxVertexIndex = 0xFFFF;
    c.MaxStreams = 1;
    c.MaxStreamStride = 255;
    c.VertexShaderVersion = VS_VERSION(1, 1);
    c.MaxVertexShaderConst = 96;
    c.PixelShaderVersion = PS_VERSION(1, 1);
    c.MaxPixelShaderValue = 1.0f;

    setList(&p.displayFormats, {FMT_X8R8G8B8, FMT_R5G6B5, FMT_X1R5G5B5});
    setList(&p.backBufferFormats, {FMT_X8R8G8B8, FMT_A8R8G8B8, FMT_R5G6B5, FMT_X1R5G5B5, FMT_A1R5G5B5});
    setList(&p.textureFormats,
            {FMT_A8R8G8B8, FMT_X8R8G8B8, FMT_R5G6B5, FMT_A4R4G4B4, FMT_A1R5G5B5, FMT_X1R5G5B5, FMT_L8, FMT_A8,
             FMT_DXT1, FMT_DXT2, FMT_DXT3, FMT_DXT4, FMT_DXT5});
    setList(&p.renderTargetFormats, {FMT_A8R8G8B8, FMT_X8R8G8B8, FMT_R5G6B5});
    setList(&p.depthFormats, {FMT_D16, FMT_D24S8, FMT_D24X8, FMT_D32});
    p.desktopBpp = 32;
    p.desktopWidth = 1024;
    p.desktopHeight = 768;
    p.refreshRate = 60;
    const ModeSize modes[] = {{512, 384},  {640, 480},  {800, 600},   {1024, 768},
                              {1152, 864}, {1280, 960}, {1280, 1024}, {1600, 1200}};
    // modeCount starts at 0 and doubles as the write index. Root offers each size in each display
    // format, so these 8 sizes and 3 formats make 24 modes.
    for (const ModeSize& m : modes) p.modes[p.modeCount++] = m;
    p.textureMemory = 256u << 20;
    p.maxSystemMemTextureSize = 8192;
    p.validate = gfx8_ValidateDefault;
    p.strict = true;
    return p;
}

// The lists and desktopBpp must change together: for 16 bits root_DesktopFormat answers R5G6B5,
// and a windowed device needs that format among the back buffers.
void makeSixteenBit(Profile* p) {
    p->desktopBpp = 16;
    setList(&p->displayFormats, {FMT_R5G6B5, FMT_X1R5G5B5});
    setList(&p->backBufferFormats, {FMT_R5G6B5, FMT_X1R5G5B5, FMT_A1R5G5B5});
    setList(&p->textureFormats, {FMT_A4R4G4B4, FMT_R5G6B5, FMT_A1R5G5B5, FMT_X1R5G5B5, FMT_L8, FMT_A8,
                                 FMT_DXT1, FMT_DXT3, FMT_DXT5});
    setList(&p->renderTargetFormats, {FMT_R5G6B5, FMT_X1R5G5B5});
    setList(&p->depthFormats, {FMT_D16, FMT_D15S1});
    p->depthMatchesColorBits = true;
}

// Clearing the flag alone would still advertise vertex shader 1.1 and 96 constants, so all three
// go together.
void withoutHardwareTnL(Caps* c) {
    c->DevCaps &= ~DEVCAPS_HWTRANSFORMANDLIGHT;
    c->VertexShaderVersion = VS_VERSION(0, 0);
    c->MaxVertexShaderConst = 0;
}

constexpr uint32_t kBuiltinCount = 8;

// Process lifetime: the built-in profiles, and the explicit choice.
struct Profiles {
    Profile builtin[kBuiltinCount];
    bool chosen = false;
    Profile choice{};
    bool warnedEnv = false;

    // Entry 0 must stay the untouched base, because gfx8_DefaultProfile returns it. An entry added
    // without its own name would keep "default" and never be found, as the search stops at entry
    // 0.
    Profiles() {
        const Profile base = makeDefault();
        for (Profile& p : builtin) p = base;
        setName(&builtin[1], "16-bit only");
        makeSixteenBit(&builtin[1]);
        setName(&builtin[2], "no A8R8G8B8 render target");
        removeFrom(&builtin[2].renderTargetFormats, FMT_A8R8G8B8);
        setName(&builtin[3], "multisample");
        // Bit n stands for n samples, so this is 4 + 16 = 20 and allows two or four.
        builtin[3].multiSampleMask = 1u << 2 | 1u << 4;
        setName(&builtin[4], "no hardware T&L");
        withoutHardwareTnL(&builtin[4].caps);
        setName(&builtin[5], "picky validator");
        builtin[5].validate = gfx8_ValidatePicky;
        setName(&builtin[6], "nv 0x0110");
        setIdentifier(&builtin[6].adapters[0].identifier, 0x10DE, 0x0110, 4109);
        Profile& fx = builtin[7];
        setName(&fx, "3dfx dev 5");
        setIdentifier(&fx.adapters[0].identifier, 0x121A, 0x0005, 1);
        makeSixteenBit(&fx);
        withoutHardwareTnL(&fx.caps);
        fx.caps.PixelShaderVersion = PS_VERSION(0, 0);
        fx.caps.MaxTextureWidth = fx.caps.MaxTextureHeight = 256;
        fx.caps.MaxTextureAspectRatio = 8;
        fx.caps.MaxSimultaneousTextures = 2;
        fx.caps.MaxTextureBlendStages = 3;
        fx.caps.TextureCaps &= ~PTEXTURECAPS_CUBEMAP;
        fx.textureMemory = 16u << 20;
    }
};

Profiles& profiles() {
    // Built by the first call, so code running during static initialisation also gets a filled
    // table.
    static Profiles p;
    return p;
}

}  // namespace

const Profile& gfx8_DefaultProfile() { return profiles().builtin[0]; }

// Compares whole names, case included, and looks only at the built-ins; a record set with
// gfx8_SetProfileRecord is not found by its name.
const Profile* gfx8_FindProfile(const char* name) {
    if (!name) return nullptr;
    for (const Profile& p : profiles().builtin)
        if (std::strcmp(p.name, name) == 0) return &p;
    return nullptr;
}

bool gfx8_SetProfile(const char* name) {
    Profiles& ps = profiles();
    if (!name) {
        // Only the flag changes; the old contents of choice stay but are not read while it is
        // false.
        ps.chosen = false;
        return true;
    }
    const Profile* p = gfx8_FindProfile(name);
    if (!p) return false;
    ps.choice = *p;
    ps.chosen = true;
    return true;
}

void gfx8_SetProfileRecord(const Profile& profile) {
    Profiles& ps = profiles();
    ps.choice = profile;
    // The counts are cut to the array sizes so that loops over the record stay inside it: 30
    // display formats become the first 24.
    if (ps.choice.adapterCount > kMaxAdapters) ps.choice.adapterCount = kMaxAdapters;
    if (ps.choice.modeCount > kMaxProfileModes) ps.choice.modeCount = kMaxProfileModes;
    for (FormatList* l : {&ps.choice.displayFormats, &ps.choice.backBufferFormats, &ps.choice.textureFormats,
                          &ps.choice.renderTargetFormats, &ps.choice.depthFormats})
        if (l->count > kMaxProfileFormats) l->count = kMaxProfileFormats;
    // Gives every active profile a predicate that can be called without a null test.
    if (!ps.choice.validate) ps.choice.validate = gfx8_ValidateDefault;
    ps.chosen = true;
}

const Profile& gfx8_ActiveProfile() {
    Profiles& ps = profiles();
    if (ps.chosen) return ps.choice;
    // An unset or empty variable leads quietly to the default. An unknown name is noted once per
    // process, although the variable is read again on each call made without an explicit choice.
    if (const char* env = std::getenv("GFX8_PROFILE"); env && *env) {
        if (const Profile* p = gfx8_FindProfile(env)) return *p;
        if (!ps.warnedEnv) gfx8_Note("GFX8_PROFILE \"%s\" is not a profile; using the default", env);
        ps.warnedEnv = true;
    }
    return gfx8_DefaultProfile();
}

uint32_t gfx8_DesktopBpp() { return gfx8_ActiveProfile().desktopBpp; }

void gfx8_ScriptDeviceLoss(Device* device, uint32_t afterPresents, uint32_t lostCalls) {
    if (!device) return;
    DeviceCore* c = CoreAccess::Core(device);
    c->presentsToLoss = afterPresents;
    c->lostCalls = lostCalls;
}

}  // namespace gfx8
