// The "Game Loop" state's draw frame: what it keeps between frames, the
// local player's view words it reads, and its steps that stand on their own
// (the camera target, the camera shake, the field of view, the screen
// flashes, the muzzle-flash marks, the screen's black frame and the
// environment cube's face views). Main thread only.
#pragma once

#include <cstdint>

#include "world/view.h"

struct DCB;

// Mission lifetime, the draw frame's own words: frames drawn (every
// game_LoopOnDraw), the night mode of the last frame, the binocular start
// mark, the mission-running flag the loading sequence sets last, and the
// camera mode the player chose, given back when the death camera ends.
struct GameLoopDrawState {
    uint32_t frames;
    int32_t previousNightMode;
    int32_t binocularStarted;
    int32_t missionRunning;
    uint32_t chosenMode;
};
extern GameLoopDrawState gameloop_Draw;

// Settings the front end, the session and the camera keep, as the frame
// reads them: the status-screen toggle of a host with local output, the view
// setting that gives the death camera's orbit angle (<< 21), the render
// detail 0..2 and the configured field of view (degrees 16.16). The session's
// game-option word's 0x40 forbids the chase view in multiplayer.
constexpr uint32_t kGameOptionNoChase = 0x40;
// The second game-flag word stops the terrain passes (bit 1) and the
// terrain viewport (bit 2); the mission flags' value 0x10 stops the passes
// from the next frame on.
constexpr uint32_t kGameFlags2NoTerrainPasses = 0x2;
constexpr uint32_t kGameFlags2NoTerrainViewport = 0x4;
constexpr uint32_t kMissionFlagsNoTerrain = 0x10;
struct GameLoopSettings {
    int32_t statusScreen;
    int32_t deathOrbitSetting;
    int32_t detail;
    int32_t fov;
    uint32_t gameFlags2;
    uint32_t missionFlags;
};
extern GameLoopSettings gameloop_Settings;

// The player's flag words' muzzle-flash marks, cleared after each draw.
constexpr uint32_t kMuzzleMarks = 0x800 | 0x1000;

// Player words, draw words and settings back to their values at program
// start.
void gameloop_ResetDraw();

// The camera target for this frame (player the local player's object):
// back on the player in the chosen mode after the death camera, back in
// first person where multiplayer forbids the chase view, the chase view at
// the death orbit while the player is dead or the game is over.
void gameloop_ChooseCamera(DCB* player);
// The camera shake's offsets, at most a quarter of the amount an axis.
void gameloop_ShakeCamera(int32_t shake, int32_t* x, int32_t* y, int32_t* z);
// The view's field of view and turn for the optics: binoculars 20 degrees
// and their offsets, a sight 0.8 of the configured angle, a scope the
// configured angle over the weapon's zoom (at least 2) with the pitch
// lowered by the range elevation.
struct OpticsView {
    int32_t binocular, sighted, scoped;
    int32_t rangeElevation;  // the scoped weapon slot's (binary angle)
};
void gameloop_ApplyOptics(CameraDescription* camera, const OpticsView* optics);
// The full-screen tint colours of the flashes.
uint32_t gameloop_WhiteFlashColour(int32_t level);
uint32_t gameloop_RedFlashColour(int32_t level);
uint32_t gameloop_BlueFlashColour(int32_t level);
// The tactical map: drawn while the player is alive; while it is dead each
// frame steps the mode on, 3 wrapping to 0.
void gameloop_StepTacticalMap(const DCB* player);
// The muzzle-flash marks of every person and item cleared.
void gameloop_ClearMuzzleMarks();
// The one-pixel black frame around a w x h screen.
void gameloop_DrawScreenFrame(int32_t w, int32_t h);
// The camera of an environment cube face (0..5) at the centre: 256 x 256,
// 90 degrees, the face's yaw or pitch.
constexpr int32_t kCubeFaceSize = 256;
CameraDescription gameloop_CubeFaceCamera(uint32_t face, const FixVec* centre);
// The frame that draws the world and presents it (a file of its own: the
// program's fakes stand in for it, and so for the terrain and the
// renderer it calls).
void game_DrawFrame();
// A multiplayer host without local output.
int32_t gameloop_IsDedicatedHost();
// The depth both the frame and the cube faces clear to (0.99997).
constexpr uint32_t kFrameClearDepthBits = 0x3F7FFE00;
// The share of particles drawn at the detail setting (0..2, clamped):
// 0.25, 0.5 or 1.0.
float gameloop_ParticleDetailScale(int32_t detail);
// One environment cube face (0..5) seen from the terrain's cube centre:
// cleared, the terrain's cube pass, the sky and the sun, in a scene of its
// own. The terrain's cube builder reaches it through scene_DrawEnvCubeFace.
void game_DrawEnvCubeFace(uint32_t face);
