// The mission load's steps and the small calls they share, for its own files.
#pragma once

#include <cstdint>

#include "mission/mission_load.h"

// Progress n while the loading picture exists (the screen redrawn).
void load_Progress(int32_t step);
// The window pump; the host's network pump, with the client's sends flushed
// where a step asks for both.
void load_Pump();
void load_PumpNetwork();
void load_PumpAndFlush();
// The escape check: one key from the ring; Escape abandons the load.
int32_t load_Escaped();
// The main heap's free bytes: its size less the bytes in use.
uint32_t load_FreeHeap();
// The mission file's header extras the load reads, from the header bytes.
struct MissionHeaderExtras {
    int32_t sun[2];
    int32_t music;
    uint8_t saves;
};
MissionHeaderExtras load_HeaderExtras();

int32_t load_Step1(const MissionLoad* load);
int32_t load_Step2(const MissionLoad* load);
int32_t load_Step3(const MissionLoad* load);
int32_t load_Step4(const MissionLoad* load);
int32_t load_Step5(const MissionLoad* load);
int32_t load_Step6(const MissionLoad* load);
int32_t load_Step7(const MissionLoad* load);
int32_t load_Step8(const MissionLoad* load);
int32_t load_Step9(const MissionLoad* load);
int32_t load_Step10(const MissionLoad* load);
int32_t load_Step11(const MissionLoad* load);
int32_t load_Step14(const MissionLoad* load);
int32_t load_Step15(const MissionLoad* load);
int32_t load_Step16(const MissionLoad* load);
int32_t load_Step17(const MissionLoad* load);
int32_t load_Step18(const MissionLoad* load);
int32_t load_Step19(const MissionLoad* load);
int32_t load_Step20(const MissionLoad* load);
int32_t load_Step21(const MissionLoad* load);
int32_t load_Step22(const MissionLoad* load);
int32_t load_Step23(const MissionLoad* load);
int32_t load_Step25(const MissionLoad* load);
int32_t load_Step26(const MissionLoad* load);
int32_t load_Step27(const MissionLoad* load);
int32_t load_Step28(const MissionLoad* load);
int32_t load_Step29(const MissionLoad* load);
int32_t load_Step30(const MissionLoad* load);
int32_t load_Step32(const MissionLoad* load);
int32_t load_Step33(const MissionLoad* load);
int32_t load_Step34(const MissionLoad* load);
int32_t load_Step35(const MissionLoad* load);
int32_t load_Step36(const MissionLoad* load);
int32_t load_Step37(const MissionLoad* load);
int32_t load_Step38(const MissionLoad* load);
int32_t load_Step39(const MissionLoad* load);
int32_t load_Step40(const MissionLoad* load);
int32_t load_Step41(const MissionLoad* load);
int32_t load_Step42(const MissionLoad* load);
int32_t load_Step43(const MissionLoad* load);
int32_t load_Step44(const MissionLoad* load);
int32_t load_Step45(const MissionLoad* load);
int32_t load_Step46(const MissionLoad* load);
int32_t load_Step47(const MissionLoad* load);
int32_t load_Step48(const MissionLoad* load);
// Steps 12 and 13, run inside step 11: the sun by the time-of-day setting
// (the mission's values, noon, or a random one), the terrain loaded.
void load_PlaceSun(int32_t timeOfDay);
void load_Terrain(const MissionLoad* load);
