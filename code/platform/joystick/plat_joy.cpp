/*
 * Compares and assembles identifiers field by field and merges effect parameters by flag, all on
 * plain values with no state kept and no input system called.
 */
#include "platform/joystick/plat_joy.h"

bool plat_GuidEqual(const PlatGuid& a, const PlatGuid& b) {
    if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3) return false;
    for (int i = 0; i < 8; ++i) {
        if (a.data4[i] != b.data4[i]) return false;
    }
    return true;
}

PlatGuid plat_GuidFromBytes(const uint8_t bytes[16]) {
    PlatGuid g{};
    g.data1 = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
              static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    // The shift works in int, so the cast narrows back to 16 bits: bytes 0x34, 0x12 give 0x1234.
    g.data2 = static_cast<uint16_t>(bytes[4] | bytes[5] << 8);
    g.data3 = static_cast<uint16_t>(bytes[6] | bytes[7] << 8);
    for (int i = 0; i < 8; ++i) g.data4[i] = bytes[8 + i];
    return g;
}

// The gain has no flag here, so current keeps the one it had.
void plat_JoyMergeParams(PlatJoyEffectParams* current, const PlatJoyEffectParams* params, uint32_t setFlags) {
    if (setFlags & PLATJOY_SET_DURATION) current->duration = params->duration;
    if (setFlags & PLATJOY_SET_DIRECTION) {
        current->direction[0] = params->direction[0];
        current->direction[1] = params->direction[1];
    }
    if (setFlags & PLATJOY_SET_ENVELOPE) {
        current->hasEnvelope = params->hasEnvelope;
        current->envelope = params->envelope;
    }
    // The effect's type isn't known here, so both kinds of value are copied.
    if (setFlags & PLATJOY_SET_TYPESPECIFIC) {
        current->magnitude = params->magnitude;
        current->periodic = params->periodic;
    }
}
