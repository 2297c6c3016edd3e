// The two fixed orientation matrices of the world code: a quarter turn of
// yaw and a quarter turn of pitch, built once at start-up.
#include "world/dcb_effects.h"
#include "world/world.h"

void world_InitFixedMatrices() {
    const FixPose quarterYaw{{0, 0, 0}, 0x40000000u, 0, 0};
    const FixPose quarterPitch{{0, 0, 0}, 0, 0x40000000u, 0};
    math_FixMatrixFromAngles(&world_FixedMatrices[0], &quarterYaw);
    math_FixMatrixFromAngles(&world_FixedMatrices[1], &quarterPitch);
}
