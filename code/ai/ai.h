// AI: what the program shell uses of the node arrays and the squad menu.
#pragma once

#include <cstdint>

struct DCB;
struct AIController;
struct ObjNetIO;

// An AI team: the controllers of the soldiers that act together.
struct AITeam {
    int32_t id;
    // Adds the controller (it leaves its old team first) and clears its task.
    void AddMember(AIController* controller);
};

// A mission's node array with its path buffers and split tree, and the
// path search's buckets and nodes, freed at its end.
void ainode_FreeAll();
void ainode_FreePathSearch();
// Opens the squad command menu; 1 when it was open already.
int32_t wingman_OpenMenu(DCB* player);
// The squad command menu over the view, after the HUD.
void wingman_Draw();

// The world's reset and person set-up: every controller deleted; the default
// teams made anew; a person's controller, made when it has none (none while
// the AI cannot make one); the team of an id, found or made.
void ai_FreeAllControllers();
void ai_CreateTeams();
AIController* ai_GetController(DCB* person);
AITeam* ai_GetTeam(int32_t id);
// A removed object: every reference of the brains to it forgotten; a
// removed person's controller released (its place guarded by the nearest
// living team mate).
void ai_ForgetObject(DCB* object);
// An event for the per-frame AI pass: kind, the brain's place in the brain
// table and a value; the count of events listed (a full list of 1024 drops
// it).
struct AIBrain;
struct AIEvent {
    uint32_t kind;
    uint16_t zero0;
    uint16_t brainIndex;
    uint32_t zero1;
    uint32_t value;
    uint32_t zero2;
};
int32_t ai_AddEvent(const AIEvent* event);
uint16_t ai_BrainIndex(const AIBrain* brain);
// The mission's hold on a brain: its order word cleared for a value of 0
// (else kept), its hold word, and ramp 1 or 2's direction (-1, 0, 1) and
// rate (16.16 per step); a soldier's patrol words (active, waypoint group,
// waypoint).
void brain_ClearOrder(AIBrain* brain, int32_t value);
void brain_SetHold(AIBrain* brain, int32_t hold);
void brain_SetRamp(AIBrain* brain, int32_t ramp, int32_t direction, int32_t rate);
void brain_SetPatrol(AIBrain* brain, uint32_t active, uint32_t group, uint32_t index);
// The person's controller moved from AI team a to team b; the index of the
// waypoint group's marker nearest to the person (0 when it has none); the
// person leaves its AI node.
void ai_MovePersonToTeam(DCB* person, int32_t a, int32_t b);
int32_t ai_NearestWaypointInGroup(DCB* person, int32_t group);
void ainode_LeaveNode(DCB* person);
void ai_ReleaseController(DCB* person);
// What the local player's commands ask of the AI: whether the object flies
// (a rider may not step out), and the player team's take-down of the room
// ahead.
int32_t ai_IsObjectAloft(const DCB* object);
void ai_StartPlayerTeamRoomAttack();

// The simulation pass's AI work: one step of the brains of vehicles and
// guns; every remembered node link cost lowered by 0x40000, those below 1
// dropped.
void ai_StepBrains();
void ainode_DecayLinkCosts();

// The class, spawn and network handlers of the computer-driven helicopters
// and vehicles, bound by the world's class rows.
void aiheli_ClassMessage(DCB* object, int32_t code, int32_t argument);
void aiheli_Spawn(DCB* object);
void aiveh_ClassMessage(DCB* object, int32_t code, int32_t argument);
void aiveh_Spawn(DCB* object);
int32_t aiveh_NetState(ObjNetIO* io);

// The mission load's calls of the AI: the node data reset and the mission's
// node file read, the path search set up, the AI data reset, the squad
// command menu set up.
void ainode_Reset();
void ainode_LoadForMission();
void ainode_InitPathSearch();
void ai_ResetData();
void wingman_Load();
