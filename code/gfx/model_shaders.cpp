// The model shader set: texts assembled with the device layer's assembler,
// shaders created on the graphics layer's device.
#include "gfx/model_shaders.h"

#include <cstdio>
#include <cstring>

#include "gfx/glib2/ghw.h"
#include "gfx/model_file.h"
#include "gfx/model_shader_fragments.h"
#include "platform/gfx8/x/gfx8x.h"

// Mission lifetime.
ModelShaders gpm_Shaders;
uint32_t ModelDeclTangent;
uint32_t ModelDeclPalette;

// Forgets the handles without deleting them, so a set that still exists on a device has to go
// through both release functions first.
void gpm_ResetShaders() {
    gpm_Shaders = ModelShaders{};
    ModelDeclTangent = ModelDeclPalette = 0;
}

// The low digits of a middle word name the register it feeds: 0x40020003 fills v3 and 0x40040005
// fills v5. A skips v1 and v2, which hold weights and bones in B and C, so normal, colour and
// coordinates sit in the same registers in all three.
const uint32_t kModelDeclA[kModelDeclarationLength] = {0x20000000, 0x40020000, 0x40020003,
                                                       0x40040005, 0x40010007, 0x40010008,
                                                       0x40020009, 0x4002000A, 0xFFFFFFFF};
const uint32_t kModelDeclB[kModelDeclarationLength] = {0x20000000, 0x40020000, 0x40020001,
                                                       0x40040002, 0x40020003, 0x40040005,
                                                       0x40010007, 0x40010008, 0xFFFFFFFF};
// Differs from B in a single word, 0x40050002 for 0x40040002. Both describe the same 60-byte
// vertex, so a change to its layout has to be made in both tables.
const uint32_t kModelDeclC[kModelDeclarationLength] = {0x20000000, 0x40020000, 0x40020001,
                                                       0x40050002, 0x40020003, 0x40040005,
                                                       0x40010007, 0x40010008, 0xFFFFFFFF};

namespace {

constexpr uint32_t kUsageSoftware = gfx8::USAGE_VS_SOFTWAREPROCESSING;

// The one text buffer every vertex shader is composed in; the longest text
// is under 2 KB.
char g_text[4096];

void logFailure(const char* name, int n) {
    char line[96];
    std::snprintf(line, sizeof line, "Model shader %s%02d does not assemble\n", name, n);
    Ghw::Log(line);
}

// The compiled code of text, or null (the assembler logs the bad line).
gfx8::XBuffer* assemble(const char* text, uint32_t length) {
    // On success the buffer belongs to the caller, who has to Release it.
    gfx8::XBuffer* code = nullptr;
    if (gfx8::gfx8x_AssembleShader(text, length, 0, nullptr, &code, nullptr) != gfx8::OK) return nullptr;
    return code;
}

// ModelVS<n> composed in the shared buffer and assembled; null when it
// does not assemble.
gfx8::XBuffer* assembleVertexShader(int n) {
    // A composition that does not fit gives length 0 and is logged like a failed assembly. The
    // next call overwrites g_text, so each text has to be assembled before another is composed.
    const uint32_t length = gpm_ComposeModelVs(n, g_text, sizeof g_text);
    gfx8::XBuffer* code = length ? assemble(g_text, length) : nullptr;
    if (!code) logFailure("ModelVS", n);
    return code;
}

// Points into the code buffer, so the buffer may be released only after the device has created the
// shader from it.
const uint32_t* functionOf(gfx8::XBuffer* code) { return static_cast<const uint32_t*>(code->GetBufferPointer()); }

void releaseAll(gfx8::XBuffer** codes, int count) {
    for (int i = 0; i < count; ++i)
        if (codes[i]) codes[i]->Release();
}

void setSoftware(gfx8::Device* d, bool on) { d->SetRenderState(gfx8::RS_SOFTWAREVERTEXPROCESSING, on ? 1 : 0); }

// A handle, or 0 when the device refuses it.
uint32_t createVertexShader(gfx8::Device* d, const uint32_t* declaration, const uint32_t* function,
                            uint32_t usage) {
    uint32_t handle = 0;
    if (d->CreateVertexShader(declaration, function, &handle, usage) != gfx8::OK) return 0;
    return handle;
}

}  // namespace

