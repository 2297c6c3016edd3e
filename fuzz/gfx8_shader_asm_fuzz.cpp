// Assembles untrusted bytes as shader text. What assembles must decode
// (texbem apart, which the device refuses), be taken by the device on the
// null executor, run in the interpreter and translate to GLSL; what does
// not must hand back no code.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx8/core/report.h"
#include "platform/gfx8/gfx8.h"
#include "platform/gfx8/shader/glsl.h"
#include "platform/gfx8/shader/interp.h"
#include "platform/gfx8/shader/ir.h"
#include "platform/gfx8/x/gfx8x.h"

using namespace gfx8;
using namespace gfx8::shader;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// Process lifetime: one device on the null executor, kept with its root.
struct {
    int window;
    Root* root;
    Device* device;
} g_null;

Device* device() {
    if (!g_null.device) {
        gfx8_SetLogHook([](const char*) {});
        Root* root = g_null.root = gfx8_Create(SDK_VERSION);
        check(root != nullptr);
        PresentParameters pp{};
        pp.BackBufferWidth = 8;
        pp.BackBufferHeight = 8;
        pp.BackBufferFormat = FMT_X8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = SWAPEFFECT_COPY;
        pp.hDeviceWindow = &g_null.window;
        pp.Windowed = 1;
        check(root->CreateDevice(0, DEVTYPE_HAL, &g_null.window, CREATE_MIXED_VERTEXPROCESSING, &pp,
                                 &g_null.device) == OK);
    }
    return g_null.device;
}

// Reads stages 0 to 3 only, and hands back a colour from the coordinate.
class CheckedSampler : public Sampler {
public:
    void Sample(uint32_t stage, const float coord[3], float out[4]) override {
        check(stage < 4);
        for (int i = 0; i < 3; ++i) out[i] = std::isfinite(coord[i]) ? coord[i] - std::floor(coord[i]) : 0.0f;
        out[3] = 1.0f;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Device* dev = device();
    XBuffer* code = nullptr;
    XBuffer* errors = nullptr;
    const char* text = reinterpret_cast<const char*>(data);
    if (gfx8x_AssembleShader(text, static_cast<uint32_t>(size), 0, nullptr, &code, &errors) != OK) {
        check(code == nullptr);
        check(errors != nullptr);
        errors->Release();
        return 0;
    }
    check(errors == nullptr);
    const uint32_t* w = static_cast<const uint32_t*>(code->GetBufferPointer());
    const std::vector<uint32_t> words(w, w + code->GetBufferSize() / 4);
    code->Release();
    check(words.size() >= 2 && words[1] == words.size() * 4);

    Program p;
    std::string why;
    const bool decoded = ir_Decode(words.data(), words.size(), &p, &why);
    bool bem = false;
    for (size_t i = 2; i + kInstrWords <= words.size(); i += kInstrWords) {
        const uint8_t op = words[i] & 0xFF;
        bem |= op == OP_TEXBEM || op == OP_TEXBEML;
    }
    check(decoded != bem);

    uint32_t handle = 0;
    if (words[0] == kPsVersion) {
        check(dev->CreatePixelShader(words.data(), &handle) == (decoded ? OK : ERR_INVALIDCALL));
        if (handle) check(dev->DeletePixelShader(handle) == OK);
    } else {
        uint32_t decl[18] = {VSD_STREAM(0)};
        for (uint32_t r = 0; r < 16; ++r) decl[1 + r] = VSD_REG(r, VSDT_FLOAT4);
        decl[17] = VSD_END;
        check(dev->CreateVertexShader(decl, words.data(), &handle, 0) == OK);
        check(dev->DeleteVertexShader(handle) == OK);
    }
    if (!decoded) return 0;

    // Constants and inputs from the text's own bytes, with the values that
    // need care among them.
    static const float kSpecial[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 95.5f, -3.0f, 1e30f, -1e30f, INFINITY};
    float c[96][4], v[16][4];
    for (int i = 0; i < 96 * 4; ++i) c[i / 4][i % 4] = kSpecial[(size ? data[i % size] : 0) % 10];
    for (int i = 0; i < 16 * 4; ++i) v[i / 4][i % 4] = kSpecial[(size ? data[(i * 7) % size] : 0) % 10];
    std::string glsl;
    if (p.pixel) {
        PixelIn in{};
        std::memcpy(in.t, v, sizeof in.t);
        std::memcpy(in.v, v[4], sizeof in.v);
        in.projected[0] = 4;
        CheckedSampler s;
        float out[4];
        Interp::Pixel(p, c, in, &s, out);
        const PixelTarget t{{1, 2, 1, 2}, {0, 3, 0, 0}, 3, 3, 5};
        glsl_PixelSource(p, t, &glsl);
    } else {
        VertexOut out;
        Interp::Vertex(p, c, v, &out);
        for (float d : out.d[0]) check(!(d < 0.0f) && !(d > 1.0f));
        glsl_VertexSource(p, &glsl);
    }
    check(glsl.find("void main()") != std::string::npos);
    return 0;
}
