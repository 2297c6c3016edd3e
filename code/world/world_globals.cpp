// The world's words that the program reads and sets.
#include "world/world.h"

// Process lifetime: the people records, kept while the object arrays live.
static DCB s_people[kDcbPeople];
DCB* dcb_People = s_people;

// Mission lifetime: the view, the camera and the node editor.
int32_t world_ViewFollowOn = 0;
uint32_t camera_Mode = 0;
uint32_t camera_View = 0;
BinAngle camera_Yaw = 0;
BinAngle camera_Pitch = 0;
int32_t camera_Distance = 0x10000;
FixVec camera_Position{};
int32_t world_LookOffset = 0;
uint8_t world_NodeDisplay = 0;
int32_t nodeed_Mode = 0;

void world_Reset() {
    for (DCB& d : s_people) d = DCB{};
    dcb_People = s_people;
    world_ViewFollowOn = 0;
    camera_Mode = 0;
    camera_View = 0;
    camera_Yaw = 0;
    camera_Pitch = 0;
    camera_Distance = 0x10000;
    camera_Position = FixVec{};
    world_LookOffset = 0;
    world_NodeDisplay = 0;
    nodeed_Mode = 0;
}
