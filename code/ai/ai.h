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

// The world's reset and person set-up: every controller deleted; the default
// teams made anew; a person's controller, made when it has none (none while
// the AI cannot make one); the team of an id, found or made.
void ai_FreeAllControllers();
void ai_CreateTeams();
AIController* ai_GetController(DCB* person);
AITeam* ai_GetTeam(int32_t id);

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