void gpm_CreateVertexShaders() {
    gfx8::Device* d = Ghw::GetDevice();
    if (!d) return;
    const ModelFileWords& caps = gpm_File;
    const bool hwShaders = caps.hwVertexShaders != 0;
    const bool hwTnL = caps.hwTnL != 0;
    const uint32_t usage = hwShaders ? 0 : kUsageSoftware;

    gfx8::XBuffer* rigid[kModelRigidVertexShaderCount] = {};
    for (int n = 1; n <= kModelRigidVertexShaderCount; ++n) {
        rigid[n - 1] = assembleVertexShader(n);
        if (!rigid[n - 1]) {
            // Only the entries before the failed one hold code: when ModelVS04 fails, n - 1 = 3
            // releases entries 0 to 2. The handles in use have not been touched yet.
            releaseAll(rigid, n - 1);
            return;
        }
    }

    // Drops the skinned and both declaration handles too, so the early return further down leaves
    // zeros and no stale handles.
    gpm_ReleaseVertexShaders();
    setSoftware(d, !hwShaders);
    for (int n = 1; n <= kModelRigidVertexShaderCount; ++n)
        gpm_Shaders.vs[n - 1] = createVertexShader(d, kModelDeclA, functionOf(rigid[n - 1]), usage);

    setSoftware(d, !hwTnL);
    // With no function this shader feeds the fixed-function pipeline, so hwTnL decides its usage
    // and not hwVertexShaders: with hwTnL 1 and hwVertexShaders 0 it gets usage 0 while the rigid
    // shaders get software usage.
    ModelDeclTangent = createVertexShader(d, kModelDeclA, nullptr, hwTnL ? 0 : kUsageSoftware);
    setSoftware(d, false);
    // The render state is back at 0 and the code released before the check below, so its return
    // leaves neither behind.
    releaseAll(rigid, kModelRigidVertexShaderCount);
    if (!ModelDeclTangent) return;

    constexpr int kSkinned = kModelVertexShaderCount - kModelRigidVertexShaderCount;
    gfx8::XBuffer* skinned[kSkinned] = {};
    // Entry i is ModelVS16 + i and fills vs[15 + i]: i = 0 makes ModelVS16, i = 8 makes ModelVS24.
    // A null entry is passed over below and its handle stays 0.
    for (int i = 0; i < kSkinned; ++i) skinned[i] = assembleVertexShader(kModelRigidVertexShaderCount + 1 + i);
    setSoftware(d, !hwShaders);
    for (int i = 0; i < kSkinned; ++i)
        if (skinned[i])
            gpm_Shaders.vs[kModelRigidVertexShaderCount + i] =
                createVertexShader(d, kModelDeclB, functionOf(skinned[i]), usage);

    // Hardware indexed blending needs both capabilities; with either missing, ModelDeclPalette is
    // made for software processing.
    const bool hwBlending = hwTnL && caps.paletteSkinning != 0;
    setSoftware(d, !hwBlending);
    ModelDeclPalette = createVertexShader(d, kModelDeclC, nullptr, hwBlending ? 0 : kUsageSoftware);
    setSoftware(d, false);
    releaseAll(skinned, kSkinned);
}

void gpm_CreatePixelShaders() {
    // Comes before the capability test, so a device without pixel shaders ends up with zero
    // handles.
    gpm_ReleasePixelShaders();
    gfx8::Device* d = Ghw::GetDevice();
    if (!d || !gpm_File.hwPixelShaders) return;
    for (int n = 1; n <= kModelPixelShaderCount; ++n) {
        const char* text = gpm_ModelPsText[n - 1];
        gfx8::XBuffer* code = assemble(text, static_cast<uint32_t>(std::strlen(text)));
        if (!code) {
            logFailure("ModelPS", n);
            continue;
        }
        // The slot is written only on success; a refused shader leaves the 0 from the release
        // above, and the code is released either way.
        uint32_t handle = 0;
        if (d->CreatePixelShader(functionOf(code), &handle) == gfx8::OK) gpm_Shaders.ps[n - 1] = handle;
        code->Release();
    }
}

void gpm_ReleasePixelShaders() {
    gfx8::Device* d = Ghw::GetDevice();
    for (uint32_t& h : gpm_Shaders.ps) {
        // Without a device the handle is only zeroed. The zero also keeps a second release from
        // deleting it again.
        if (h && d) d->DeletePixelShader(h);
        h = 0;
    }
}

void gpm_ReleaseVertexShaders() {
    gfx8::Device* d = Ghw::GetDevice();
    // Gathers the addresses of 24 + 2 handles so that one loop treats the array and the two
    // separate declaration handles alike. A further declaration shader needs a place here too.
    uint32_t* handles[kModelVertexShaderCount + 2];
    for (int i = 0; i < kModelVertexShaderCount; ++i) handles[i] = &gpm_Shaders.vs[i];
    handles[kModelVertexShaderCount] = &ModelDeclTangent;
    handles[kModelVertexShaderCount + 1] = &ModelDeclPalette;
    for (uint32_t* h : handles) {
        if (*h && d) d->DeleteVertexShader(*h);
        *h = 0;
    }
}
