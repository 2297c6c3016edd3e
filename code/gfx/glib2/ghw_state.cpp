// The render-state cache: seventeen states wanted for the next draw and
// last sent, flushed in a fixed order, only what differs unless a scene
// start or a present forced everything; and the state entry points beside
// it (fog setups and colour, texture-coordinate modes, alpha reference,
// texture factor, cull winding, overrides, the viewport).
#include <bit>
#include <cmath>

#include "gfx/glib2/ghw_local.h"

namespace {

// Keeps the render states wanted for the next draw beside those last sent, and FlushRenderState
// sends the difference. SetFogColor and SetStateFlags put the fog colour in the wanted set, where
// it waits for a flush, while alpha reference, texture-coordinate modes and fog setups go straight
// to the device. SetFogRange only stores two fog setups; SetStateFlags picks one and sends it. Fog
// distances and densities are kept as the bit patterns of their floats, because Direct3D 8 takes
// render states as 32-bit words.
uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }

// Modes 0 to 3 let every pixel pass. Modes 4 and 5 compare the reference 0 as less than the stored
// value, so they pass where the stencil is not zero. REPLACE writes that reference: mode 1 sets
// the stencil to 0 wherever it draws. A mode above 5 sends nothing.
void stencil_Send(gfx8::Device* d, uint32_t mode) {
    if (mode > 5) return;
    const uint32_t func = mode >= 4 ? gfx8::CMP_LESS : gfx8::CMP_ALWAYS;
    static constexpr uint32_t kOps[6] = {gfx8::STENCILOP_KEEP,    gfx8::STENCILOP_REPLACE,
                                         gfx8::STENCILOP_INCRSAT, gfx8::STENCILOP_DECRSAT,
                                         gfx8::STENCILOP_REPLACE, gfx8::STENCILOP_KEEP};
    d->SetRenderState(gfx8::RS_STENCILFUNC, func);
    d->SetRenderState(gfx8::RS_STENCILREF, 0);
    d->SetRenderState(gfx8::RS_STENCILMASK, 0xFFFFFFFF);
    if (mode == 0) d->SetRenderState(gfx8::RS_STENCILWRITEMASK, 0xFFFFFFFF);
    // Fail and pass get the same operation, so in mode 4 the stencil becomes 0 whether or not the
    // stencil test passed.
    d->SetRenderState(gfx8::RS_STENCILFAIL, kOps[mode]);
    d->SetRenderState(gfx8::RS_STENCILPASS, kOps[mode]);
}

// Fog setups are not part of the cached set, so all six words are sent without comparison.
void fog_Send(gfx8::Device* d, const FogParams& f) {
    d->SetRenderState(gfx8::RS_FOGTABLEMODE, f.tableMode);
    d->SetRenderState(gfx8::RS_FOGVERTEXMODE, f.vertexMode);
    d->SetRenderState(gfx8::RS_FOGSTART, f.start);
    d->SetRenderState(gfx8::RS_FOGEND, f.end);
    d->SetRenderState(gfx8::RS_FOGDENSITY, f.density);
    d->SetRenderState(gfx8::RS_RANGEFOGENABLE, f.rangeFog);
}

}  // namespace

