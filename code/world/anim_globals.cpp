// The animation words of the mission, with their reset: apart from the code
// that uses them, so that the process reset reaches them alone.
#include "world/animmap.h"

BonePose bone_Pose;
AnimMapManager* animmap_Manager;
uint32_t anim_LastEvents;

void bone_Reset() { bone_Pose = BonePose{}; }

void animmap_Reset() {
    animmap_Manager = nullptr;
    anim_LastEvents = 0;
    bone_Reset();
}
