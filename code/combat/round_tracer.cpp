// The tracer model's two control registers, set each time a tracer is drawn
// from its own speed and its distance to the view of the pass.
#include <cmath>

#include "combat/round.h"
#include "world/ctrlreg.h"
#include "world/world.h"

namespace {

constexpr int64_t kScaleLow = 2114;      // 2 units a second
constexpr int64_t kScaleHigh = 1353001;  // 1280 units a second
constexpr int64_t kWidthLow = 0xA0000;   // 10.0 units
constexpr int64_t kWidthHigh = 0x5000000;  // 1280.0 units
constexpr int32_t kRegisterMax = 65535;

int64_t roundedLength(int32_t x, int32_t y, int32_t z) {
    const double dx = x, dy = y, dz = z;
    return std::llround(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// 0 up to low, the maximum from high, else (v - low) x 65536 / high: the
// divisor is the top of the range, so the value jumps to the maximum there.
int32_t rangeValue(int64_t v, int64_t low, int64_t high) {
    if (v <= low) return 0;
    if (v >= high) return kRegisterMax;
    return static_cast<int32_t>((v - low) * 65536 / high);
}

}  // namespace

void round_SetTracerRegisters(DCB* object) {
    if (object == nullptr) return;
    static const int32_t scaleRegister = ctrlreg_FindIndex("TRACER_SCALE");
    static const int32_t widthRegister = ctrlreg_FindIndex("TRACER_WIDTH");
    const FixVec& v = object->velocity;
    const int64_t speed = roundedLength(v.x, v.y, v.z);
    const auto diff = [](int32_t a, int32_t b) {
        return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
    };
    const int64_t distance = roundedLength(diff(camera_Position.x, object->pos.x), diff(camera_Position.y, object->pos.y),
                                           diff(camera_Position.z, object->pos.z));
    ctrlreg_Values[scaleRegister] = rangeValue(speed, kScaleLow, kScaleHigh);
    ctrlreg_Values[widthRegister] = rangeValue(distance, kWidthLow, kWidthHigh);
}
