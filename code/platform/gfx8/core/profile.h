// Profiles: what the device layer reports and accepts, as data. A root
// object takes the active profile when it is created: the one chosen with
// gfx8_SetProfile / gfx8_SetProfileRecord, else the one named by the
// environment variable GFX8_PROFILE, else the default.
//
// Built-in profiles: "default", "16-bit only", "no A8R8G8B8 render target",
// "multisample", "no hardware T&L", "picky validator", "nv 0x0110",
// "3dfx dev 5".
#pragma once

#include <cstdint>

#include "platform/gfx8/gfx8.h"

namespace gfx8 {

struct DeviceState;

inline constexpr uint32_t kMaxAdapters = 4;
inline constexpr uint32_t kMaxProfileFormats = 24;
inline constexpr uint32_t kMaxProfileModes = 24;

// ValidateDevice: OK with the number of passes, or the refusal.
using ValidatePredicate = int32_t (*)(const DeviceState& state, const Caps& caps, uint32_t* passes);

enum : uint32_t {
    IDENTIFIER_READS = 0,
    IDENTIFIER_FAILS_WITH_WHQL = 1,  // a read that asks for the WHQL level fails
    IDENTIFIER_FAILS = 2,            // every read fails
};

struct AdapterProfile {
    AdapterIdentifier identifier;  // WHQLLevel is given only to reads without ENUM_NO_WHQL_LEVEL
    uint32_t identifierFailure;
};

struct FormatList {
    uint32_t count;
    Format formats[kMaxProfileFormats];
};

struct ModeSize {
    uint32_t width, height;
};

struct Profile {
    char name[64];
    uint32_t adapterCount;
    AdapterProfile adapters[kMaxAdapters];
    Caps caps;  // AdapterOrdinal is set per adapter

    // Full-screen display formats; a back buffer takes a display format
    // with the same colour bits (A8R8G8B8 on X8R8G8B8, A1R5G5B5 on
    // X1R5G5B5), in a window only the desktop's own format.
    FormatList displayFormats;
    FormatList backBufferFormats;
    FormatList textureFormats;       // textures and cube textures (SYSTEMMEM textures take these too)
    FormatList renderTargetFormats;  // render-target textures, cubes and surfaces
    FormatList depthFormats;
    bool depthMatchesColorBits;  // a 16-bit colour buffer takes only 16-bit depth, 32 only 32
    uint32_t multiSampleMask;    // bit n: n samples (2 to 16)

    uint32_t desktopBpp;  // 16 or 32 (24 counts as 32)
    uint32_t desktopWidth, desktopHeight, refreshRate;
    uint32_t modeCount;  // full-screen sizes, each offered in every display format
    ModeSize modes[kMaxProfileModes];

    uint32_t textureMemory;            // GetAvailableTextureMem
    uint32_t maxSystemMemTextureSize;  // SYSTEMMEM textures may exceed MaxTextureWidth up to this
    ValidatePredicate validate;

    // Device loss: after loseAfterPresents presents (0: never) the device is
    // lost; TestCooperativeLevel then answers DEVICELOST lostCalls times,
    // then DEVICENOTRESET until a Reset succeeds.
    uint32_t loseAfterPresents;
    uint32_t lostCalls;
    bool strict;  // released-object tracking, index checks, scene checks
};

const Profile& gfx8_DefaultProfile();
// A built-in profile by name, or null.
const Profile* gfx8_FindProfile(const char* name);
// Chooses a built-in profile for the next root objects; false (and no
// change) for an unknown name. Null returns to the environment's choice.
bool gfx8_SetProfile(const char* name);
void gfx8_SetProfileRecord(const Profile& profile);
// The profile a root object created now would take.
const Profile& gfx8_ActiveProfile();

// The predicates of the built-in profiles. Default: one pass unless a
// stage from 4 on is enabled or an operation or argument the caps lack is
// used. Picky: also refuses TFACTOR arguments, more than two stages and
// CURRENT as the first colour argument of stage 1.
int32_t gfx8_ValidateDefault(const DeviceState& state, const Caps& caps, uint32_t* passes);
int32_t gfx8_ValidatePicky(const DeviceState& state, const Caps& caps, uint32_t* passes);

// Arms the loss script of a live device (counting presents from now).
void gfx8_ScriptDeviceLoss(Device* device, uint32_t afterPresents, uint32_t lostCalls);

}  // namespace gfx8
