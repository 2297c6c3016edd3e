/*
 * Maps a Method value to printable text by using the value as an index into a constant table, with
 * "?" for a value outside the enum.
 */
#include "platform/gfx8/core/executor.h"

namespace gfx8 {

const char* exec_MethodName(Method m) {
    // The strings are matched to the enum by position alone, so a method added, removed or moved
    // in Method needs the same change at the same place here.
    static constexpr const char* kNames[] = {
        "CreateDevice",
        "Reset",
        "TestCooperativeLevel",
        "Present",
        "GetBackBuffer",
        "SetGammaRamp",
        "CreateTexture",
        "CreateCubeTexture",
        "CreateVertexBuffer",
        "CreateIndexBuffer",
        "CreateRenderTarget",
        "CreateDepthStencilSurface",
        "CreateImageSurface",
        "CopyRects",
        "SetRenderTarget",
        "GetRenderTarget",
        "GetDepthStencilSurface",
        "BeginScene",
        "EndScene",
        "Clear",
        "SetTransform",
        "MultiplyTransform",
        "SetViewport",
        "SetMaterial",
        "SetLight",
        "LightEnable",
        "SetRenderState",
        "SetTexture",
        "SetTextureStageState",
        "ValidateDevice",
        "DrawPrimitive",
        "DrawIndexedPrimitive",
        "DrawPrimitiveUP",
        "DrawIndexedPrimitiveUP",
        "CreateVertexShader",
        "SetVertexShader",
        "DeleteVertexShader",
        "SetVertexShaderConstant",
        "SetStreamSource",
        "SetIndices",
        "CreatePixelShader",
        "SetPixelShader",
        "DeletePixelShader",
        "SetPixelShaderConstant",
        "AddRef",
        "Release",
        "GetSurfaceLevel",
        "GetCubeMapSurface",
        "Lock",
        "Unlock",
        "LockRect",
        "UnlockRect",
    };
    // This compares only the number of entries. Two swapped names still compile and would mislabel
    // calls.
    static_assert(sizeof kNames / sizeof kNames[0] == static_cast<size_t>(Method::Count));
    // Method has an unsigned underlying type, so one upper bound is enough; Count itself also
    // yields "?".
    const size_t i = static_cast<size_t>(m);
    return i < static_cast<size_t>(Method::Count) ? kNames[i] : "?";
}

}  // namespace gfx8
