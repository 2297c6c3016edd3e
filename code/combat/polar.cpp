// The polar offset of a point in a pose's frame, as the target scans read it.
#include <cmath>

#include "combat/combat.h"

namespace {

BinAngle toAngle(double radians) {
    return static_cast<BinAngle>(static_cast<int64_t>(radians * 2147483648.0 / 3.14159265358979323846));
}

// Square root of a sum of squares of whole units, back in 16.16.
int32_t wholeUnits(double sumOfSquares) {
    const double fixed = std::trunc(std::sqrt(sumOfSquares)) * 65536.0;
    return fixed > 2147483647.0 ? INT32_MAX : static_cast<int32_t>(fixed);
}

}  // namespace

void obj_RelativePolar(ObjPolar* out, const FixMatrix* pose, const FixVec* point) {
    // Into the pose's frame: the translation off, then the transposed rotation.
    const double d[3] = {static_cast<double>(point->x) - pose->m[0][3], static_cast<double>(point->y) - pose->m[1][3],
                         static_cast<double>(point->z) - pose->m[2][3]};
    double local[3], whole[3];
    for (int i = 0; i < 3; ++i) {
        local[i] = (pose->m[0][i] * d[0] + pose->m[1][i] * d[1] + pose->m[2][i] * d[2]) / 4194304.0;
        whole[i] = std::trunc(local[i] / 65536.0);
    }
    const double flat = local[0] * local[0] + local[1] * local[1];
    out->horizontal = wholeUnits(whole[0] * whole[0] + whole[1] * whole[1]);
    out->distance = wholeUnits(whole[0] * whole[0] + whole[1] * whole[1] + whole[2] * whole[2]);
    out->yaw = toAngle(std::atan2(local[1], local[0]));
    out->pitch = toAngle(std::atan2(local[2], std::sqrt(flat)));
}
