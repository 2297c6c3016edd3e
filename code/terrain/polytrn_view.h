// The terrain's view passes: each runs the quadtree walk over the 11 x 11
// sectors round the eye and hands the result to the caches. The prepare pass
// builds what the view needs (and, when nothing was missing, one mesh of
// where the camera is heading), the prefetch pass readies a view drawn
// later, the bounds pass measures the heights a view sees. The entries at
// the end build their view from the frame's view record.
#pragma once

#include <cstdint>

#include "gfx/glib2/ghw.h"

struct ViewRecord;

// A view as its caller describes it.
struct TerrainView {
    float viewMatrix[16];  // world to view in the render frame, row vectors
    float eye[3];          // render frame
    float fov;             // horizontal, degrees
    float clipHeight;      // read only with clipMode
    float lodScale;        // times the detail base
    float farDistance;     // above 0: the walk's far distance from now on
    uint32_t wireframe;
    uint32_t untextured;   // no tile textures and no per-depth tint
    uint32_t clipMode;     // reflection: sectors without terrain skipped, low pixels cut
    uint32_t nearDetail;   // collect near cells for foliage
    int32_t maxDepth;
    uint32_t coarseNear;   // near cells at half distance; no motion prefetch
};
static_assert(sizeof(TerrainView) == 29 * 4);

constexpr int32_t kTerrainWindowRadius = 5;  // sectors each way: an 11 x 11 window
constexpr float kTerrainPrefetchStep = 2.0f;  // a move per axis at which prediction stops
constexpr int32_t kTerrainPrefetchFrames = 7;
constexpr int32_t kTerrainBuildAll = 999;

// Process lifetime: what the passes keep from view to view.
struct TerrainViewState {
    uint32_t frame;  // raised by every prepare pass; the tile textures' clock
    float previousMatrix[16];
    float previousEye[3];
    // Taken from the last view.
    uint32_t wireframe, untextured, clipMode;
    float clipHeight;
    uint32_t waterVisible;  // the last bounds pass saw ground at or below the water
};
extern TerrainViewState polytrn_View;

// Process lifetime: the tiles' material ambient per quadtree depth (all
// seven the terrain's light colour) and the white of the detail pass.
struct TerrainTileColours {
    gfx8::ColorValue tint[7];
    gfx8::ColorValue white[7];
};
extern TerrainTileColours polytrn_TileColours;
// The pass state cleared, the tints and whites all (1, 1, 1, 1).
void polytrn_ResetView();

// The view's words into the pass state and the walk: eye, flags, clip
// height, near-cell words and lodScale x the detail base. The passes also
// take maxDepth, and farDistance when above 0; the tile drawing does not.
void polytrn_TakeView(const TerrainView* view);
// The sector window round the walk's eye: every sector's quadrant walked.
void polytrn_WalkWindow(const float viewMatrix[16], uint8_t prefetch, uint8_t boundsOnly);

// A new frame and view angle, the lists cleared and filled, every listed
// mesh built (or, with none missing, one of the predicted views), the tile
// textures composed and the near cells' foliage filled.
void polytrn_PrepareView(const TerrainView* view);
// With the last view angle: the lists filled by a prefetch walk, one mesh
// built at most and the prefetched tiles' textures composed.
void polytrn_PrefetchView(const TerrainView* view);
// With the last view angle and the lists as they are: the bounds of what
// the view sees, refined to leaf size.
void polytrn_MeasureView(const TerrainView* view);
// The prepare pass, as its callers name it.
void polytrn_DrawView(const TerrainView* view);
// Draws a prepared view between the device's lighting on (material colour
// sources, ambient 0xFFFFFF) and off.
void polytrn_DrawViewLit(const TerrainView* view);
// Every listed tile with its cached mesh, texture and light passes, then the
// near cells' foliage; a tile without a cached mesh is skipped.
void polytrn_DrawTiles(const TerrainView* view);
// Default material 1, then the pass's material (0 detail blend, 1 detail
// alone, 2 detail added; the clipped colour in a clip view) with the tile's
// cached texture on stage 0, or default material 1 again without one.
// Nothing in an untextured view.
void polytrn_BindTileTexture(int32_t depth, uint32_t key, int32_t ox, int32_t oz, int32_t pass);
// A near cell's foliage alpha: 1 to 28 units, 0 from 68.
float polytrn_FoliageAlpha(float distance);

// The entries' view of a view record: its view matrix, eye = (-y, z, x) /
// 65536, fov / 65536, and the other words as given; clipHeight 0 and the
// three drawing flags 0.
void polytrn_ViewFromRecord(const ViewRecord* record, float lodScale, float farDistance, uint32_t nearDetail,
                            int32_t maxDepth, uint32_t coarseNear, TerrainView* out);

// The frame's passes over view_Current; boost is 1 while the player looks
// through a scoped sight.
void polytrn_RenderFromCamera(int32_t boost);
void polytrn_DrawCameraView(int32_t boost);
void polytrn_DrawCineView();
void polytrn_DrawCineViewEx(float p1, float p2);
void polytrn_PrefetchCameraView();
void polytrn_PrepareCubeFace();
void polytrn_DrawCubeFace();
void polytrn_SetViewAndDrawSky();
void polytrn_SetViewAndDrawSkyEx(int32_t unused, float p1, float p2);
void polytrn_UpdateWaterVisibility();
void polytrn_DrawWaterIfVisible(int32_t pass);
