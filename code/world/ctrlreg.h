// The control registers: 69 named animation inputs, signed 16.16, that the
// game writes just before it draws an object and model drawing reads by
// index while it draws it; and the part kinds of destructible models.
#pragma once

#include <cstdint>

constexpr int32_t kCtrlRegCount = 69;
constexpr int32_t kCtrlRegNameSize = 32;  // a name of at most 31 characters
// The registers the world code writes by number.
constexpr int32_t kCtrlRegFlicker = 9;
constexpr int32_t kCtrlRegDoor0 = 14;
constexpr int32_t kCtrlRegDoorCount = 16;
constexpr int32_t kCtrlRegLightSwitch0 = 31;
constexpr int32_t kCtrlRegObjectDestroy = 61;

// Process lifetime: the values, zero at start-up, never saved.
extern int32_t ctrlreg_Values[kCtrlRegCount];
// The register's name, none outside 0..68.
const char* ctrlreg_GetName(int32_t index);
// The index of the first register whose name equals name ignoring case; 0
// (also "LOD_FRAC") when none does.
int32_t ctrlreg_FindIndex(const char* name);
void ctrlreg_ResetAll();

// A part kind: how the debris of destroyed models of this kind flies.
constexpr int32_t kPartKindCount = 12;
constexpr int32_t kPartKindHandles = 8;
struct PartKind {
    char name[16];
    float launchScale;  // times 65536: the launch speed
    float launchTilt;
    float spinMin, spinMax;
    float chance;  // 1.0: always thrown
    int32_t count;  // fragments 1..count, at least count / 8
    float extra;
    uint32_t handles[kPartKindHandles];  // effects and sounds, filled by the debris code
    uint8_t flag;
};
int32_t partkind_FindIndex(const char* name);
// The record of index; record 0 for an index outside 0..11.
PartKind* partkind_GetRecord(int32_t index);
// Every part kind's handles back to none (the process reset).
void partkind_ResetHandles();
