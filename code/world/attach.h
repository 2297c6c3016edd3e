// Model attach points and object lights: an attach point of a model placed
// by a matrix as a world pose or a world matrix (through the model's
// animated nodes), and the dynamic lights of an object's light points.
//
// An attach point (48 bytes): offset 3 x i32 16.16 at 0, direction 3 x i32
// 16.16 at 12 (both in the frame of its node, world axes), node i32 at 24
// (-1 node 0), name of 16 at 32. A light point (48 bytes): animation byte
// at 0 with its data to 11, position 3 x f32 in the model's render frame at
// 12, radius f32 at 24, room byte at 28.
#pragma once

#include <cstdint>

#include "runtime/math_fixed.h"

struct DCB;
struct ModelRecord;

enum : uint32_t {
    kAttachOffset = 0,
    kAttachDirection = 12,
    kAttachNode = 24,
    kAttachName = 32,
    kLightPointAnim = 0,
    kLightPointPos = 12,
    kLightPointRadius = 24,
    kLightPointRoom = 28,
};
// A room word's decoration index lies in its bits 20 and up, its room
// number in bits 12..16.
constexpr uint32_t kRoomWordIndexShift = 20;

// The attach point of 0-based index of the model, none out of range.
const uint8_t* model_GetAttachPoint(const ModelRecord* model, int32_t index);
// The point's world pose (position and yaw, pitch, roll) and, when asked,
// its world direction (16.16), the model placed by objectMatrix; without a
// definition the object's own pose (direction untouched).
void model_GetAttachPointPose(FixPose* pose, const FixMatrix* objectMatrix, FixVec* direction, DCB* object,
                              const uint8_t* point, const ModelRecord* model);
// The point's world matrix: turned to its direction, at its position;
// without a definition the object's own matrix.
void model_GetAttachPointMatrix(FixMatrix* out, const FixMatrix* objectMatrix, DCB* object, const uint8_t* point,
                                const ModelRecord* model);
// One dynamic light per light point of the object's model, tied to the
// object or to the room of the building it stands in; the last one's
// handle in the object's light.
void obj_CreateModelLights(DCB* object);
