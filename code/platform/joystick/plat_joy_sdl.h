// The SDL backend's conversions, open to the platform tests.
#pragma once

#include <SDL.h>

#include "platform/joystick/plat_joy.h"

// SDL's hat bits as hundredths of a degree; centred, and any pair of
// opposite directions, is PLATJOY_HAT_CENTRED.
uint32_t platjoy_HatToPov(uint8_t hat);
// SDL's axis value (-32768..32767) as a raw axis value (0..65535).
int32_t platjoy_AxisToRaw(int16_t value);

// The instance identifier of an attached device: its product identifier with
// the first field replaced by SDL's instance id.
PlatGuid platjoy_InstanceGuid(SDL_JoystickID instanceId, SDL_JoystickGUID product);

// SDL has no square wave: it plays as the closest shape the device offers,
// a sine (the square's own fundamental), else a triangle; 0 when neither.
uint16_t platjoy_SquareShape(unsigned int supported);
// The SDL type of an effect type, 0 when the device cannot play it.
uint16_t platjoy_SdlType(PlatJoyEffectType type, unsigned int supported);

// The effect as SDL takes it: levels scaled from 0..10000 to 0..32767,
// microseconds rounded up to whole milliseconds, an endless duration as
// SDL_HAPTIC_INFINITY, the direction as Cartesian.
void platjoy_ToSdlEffect(uint16_t sdlType, const PlatJoyEffectParams& params, SDL_HapticEffect* out);
