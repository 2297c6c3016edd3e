// The AI's entry points as the program's tests watch them: each records its
// call.
#include "fakes/ai_fake.h"

#include "ai/ai.h"
#include "fakes/fake_log.h"
#include "world/dcb.h"

namespace {

// Test lifetime: the persons the controllers were made for, and the team
// each last joined. A controller is the address of its entry, never read.
struct FakeController {
    // Held as a bare pointer, so the object must live as long as a test may ask for it; a reset
    // makes the entry unreachable but does not clear it.
    DCB* person;
    int32_t team;
};
FakeController g_controllers[kAiFakeControllers];
// Entries below this count have been handed out. The lookups stop here, so setting it to 0 forgets
// every controller at once.
int32_t g_controllerCount = 0;
AITeam g_teams[kAiFakeTeams];

// Compares addresses and does not look behind the pointer, so null or a controller made elsewhere
// simply gives nullptr.
FakeController* controller_Entry(const AIController* c) {
    for (int32_t i = 0; i < g_controllerCount; ++i)
        if (reinterpret_cast<const AIController*>(&g_controllers[i]) == c) return &g_controllers[i];
    return nullptr;
}

// A null person is logged as 0, so the log needs no separate form for it.
uint32_t person_Id(const DCB* person) { return person != nullptr ? person->objectId : 0; }

}  // namespace

AiFakeSetup ai_Fake;

// To be called before each test: it restores the default answers and drops the controllers, whose
// entries are overwritten when handed out again.
void ai_ResetFake() {
    ai_Fake = AiFakeSetup{};
    g_controllerCount = 0;
    for (int32_t i = 0; i < kAiFakeTeams; ++i) g_teams[i].id = i;
}

DCB* ai_FakePersonOf(const AIController* controller) {
    const FakeController* e = controller_Entry(controller);
    return e != nullptr ? e->person : nullptr;
}

// -1 stands both for an unknown controller and for one that has joined no team yet.
int32_t ai_FakeTeamOf(const AIController* controller) {
    const FakeController* e = controller_Entry(controller);
    return e != nullptr ? e->team : -1;
}

void ainode_FreeAll() { fake_Record("ainode_FreeAll"); }
void ainode_FreePathSearch() { fake_Record("ainode_FreePathSearch"); }

int32_t wingman_OpenMenu(DCB*) {
    fake_Record("wingman_OpenMenu");
    return 0;
}

// The call is logged before any refusal, so a test sees it even when the answer is nullptr. Asking
// twice for one person gives the same controller, as the entries are searched before a new one is
// made.
AIController* ai_GetController(DCB* person) {
    fake_Record("ai_GetController(%u)", person_Id(person));
    if (!ai_Fake.controllers || person == nullptr) return nullptr;
    for (int32_t i = 0; i < g_controllerCount; ++i)
        if (g_controllers[i].person == person) return reinterpret_cast<AIController*>(&g_controllers[i]);
    // A full table refuses new persons; those already in it are still found above.
    if (g_controllerCount >= kAiFakeControllers) return nullptr;
    g_controllers[g_controllerCount] = FakeController{person, -1};
    // The address is that of the entry just filled; the count moves on afterwards.
    return reinterpret_cast<AIController*>(&g_controllers[g_controllerCount++]);
}

AITeam* ai_GetTeam(int32_t id) {
    fake_Record("ai_GetTeam(%d)", id);
    if (!ai_Fake.teams || id < 0 || id >= kAiFakeTeams) return nullptr;
    // Set on every call, since AddMember logs and stores this id, and a team may be asked for
    // before any reset.
    g_teams[id].id = id;
    return &g_teams[id];
}

void AITeam::AddMember(AIController* controller) {
    FakeController* e = controller_Entry(controller);
    // An unknown controller is logged with person 0, and no entry changes.
    fake_Record("AITeam::AddMember(%d,%u)", id, person_Id(e != nullptr ? e->person : nullptr));
    if (e != nullptr) e->team = id;
}

void ai_StepBrains() { fake_Record("ai_StepBrains"); }
void ainode_DecayLinkCosts() { fake_Record("ainode_DecayLinkCosts"); }

// Objects are logged by index, not address, so the expected text is the same in every run.
void ai_ForgetObject(DCB* object) { fake_Record("ai_ForgetObject(%i)", dcb_GetIndex(object)); }
void ai_ReleaseController(DCB* person) { fake_Record("ai_ReleaseController(%i)", dcb_GetIndex(person)); }
// The event must not be null, as its fields are read for the log. The answer is 1 whatever the
// event.
int32_t ai_AddEvent(const AIEvent* event) {
    fake_Record("ai_AddEvent(%u,%u,%u)", event->kind, event->brainIndex, event->value);
    return 1;
}
// A brain of the tests is any pointer; every one has the fake's index.
uint16_t ai_BrainIndex(const AIBrain* brain) { return brain != nullptr ? ai_Fake.brainIndex : 0; }
void brain_ClearOrder(AIBrain*, int32_t value) { fake_Record("brain_ClearOrder(%i)", value); }
void brain_SetHold(AIBrain*, int32_t hold) { fake_Record("brain_SetHold(%i)", hold); }
void brain_SetRamp(AIBrain*, int32_t ramp, int32_t direction, int32_t rate) {
    fake_Record("brain_SetRamp(%i,%i,%i)", ramp, direction, rate);
}
void brain_SetPatrol(AIBrain*, uint32_t active, uint32_t group, uint32_t index) {
    fake_Record("brain_SetPatrol(%u,%u,%u)", active, group, index);
}
void ai_MovePersonToTeam(DCB* person, int32_t a, int32_t b) {
    fake_Record("ai_MovePersonToTeam(%i,%i,%i)", dcb_GetIndex(person), a, b);
}
// The answer is whatever the test put in ai_Fake; neither person nor group affects it.
int32_t ai_NearestWaypointInGroup(DCB* person, int32_t group) {
    fake_Record("ai_NearestWaypointInGroup(%i,%i)", dcb_GetIndex(person), group);
    return ai_Fake.nearestWaypoint;
}
void ainode_LeaveNode(DCB* person) { fake_Record("ainode_LeaveNode(%i)", dcb_GetIndex(person)); }
int32_t ai_IsObjectAloft(const DCB* object) {
    fake_Record("ai_IsObjectAloft(%i)", dcb_GetIndex(object));
    return ai_Fake.aloft;
}
void ai_StartPlayerTeamRoomAttack() { fake_Record("ai_StartPlayerTeamRoomAttack"); }
