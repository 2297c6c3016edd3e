// The view record: a camera described by position, angles, viewport and
// field of view, with what the frame derives from it (projection scale,
// screen centre, clipping planes, the fixed-point world-to-camera matrix and
// the device's float view matrix). One record serves the frame's main view;
// mirrored and picture-in-picture views set up records of their own.
#pragma once

#include <cstdint>

#include "runtime/math_fixed.h"

// A camera as the renderer, the cinematics and the particles describe it.
struct CameraDescription {
    int32_t lead;  // copied, not read
    int32_t x, y, z;  // 16.16 world
    int32_t yaw, pitch, roll;  // BinAngle
    int32_t copied[2];  // passed on unchanged
    int32_t left, top, right, bottom;  // pixels, inclusive
    int32_t unread[2];
    int32_t fov;  // full horizontal angle, degrees 16.16
};

struct ViewRecord {
    // The camera description's sixteen words, the two after the viewport
    // holding its width and height.
    int32_t lead;
    int32_t x, y, z;           // 16.16 world
    int32_t yaw, pitch, roll;  // BinAngle
    int32_t width, height;
    int32_t left, top, right, bottom;  // pixels, inclusive
    int32_t unread[2];
    int32_t fov;  // full horizontal angle, degrees 16.16
    int32_t focal;  // pixels
    int32_t centreX, centreY, centreX16, centreY16;
    int32_t yawCosSin[2], pitchCosSin[2], rollCosSin[2];  // 2.22
    int32_t cameraPlanes[5][4];   // near, two sides, top and bottom; normals 2.22
    int32_t worldToCamera[16];    // 3x4 fixed-point matrix, padded
    float viewMatrix[16];         // world to view in the render frame, row vectors
    float worldPlanes[5][4];      // {nx, ny, nz, d}: inside where n.p + d >= 0
    int32_t cullFlags;
    int32_t projectedRadius;  // 16.16 pixels
};

// Process lifetime: the frame's current view.
extern ViewRecord view_Current;

// Field-of-view limits (degrees 16.16): a cinematic may ask for any angle.
constexpr int32_t kViewFovMin = 1 << 16;
constexpr int32_t kViewFovMax = 179 << 16;
// The near plane's offset (1/32 unit).
constexpr int32_t kViewNearOffset = 2048;
// The sphere test's answers besides a plane mask: wholly outside, and
// reaching the camera (every plane touched).
constexpr int32_t kViewOutside = 1;
constexpr int32_t kViewAtCamera = 62;
constexpr int32_t kViewAtCameraRadius = 0x10000000;

void view_Setup(ViewRecord* view, const CameraDescription* camera);
// 1 when the camera-space sphere lies outside a plane or past the far
// distance (env_ViewDistance); else the mask of the planes it touches
// (2 near, 4 and 8 the sides, 16 and 32 top and bottom) with the point
// overwritten by its screen position (16.16) and depth, and the record's
// cull flags and projected radius set. A sphere reaching the camera answers
// kViewAtCamera and keeps the point.
int32_t view_IsSphereOutside(ViewRecord* view, FixVec* point, int32_t radius);
// The current view back to its value at program start.
void view_Reset();
// The world-to-camera matrix of a record as a FixMatrix.
FixMatrix view_WorldToCamera(const ViewRecord* view);
