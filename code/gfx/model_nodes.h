// The matrices each segment of a render model is drawn with: the caller's
// per-segment input matrices with the model's own node animation applied
// (spinning and driven parts, scaled parts, parts that face the camera),
// each pivot carried along its parent chain, the visibility kept and the
// object's matrix multiplied in.
//
// Visibility: element 15 (row 3, column 3) of a segment's matrix; 0.0 hides
// the segment, anything else shows it.
//
// A node record, 92 bytes per segment in segment order: u32 flags at 0 (0x1
// animated, 0x2 spin, 0x4 driven, 0x8 driven in the order Z, X, Y instead of
// Y, X, Z, 0x10 uniform scale, 0x20 per-axis scale, 0x100 faces the camera,
// 0x200 faces it about the vertical axis only); u8 parent at 4; u8 segment
// at 5; u32 frame at 8 (an index into the model's render matrices, 0 none);
// spin rates in turns a second about Y, X, Z as floats at 12, 16, 20; or the
// driven angles about Y, X, Z as animated values at 12, 20, 28 (1/16384 of a
// turn); the scales along X (or uniform), Y, Z as animated values at 36, 44,
// 52 (8.8 factors).
#pragma once

#include <cstdint>

#include "gfx/model_file.h"
#include "runtime/math_render.h"

constexpr uint32_t kNodeAnimated = 0x1, kNodeSpin = 0x2, kNodeDriven = 0x4, kNodeDrivenZXY = 0x8,
                   kNodeUniformScale = 0x10, kNodeAxisScale = 0x20, kNodeFacesCamera = 0x100,
                   kNodeUpright = 0x200;
enum : uint32_t {
    kNodeFlags = 0,
    kNodeParent = 4,
    kNodeSegment = 5,
    kNodeFrame = 8,
    kNodeSpinY = 12,
    kNodeSpinX = 16,
    kNodeSpinZ = 20,
    kNodeRotY = 12,
    kNodeRotX = 20,
    kNodeRotZ = 28,
    kNodeScaleX = 36,
    kNodeScaleY = 44,
    kNodeScaleZ = 52,
};

// The segments' matrices for a draw of rmodel from inputs (one per segment)
// and the optional object matrix. Without node records and object the
// inputs themselves come back; otherwise the shared result array, valid
// until the next call. A node whose parent index is not below its own is a
// root: its pivot stays where the model has it (a plain root with its pivot
// at the origin draws with its input matrix). Every node, the
// camera-facing ones too, takes its pivot, input matrix and visibility from
// the segment its record names.
const RenderMatrix* model_ComputeNodeMatrices(const ModelRModel* rmodel, const RenderMatrix* inputs,
                                              const RenderMatrix* object);
// The result array, as the last computation left it.
RenderMatrix* model_GetNodeMatrices();
