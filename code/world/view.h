// The view record: a camera described by position, angles, viewport and
// field of view, with what the frame derives from it (projection scale,
// screen centre, clipping planes, the fixed-point world-to-camera matrix and
// the device's float view matrix). One record serves the frame's main view.
#pragma once

#include <cstdint>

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