namespace Ghw {

void FlushRenderState() {
    GhwRecord& g = ghw_Object;
    gfx8::Device* d = g.m_pDevice;
    // Without a device the force flag and m_Current stay as they are, so nothing is taken as sent.
    if (d == nullptr) return;
    const RenderStateSet& w = g.m_Wanted;
    const RenderStateSet& c = g.m_Current;
    const bool all = g.m_bForceStates != 0;
    auto changed = [&](uint32_t wanted, uint32_t current) { return all || wanted != current; };
    if (changed(w.zWrite, c.zWrite)) d->SetRenderState(gfx8::RS_ZWRITEENABLE, w.zWrite ? 1 : 0);
    // No depth test is expressed as CMP_ALWAYS, because Direct3D writes no depth once the depth
    // buffer is disabled. A change of m_ZFunc alone is not noticed here; it is sent when zTest
    // changes or the states are forced.
    if (changed(w.zTest, c.zTest)) d->SetRenderState(gfx8::RS_ZFUNC, w.zTest ? g.m_ZFunc : gfx8::CMP_ALWAYS);
    if (changed(w.fog, c.fog)) d->SetRenderState(gfx8::RS_FOGENABLE, w.fog ? 1 : 0);
    if (changed(w.alphaTest, c.alphaTest)) d->SetRenderState(gfx8::RS_ALPHATESTENABLE, w.alphaTest ? 1 : 0);
    if (changed(w.specular, c.specular)) d->SetRenderState(gfx8::RS_SPECULARENABLE, w.specular ? 1 : 0);
    if (changed(w.textureFactor, c.textureFactor)) d->SetRenderState(gfx8::RS_TEXTUREFACTOR, w.textureFactor);
    if (changed(w.cullMode, c.cullMode)) d->SetRenderState(gfx8::RS_CULLMODE, w.cullMode);
    for (uint32_t stage = 0; stage < 4; ++stage) {
        if (!changed(w.stageFilter[stage], c.stageFilter[stage])) continue;
        const uint32_t filter = w.stageFilter[stage] ? gfx8::TEXF_LINEAR : gfx8::TEXF_POINT;
        d->SetTextureStageState(stage, gfx8::TSS_MINFILTER, filter);
        d->SetTextureStageState(stage, gfx8::TSS_MAGFILTER, filter);
        // Mipmaps stay on point filtering whichever filter the stage wants.
        d->SetTextureStageState(stage, gfx8::TSS_MIPFILTER, gfx8::TEXF_POINT);
    }
    for (uint32_t stage = 0; stage < 4; ++stage) {
        if (!changed(w.stageClamp[stage], c.stageClamp[stage])) continue;
        const uint32_t address = w.stageClamp[stage] ? gfx8::TADDRESS_CLAMP : gfx8::TADDRESS_WRAP;
        d->SetTextureStageState(stage, gfx8::TSS_ADDRESSU, address);
        d->SetTextureStageState(stage, gfx8::TSS_ADDRESSV, address);
        d->SetTextureStageState(stage, gfx8::TSS_ADDRESSW, address);
    }
    // A device without stencil bits gets no stencil states, though the mode is still recorded as
    // current below.
    if (g.m_StencilBits != 0 && changed(w.stencilMode, c.stencilMode)) stencil_Send(d, w.stencilMode);
    if (changed(w.fogColor, c.fogColor)) d->SetRenderState(gfx8::RS_FOGCOLOR, w.fogColor);
    // Copied only after all comparisons, since w and c refer to these same sets.
    g.m_Current = g.m_Wanted;
    g.m_bForceStates = 0;
}

void SetFogColor(uint32_t colour) {
    // Two copies are kept: SetStateFlags goes back to this one when its flags ask for the caller's
    // colour, while the wanted one is what the next flush sends.
    ghw_Module.fogColor = colour;
    ghw_Object.m_Wanted.fogColor = colour;
}

uint32_t SetTextureFactor(uint32_t value) {
    // Only the module's copy changes. FlushRenderState reads m_Wanted.textureFactor, so this value
    // alone does not reach the device.
    ghw_Module.textureFactor = value;
    return value;
}

void SetAlphaRef(int32_t reference) {
    ghw_Module.alphaRef = reference;
    gfx8::Device* d = ghw_Object.m_pDevice;
    if (d == nullptr) return;
    // A negative reference turns the test round: 128 passes alpha above 128, -128 passes alpha of
    // 128 or less. The unsigned subtraction has no overflow, even for the smallest int32_t.
    if (reference < 0) {
        d->SetRenderState(gfx8::RS_ALPHAFUNC, gfx8::CMP_LESSEQUAL);
        d->SetRenderState(gfx8::RS_ALPHAREF, 0u - static_cast<uint32_t>(reference));
    } else {
        d->SetRenderState(gfx8::RS_ALPHAFUNC, gfx8::CMP_GREATER);
        d->SetRenderState(gfx8::RS_ALPHAREF, static_cast<uint32_t>(reference));
    }
}

uint32_t SetCullWinding(uint32_t value) {
    ghw_Object.m_bCullClockwise = value;
    return value;
}

int32_t SetStateOverride(uint32_t index, uint32_t value) {
    if (index < 1 || index > 6) return kGhwFailed;
    ghw_Object.m_StateOverride[index] = value;
    // 0xFFFFFFFF as the value switches the override off.
    ghw_Object.m_bStateOverride[index] = value != 0xFFFFFFFF ? 1 : 0;
    return kGhwOk;
}

void SetStageOp(uint32_t stage, uint32_t mode, const gfx8::Matrix* matrix) {
    // Only stages 0 to 7 have a remembered mode; any other stage is no stage.
    if (stage > 7) return;
    gfx8::Device* d = ghw_Object.m_pDevice;
    uint32_t& remembered = ghw_Module.stageMode[stage];
    // A mode equal to the remembered one sends nothing, so code that sets these stage states
    // directly leaves the memory out of step with the device.
    if (mode != remembered && d != nullptr) {
        auto set = [&](uint32_t tci, uint32_t ttf) {
            d->SetTextureStageState(stage, gfx8::TSS_TEXCOORDINDEX, tci);
            d->SetTextureStageState(stage, gfx8::TSS_TEXTURETRANSFORMFLAGS, ttf);
        };
        auto generate = [&](uint32_t ttf, uint32_t tci) {
            d->SetTextureStageState(stage, gfx8::TSS_TEXTURETRANSFORMFLAGS, ttf);
            d->SetTextureStageState(stage, gfx8::TSS_TEXCOORDINDEX, tci);
        };
        // With the projected flag the first two coordinates are divided by the third.
        constexpr uint32_t kProjected3 = gfx8::TTFF_COUNT3 | gfx8::TTFF_PROJECTED;
        switch (mode) {
            case 1:
                set(stage, gfx8::TTFF_DISABLE);
                break;
            case 2:
            case 3:
            case 4:
            // Modes 2 to 5 read coordinate sets 0 to 3 on whatever stage is given: mode 4 uses set
            // 2.
            case 5:
                set(mode - 2, gfx8::TTFF_DISABLE);
                break;
            case 8:
                set(stage, gfx8::TTFF_COUNT2);
                break;
            case 9:
                set(stage, gfx8::TTFF_COUNT3);
                break;
            case 12:
                generate(gfx8::TTFF_COUNT2, gfx8::TSS_TCI_CAMERASPACEPOSITION);
                break;
            case 13:
                generate(gfx8::TTFF_COUNT3, gfx8::TSS_TCI_CAMERASPACEPOSITION);
                break;
            case 14:
                generate(kProjected3, gfx8::TSS_TCI_CAMERASPACEPOSITION);
                break;
            case 16:
                generate(gfx8::TTFF_COUNT2, gfx8::TSS_TCI_CAMERASPACEREFLECTIONVECTOR);
                break;
            case 17:
                generate(gfx8::TTFF_COUNT3, gfx8::TSS_TCI_CAMERASPACEREFLECTIONVECTOR);
                break;
            case 18:
                generate(kProjected3, gfx8::TSS_TCI_CAMERASPACEREFLECTIONVECTOR);
                break;
            default:
                break;
        }
    }
    // Remembered even without a device or for a mode the switch does not know.
    remembered = mode;
    // The matrix is sent on every call that brings one, also when the mode is unchanged.
    if (matrix != nullptr && d != nullptr) d->SetTransform(gfx8::TS_TEXTURE0 + stage, matrix);
}

void SetStateFlags(uint32_t flags) {
    GhwModule& m = ghw_Module;
    gfx8::Device* d = ghw_Object.m_pDevice;
    // The upper bits choose the fog setup, the low two the colour. Going from 5 to 6 changes only
    // the colour, so no setup is sent; going from 5 to 9 differs above the low bits and sends the
    // one for 8.
    if (((flags ^ m.stateFlags) & 0xFFFFFFFC) != 0 && d != nullptr) {
        switch (flags & 0xFFFFFFFC) {
            case 0:
                fog_Send(d, m.fog[0]);
                break;
            case 4:
                fog_Send(d, m.fog[1]);
                break;
            case 8:
                d->SetRenderState(gfx8::RS_FOGTABLEMODE, gfx8::FOG_NONE);
                d->SetRenderState(gfx8::RS_FOGVERTEXMODE, gfx8::FOG_NONE);
                break;
            default:
                break;
        }
    }
    uint32_t& fogColor = ghw_Object.m_Wanted.fogColor;
    // Low bits of 0 give the caller's colour, 1 grey, 2 black and 3 white. Flags of 12 and above
    // leave the wanted colour alone.
    switch (flags) {
        case 0:
        case 4:
        case 8:
            fogColor = m.fogColor;
            break;
        case 1:
        case 5:
        case 9:
            fogColor = 0xFF7F7F7F;
            break;
        case 2:
        case 6:
        case 10:
            fogColor = 0xFF000000;
            break;
        case 3:
        case 7:
        case 11:
            fogColor = 0xFFFFFFFF;
            break;
        default:
            break;
    }
    m.stateFlags = flags;
}

// Nothing is sent from here. A new range reaches the device when SetStateFlags next changes the
// upper bits.
void SetFogRange(float start, float end, int32_t linear) {
    FogParams* f = ghw_Module.fog;
    // Linear fog divides by end minus start, so equal distances are replaced by a fixed range one
    // unit long.
    if (start == end) {
        for (int i = 0; i < 2; ++i)
            f[i] = FogParams{gfx8::FOG_NONE, gfx8::FOG_LINEAR, 0, bits(1000.0f), bits(1001.0f), bits(0.0f)};
        return;
    }
    if (linear) {
        f[0] = FogParams{gfx8::FOG_NONE, gfx8::FOG_LINEAR, 1, bits(start), bits(end), bits(0.0f)};
        // The second setup ends three times as far away: a range of 10 to 100 becomes 10 to 300.
        f[1] = FogParams{gfx8::FOG_NONE, gfx8::FOG_LINEAR, 1, bits(start), bits(end * 3.0f), bits(0.0f)};
        return;
    }
    // At the fog's end the factor is 1/64.
    const float k = std::log(64.0f);
    const bool table = ghw_Module.deviceCaps.fogTable != 0;
    for (int i = 0; i < 2; ++i) {
        // Exactly one of the two modes is exponential, the table one if the device's caps offer
        // it, otherwise the vertex one.
        f[i].tableMode = table ? gfx8::FOG_EXP : gfx8::FOG_NONE;
        f[i].vertexMode = table ? gfx8::FOG_NONE : gfx8::FOG_EXP;
        f[i].rangeFog = 0;
    }
    // The factor is exp(-density * distance) and k is about 4.159. An end of 100 gives a density
    // of 0.0416, and the second setup's 0.0139 reaches the same 1/64 at 300. The stored start and
    // end keep their old words, which exponential fog does not use.
    f[0].density = bits(k / end);
    f[1].density = bits(k / (3.0f * end));
}

void GetViewportRect(GhwRect* rect) {
    if (rect == nullptr) return;
    *rect = GhwRect{};
    gfx8::Device* d = ghw_Object.m_pDevice;
    gfx8::Viewport vp{};
    // The rectangle was zeroed before this, so a caller without a device or viewport gets an empty
    // one. On success right and bottom lie one past the last pixel: x 10 and width 100 give right
    // 110.
    if (d == nullptr || gfx8::Failed(d->GetViewport(&vp))) return;
    const int32_t x = static_cast<int32_t>(vp.X), y = static_cast<int32_t>(vp.Y);
    *rect = GhwRect{x, y, x + static_cast<int32_t>(vp.Width), y + static_cast<int32_t>(vp.Height)};
}

}  // namespace Ghw
