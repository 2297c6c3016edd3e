// The passes over a loaded mission's objects that only the loading sequence
// runs: definition binding, continuous effects, model lights, the names of
// special objects, breakable parts and supports, and the goal-side flags.
// Main thread only.
#pragma once

#include <cstdint>

struct DCB;

// Binds every loaded object to its definition and model; full 1 also
// redraws the loading screen between the arrays.
void mission_BindObjectDefinitions(int32_t full);
// Gives every object whose definition names a continuous effect that effect
// (at its model's named attach points, else at its position).
void mission_AttachObjectEffects();
void obj_AttachDefinitionEffect(DCB* object);
// The dynamic lights of the model light points of people and decorations.
void mission_CreateModelLights();
// Goal objects and the listed item ids take their "Overlays" names.
void mission_NameSpecialObjects();
// Numbers the breakable parts of buildings; every other object finds the
// building it stands on. A part's code, in the next of its building's 16
// room words: the decoration index from bit 20, the part group (0..31) from
// bit 12, the part number in the low 12 bits. Part numbers run from 1 across
// the mission; the state byte of part n is kept at n of the part-state table
// (mission lifetime), and a building whose parts reach 16384 is numbered no
// further.
constexpr int32_t kMissionPartStates = 16384;
constexpr int32_t kMissionPartsPerBuilding = 16;
constexpr int32_t kMissionPartGroups = 32;
extern uint8_t mission_PartStates[kMissionPartStates];
void mission_IndexBreakableParts();
// Game type 6: whether the goal object belongs to the local player's team,
// in the given game-flag word (0x20000000 ours, 0x10000000 theirs).
void mission_SetGoalSideFlags(uint32_t* flags);
