// The local player's "troop" commands and frame handler on the world's
// object block, the neighbours they call as the program's fakes: one table
// of cases (a state, the commands of one frame, then the frame handler) and
// what they leave: the answer of the last command, the movement control
// word, the neighbours' calls and the fields they change.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "combat/ammo.h"
#include "combat/item.h"
#include "combat/player.h"
#include "combat/player_commands.h"
#include "combat/wpn_state.h"
#include "combat/wpnslots.h"
#include "fakes/player_neighbours_fake.h"
#include "frontend/frontend.h"
#include "gfx/face.h"
#include "hud/hud.h"
#include "runtime/game/cmd_codes.h"
#include "runtime/game/input_bind.h"
#include "runtime/game/input_cmd.h"
#include "runtime/game/msgline.h"
#include "runtime/game/process_reset.h"
#include "runtime/game_flags.h"
#include "runtime/key_state.h"
#include "runtime/text.h"
#include "session/session.h"
#include "testkit/heaps.h"
#include "testkit/scratch.h"
#include "world/dcb.h"
#include "world/world.h"

namespace {

// The rifle's slot. Slots 36, 54 and 72 are 2, 3 and 4 times 18, in step with the categories SetUp
// gives the pistol, the rifle and the grenade.
constexpr int32_t kSlot = 54;
constexpr int32_t kPistolSlot = 36, kGrenadeSlot = 72;
constexpr uint32_t kReverse = 1;
// The tests mask this with 0x7FFF to get the index into face_Words.faces, here 1.
constexpr uint16_t kFace = 0x8001;
// Angles with a full turn of 2^32: 80 / 360 of it is about 0x38E38E00. Minus 80 is the two's
// complement of that, and plus 40 is half of it.
constexpr uint32_t kPlus80 = 0x38E38E00u, kMinus80 = 0xC71C7200u, kPlus40 = 0x1C71C700u;
constexpr int32_t kAmmoClass = 3;
constexpr int32_t kFireKey = 0x0D;  // the default binding of "attack_1"

// Pointers to the objects SetUp built, handed to the state functions to change and to the field
// getters to read. It owns nothing.
struct Rig {
    DCB* player;
    DCB* vehicle;
    WeaponSlot* slot;
    WeaponType* type;
};
// One call of player_HandleCommand. The handler's third argument is not kept here, as the table
// test passes 0 for it.
struct Command {
    int32_t code, a, c;
    uint32_t reverse;
};
// One value to check after the frame. The getter runs after the commands, and int64_t holds signed
// and unsigned 32-bit values without a change of sign.
struct Field {
    const char* what;
    std::function<int64_t(const Rig&)> get;
    int64_t expected;
};
// The word is 32 bits wide and unsigned, so -1 in an int64_t cannot be mistaken for a real one.
constexpr int64_t kAnyWord = -1;
// One row of the table. A null state leaves the rig as SetUp built it, and an empty command list
// still runs the frame handler.
struct Case {
    const char* name;
    std::function<void(Rig&)> state;
    std::vector<Command> commands;
    int32_t answer;  // of the last command
    int64_t word;    // the movement control word, kAnyWord unchecked
    std::vector<std::string> calls;
    std::vector<Field> fields;
};

// The reverse flag comes before c here, though Command stores c first, because the cases often set
// reverse and leave c at 0.
Command Cmd(int32_t code, int32_t a = 0, uint32_t reverse = 0, int32_t c = 0) {
    return Command{code, a, c, reverse};
}
// Direction sits in the low bits, in eighths of a turn from forward towards the left: 0 forward, 2
// left, 4 back, 6 right. Speed 1 is walking and 2 running. The shift binds tighter than the or.
uint32_t Word(uint32_t direction, uint32_t speed) { return direction | speed << kMoveSpeedShift; }

// The fields the cases read.
Field Pitch(uint32_t v) {
    // Widened from unsigned, so a downward pitch such as kMinus80 compares as 0xC71C7200 and not
    // as a negative number.
    return {"pitch", [](const Rig& r) { return int64_t{r.player->pitch}; }, v};
}
Field Yaw(uint32_t v) {
    return {"yaw", [](const Rig& r) { return int64_t{r.player->yaw}; }, v};
}
Field Requested(int32_t v) {
    return {"requested state", [](const Rig& r) { return r.slot->requestedState; }, v};
}
Field Zoom(int32_t v) {
    return {"zoom level", [](const Rig& r) { return r.slot->zoomLevel; }, v};
}
Field RangeIndex(int32_t v) {
    return {"range index", [](const Rig& r) { return r.slot->rangeIndex; }, v};
}
Field Current(int32_t v) {
    // The distance from the start of the slot array is the slot index. It needs a weapon in the
    // player's hand, so the case that takes the weapon away leaves this field out.
    return {"current slot", [](const Rig& r) { return r.player->weapon - player_WeaponSet.slots; }, v};
}
Field Binoculars(int32_t v) {
    return {"binoculars", [](const Rig&) { return player_State.binocularView; }, v};
}
Field Message(const char* text) {
    // The text serves as the label as well, and the value is the strcmp result, so 0 means equal.
    // The pointer is captured without a copy, so the text has to outlive the case, as a literal
    // does.
    return {text,
            [text](const Rig&) { return int64_t{std::strcmp(msg_Channels[MSG_MESSAGE_LOG][0].text, text)}; },
            0};
}
// The soldier's face shows the firing expression.
Field Reacted(int32_t v) {
    return {"face",
            [](const Rig&) {
                const FaceInstance& f = face_Words.faces[kFace & 0x7FFF];
                // Both values have to match. SetUp starts them at -1 and 0, so a face nobody
                // touched reads as 0.
                return int64_t{f.queuedExpression == 4 && f.queuedRepeats == 15};
            },
            v};
}
Field Repeats(int32_t v) {
    // Counts the fire commands put back for the next frame, not those waiting in input_Queue.
    return {"fire repeats queued", [](const Rig&) { return input_InjectQueue.count; }, v};
}
Field Word16(uint16_t v) {
    return {"message word",
            [](const Rig&) {
                const std::vector<uint8_t>& m = player_NeighboursFake.lastMessage;
                // Reads the payload with the low byte first. A message of any other length gives
                // -1, which no 16-bit expectation can equal.
                return m.size() == 2 ? int64_t{m[0] | m[1] << 8} : -1;
            },
            v};
}

void Auto(Rig& r) { r.type->flags |= kWeaponAuto; }
// An automatic weapon in the middle of a burst. Whether fire repeats then hangs on the fire key,
// which the case sets for itself.
void Firing(Rig& r) {
    Auto(r);
    r.slot->currentState = kWeaponStateFire;
}
// Gives the rifle optics: zoom up to 10, range steps up to 4 and a one-entry ammunition table, so
// that an elevation can be worked out. The table is allocated here and given back by ammo_FreeDefs
// at the end of the case.
void Scoped(Rig& r) {
    ammo_Defs = new AMMODEFS[1]();
    ammo_Count = 1;
    ammo_Defs[0].velocity = 900;
    // Points the rifle at the single entry above, in place of the -1 from SetUp.
    r.type->round_type = 0;
    r.type->scope_max_zero = 4;
    r.type->scope_max_mag = 10;
    player_NeighboursFake.opticsActive = 1;
}
void InVehicle(Rig& r) { r.player->vehicle = r.vehicle; }
// Makes the rifle in hand a throwable one with the special action ready. The throw value 200
// should turn up as the slot's fire parameter.
void Grenade(Rig& r) {
    r.type->weapon_class = 3;
    player_State.specialAction = 1;
    player_Beside.throwValue = 200;
}

// Builds the whole table. The handwritten rows come first, then sixteen rows made by a loop for
// the direction keys.
std::vector<Case> Cases() {
    std::vector<Case> cases = {
        // Looking: pitch summed wide, then held to +-80 degrees, +40 while prone.
        {"pitch up a little", nullptr, {Cmd(CMD_LOOKPITCH, 10)}, 1, kAnyWord, {}, {Pitch(10u << 16)}},
        {"pitch up hugely", nullptr, {Cmd(CMD_LOOKPITCH, INT32_MAX)}, 1, kAnyWord, {}, {Pitch(kPlus80)}},
        {"pitch up near the limit",
         [](Rig& r) { r.player->pitch = 0x38000000; },
         {Cmd(CMD_LOOKPITCH, 0x7FFF)},
         1,
         kAnyWord,
         {},
         {Pitch(kPlus80)}},
        {"pitch up while prone",
         [](Rig& r) { r.player->commandBits = kMoveStanceProne; },
         {Cmd(CMD_LOOKPITCH, 10000)},
         1,
         kAnyWord,
         {},
         {Pitch(kPlus40)}},
        {"pitch down hugely", nullptr, {Cmd(CMD_LOOKPITCH_DOWN, INT32_MAX)}, 1, kAnyWord, {}, {Pitch(kMinus80)}},
        {"pitch down with a large negative delta",
         nullptr,
         {Cmd(CMD_LOOKPITCH, INT32_MIN)},
         1,
         kAnyWord,
         {},
         {Pitch(kMinus80)}},
        {"look level", [](Rig& r) { r.player->pitch = 0x1000; }, {Cmd(CMD_LOOK_LEVEL)}, 1, kAnyWord, {}, {Pitch(0)}},
        {"turn left and right",
         [](Rig& r) { r.player->yaw = 0x10000; },
         {Cmd(CMD_TURN_LEFT_ABS, 3), Cmd(CMD_TURN_RIGHT_ABS, 1)},
         1,
         kAnyWord,
         {},
         {Yaw(0xFFFF0000u)}},

        // Requests into the control word.
        {"run alone", nullptr, {Cmd(CMD_RUN)}, 1, Word(0, 2), {}, {}},
        {"run forward", nullptr, {Cmd(CMD_MOVE_FORWARD), Cmd(CMD_RUN)}, 1, Word(0, 2), {}, {}},
        {"run forward and back", nullptr, {Cmd(CMD_MOVE_FORWARD), Cmd(CMD_MOVE_BACK), Cmd(CMD_RUN)}, 1, 0, {}, {}},
        {"actions",
         nullptr,
         {Cmd(CMD_MOVE_JUMP), Cmd(CMD_LEANROLL_LEFT), Cmd(CMD_LEANROLL_RIGHT), Cmd(CMD_TURN_LEFT),
          Cmd(CMD_TURN_RIGHT), Cmd(CMD_LOOK_UP), Cmd(CMD_LOOK_DOWN)},
         1,
         0x10000 | 0x20000 | 0x40000 | 0x1000 | 0x2000 | 0x4000 | 0x8000,
         {},
         {}},
        {"stance states",
         [](Rig&) { client_StanceStates[0] = client_StanceStates[1] = 1; },
         {Cmd(CMD_MOVE_JUMP)},
         1,
         0x20 | 0x40,
         {},
         {}},
        {"jump while crouched", [](Rig&) { client_StanceStates[1] = 1; }, {Cmd(CMD_MOVE_JUMP)}, 1, 0x40 | 0x10000, {}, {}},

        // Binoculars: fire is taken and does nothing, walking puts them away.
        {"binoculars on", nullptr, {Cmd(CMD_BINOCULARS)}, 1, 0, {}, {Binoculars(1)}},
        {"fire through binoculars",
         [](Rig&) { player_State.binocularView = 1; },
         {Cmd(CMD_ATTACK_1)},
         1,
         0,
         {},
         {Requested(0), Binoculars(1)}},
        {"second fire through binoculars",
         [](Rig& r) {
             // The same state makes CMD_ATTACK_2 throw in the grenade case further down, so here
             // the binoculars alone hold it back, and the special action is not used up.
             Grenade(r);
             player_State.binocularView = 1;
         },
         {Cmd(CMD_ATTACK_2)},
         1,
         0,
         {},
         {Requested(0), {"special action", [](const Rig&) { return player_State.specialAction; }, 1}}},
        {"walking puts the binoculars away",
         [](Rig&) { player_State.binocularView = 1; },
         {Cmd(CMD_STRAFE_RIGHT)},
         1,
         Word(6, 1),
         {},
         {Binoculars(0)}},
        {"turning keeps the binoculars",
         [](Rig&) { player_State.binocularView = 1; },
         {Cmd(CMD_TURN_LEFT)},
         1,
         0x1000,
         {},
         {Binoculars(1)}},

        // Fire.
        {"fire from idle", nullptr, {Cmd(CMD_ATTACK_1)}, 1, 0, {}, {Requested(2), Reacted(1)}},
        {"fire in recoil", [](Rig& r) { r.slot->currentState = kWeaponStateRecoil; }, {Cmd(CMD_ATTACK_1)}, 1, 0, {},
         {Requested(0), Reacted(0)}},
        {"automatic fire in recoil",
         [](Rig& r) {
             // The case before this one has the same recoil state without the automatic flag and
             // gets no request. The flag alone makes the difference.
             Auto(r);
             r.slot->currentState = kWeaponStateRecoil;
         },
         {Cmd(CMD_ATTACK_1)},
         1,
         0,
         {},
         {Requested(2), Reacted(1)}},
        {"automatic fire held", [](Rig& r) {
             Firing(r);
             // With the key down, the command queues one repeat and requests nothing, as the
             // weapon is firing already. The next case leaves the key up and gets no repeat.
             key_Keyboard.keyDown[kFireKey] = 1;
         },
         {Cmd(CMD_ATTACK_1)}, 1, 0, {}, {Repeats(1), Requested(0), Reacted(0)}},
        {"automatic fire let go", Firing, {Cmd(CMD_ATTACK_1)}, 1, 0, {}, {Repeats(0), Requested(0)}},
        {"no weapon", [](Rig& r) { r.player->weapon = nullptr; }, {Cmd(CMD_ATTACK_1)}, 1, 0, {}, {}},
        {"second fire of a grenade",
         Grenade,
         {Cmd(CMD_ATTACK_2)},
         1,
         0,
         {},
         {Requested(2), Reacted(1),
          {"special action", [](const Rig&) { return player_State.specialAction; }, 0},
          {"fire parameter", [](const Rig& r) { return r.slot->fireParameter; }, 200}}},
        {"second fire without the special action",
         [](Rig& r) {
             Grenade(r);
             // Has to follow Grenade, which sets it to 1. Without the special action the command
             // is not taken at all, so the answer is 0.
             player_State.specialAction = 0;
         },
         {Cmd(CMD_ATTACK_2)},
         0,
         0,
         {},
         {Requested(0)}},
        {"second fire of a rifle",
         [](Rig&) { player_State.specialAction = 1; },
         {Cmd(CMD_ATTACK_2)},
         0,
         0,
         {},
         {Requested(0), {"special action", [](const Rig&) { return player_State.specialAction; }, 1}}},

        // Stances go to the host as message 29.
        {"crouch", nullptr, {Cmd(CMD_CROUCH)}, 1, kAnyWord, {"client_QueueMessage(29,1,-1,2)"}, {Word16(170)}},
        {"crouch while crouched",
         [](Rig& r) { r.player->commandBits = kMoveStanceCrouch; },
         {Cmd(CMD_CROUCH)},
         1,
         kAnyWord,
         {"client_QueueMessage(29,1,-1,2)"},
         {Word16(173)}},
        {"prone", nullptr, {Cmd(CMD_PRONE)}, 1, kAnyWord, {"client_QueueMessage(29,1,-1,2)"}, {Word16(171)}},
        {"prone while prone",
         [](Rig& r) { r.player->commandBits = kMoveStanceProne; },
         {Cmd(CMD_PRONE)},
         1,
         kAnyWord,
         {"client_QueueMessage(29,1,-1,2)"},
         {Word16(173)}},
        {"stand", nullptr, {Cmd(CMD_STAND)}, 1, kAnyWord, {"client_QueueMessage(29,1,-1,2)"}, {Word16(173)}},
        {"crouch at an emplaced weapon",
         [](Rig& r) {
             InVehicle(r);
             // The attribute belongs to the definition of the vehicle, not to the object. With it,
             // none of the three stance commands sends a message.
             r.vehicle->def->attributes |= ITEMDEF_EWEAP;
         },
         {Cmd(CMD_CROUCH), Cmd(CMD_PRONE), Cmd(CMD_STAND)},
         1,
         kAnyWord,
         {},
         {}},

        // Reload.
        {"reload a part clip", [](Rig& r) { r.slot->roundsInClip = 5; }, {Cmd(CMD_MAGAZINE)}, 1, 0, {}, {Requested(4)}},
        {"reload a full clip", nullptr, {Cmd(CMD_MAGAZINE)}, 1, 0, {}, {Requested(0)}},
        {"reload without rounds",
         [](Rig& r) {
             r.slot->roundsInClip = 5;
             // Five of 30 rounds would call for a reload, but the pool the rifle draws from is
             // empty, so nothing is requested.
             player_WeaponSet.pools[kAmmoClass] = 0;
         },
         {Cmd(CMD_MAGAZINE)},
         1,
         0,
         {},
         {Requested(0)}},
        {"reload a full shared clip",
         [](Rig& r) {
             r.slot->roundsInClip = 0;
             // With a clip slot set, the shared clip counts and the slot's own rounds do not. The
             // rifle's own clip is empty here, yet 30 of 30 in clip 2 means full.
             r.type->clipslot = 2;
             player_WeaponSet.clips[2] = 30;
         },
         {Cmd(CMD_MAGAZINE)},
         1,
         0,
         {},
         {Requested(0)}},
        {"reload a part shared clip",
         [](Rig& r) {
             r.type->clipslot = 2;
             // The other way round: the slot still holds its 30 rounds from SetUp, but the shared
             // clip is one short, so the reload is requested.
             player_WeaponSet.clips[2] = 29;
         },
         {Cmd(CMD_MAGAZINE)},
         1,
         0,
         {},
         {Requested(4)}},
        {"reload while a switch is requested",
         [](Rig& r) {
             r.slot->roundsInClip = 5;
             // A request is already waiting, and the reload must not overwrite it.
             r.slot->requestedState = kWeaponStateSwitchFrom;
         },
         {Cmd(CMD_MAGAZINE)},
         1,
         0,
         {},
         {Requested(kWeaponStateSwitchFrom)}},

        // Zoom and range steps through active optics.
        {"zoom step up to the maximum",
         [](Rig& r) {
             Scoped(r);
             // A step is 2, so the first goes from 8 to 10 and the second is held at
             // scope_max_mag.
             r.slot->zoomLevel = 8;
         },
         {Cmd(CMD_CYCLEWEAPONN), Cmd(CMD_CYCLEWEAPONN)},
         1,
         0,
         {},
         {Zoom(10)}},
        {"zoom step down to 2",
         [](Rig& r) {
             Scoped(r);
             // 3 less 2 would be 1, so the first step stops at the floor of 2 and the second stays
             // there.
             r.slot->zoomLevel = 3;
         },
         {Cmd(CMD_ZOOM_STEP, 0, kReverse), Cmd(CMD_ZOOM_STEP, 0, kReverse)},
         1,
         0,
         {},
         {Zoom(2)}},
        {"zoom step without optics",
         [](Rig& r) {
             Scoped(r);
             // Has to come after Scoped, which switches the optics on. The zoom step is then taken
             // without effect, and the cycle command falls through to the next weapon.
             player_NeighboursFake.opticsActive = 0;
             r.slot->zoomLevel = 4;
         },
         {Cmd(CMD_ZOOM_STEP), Cmd(CMD_CYCLEWEAPONN)},
         1,
         0,
         {},
         {Zoom(4), Current(kGrenadeSlot)}},
        {"zoom step without a range table",
         [](Rig& r) {
             Scoped(r);
             // Optics without range steps. The zoom command still works, 4 to 6, but the cycle
             // command changes the weapon instead of zooming. Zoom reads the rifle's slot even
             // after the change.
             r.type->scope_max_zero = 0;
             r.slot->zoomLevel = 4;
         },
         {Cmd(CMD_ZOOM_STEP), Cmd(CMD_CYCLEWEAPONN)},
         1,
         0,
         {},
         {Zoom(6), Current(kGrenadeSlot)}},
        {"range step up to the last",
         [](Rig& r) {
             Scoped(r);
             // From 3 the first step reaches 4, the last allowed by scope_max_zero, and the second
             // changes nothing.
             r.slot->rangeIndex = 3;
         },
         {Cmd(CMD_SCOPEZERO), Cmd(CMD_SCOPEZERO)},
         1,
         0,
         {},
         {RangeIndex(4),
          {"elevation for 400 units",
           [](const Rig& r) {
               // Each index stands for 100 units, so index 4 is 400 in 16.16 fixed point. The
               // nonzero test keeps two zero elevations from passing as a match.
               const BinAngle e = wpn_ElevationForRange(r.type, 400 << 16, nullptr);
               return e != 0 && r.slot->rangeElevation == e;
           },
           1}}},
        {"range step down to 0",
         [](Rig& r) {
             Scoped(r);
             r.slot->rangeIndex = 1;
             // A leftover value that cannot come from a range, so the check shows that reaching
             // index 0 clears the elevation.
             r.slot->rangeElevation = 0x1234;
         },
         {Cmd(CMD_SCOPEZERO, 0, kReverse), Cmd(CMD_SCOPEZERO, 0, kReverse)},
         1,
         0,
         {},
         {RangeIndex(0), {"elevation", [](const Rig& r) { return int64_t{r.slot->rangeElevation}; }, 0}}},
        {"range step without optics",
         [](Rig& r) {
             Scoped(r);
             // Set after Scoped so that it holds. The index stays at 0 although the command is
             // still answered with 1.
             player_NeighboursFake.opticsActive = 0;
         },
         {Cmd(CMD_SCOPEZERO)},
         1,
         0,
         {},
         {RangeIndex(0)}},

        // Weapon selection: the category keys, and the weapon step of 211
        // without optics.
        {"category 2", nullptr, {Cmd(CMD_SECONDARY)}, 1, 0, {}, {Current(kPistolSlot)}},
        {"category 4", nullptr, {Cmd(CMD_FLASHBANG)}, 1, 0, {}, {Current(kGrenadeSlot)}},
        {"an empty category", nullptr, {Cmd(CMD_KNIFE)}, 1, 0, {}, {Current(kSlot)}},
        {"the next weapon", nullptr, {Cmd(CMD_CYCLEWEAPONN)}, 1, 0, {}, {Current(kGrenadeSlot)}},
        {"the previous weapon", nullptr, {Cmd(CMD_CYCLEWEAPONN, 0, kReverse)}, 1, 0, {}, {Current(kPistolSlot)}},
        {"the next weapon through optics",
         [](Rig& r) {
             Scoped(r);
             // With both optics and range steps, the cycle command zooms from 4 to 6 and the rifle
             // stays in hand.
             r.slot->zoomLevel = 4;
         },
         {Cmd(CMD_CYCLEWEAPONN)}, 1, 0, {}, {Current(kSlot), Zoom(6)}},

        // Options.
        {"scope scale down at 130", [](Rig&) { plr_ViewOptions.scopeScale = 130; },
         {Cmd(CMD_SCOPESCALE, 0, kReverse)}, 1, 0, {},
         {{"scope scale", [](const Rig&) { return plr_ViewOptions.scopeScale; }, 128}, Message("Scope scale 128")}},
        {"scope scale down at 128", [](Rig&) { plr_ViewOptions.scopeScale = 128; },
         {Cmd(CMD_SCOPESCALE, 0, kReverse)}, 1, 0, {},
         {{"scope scale", [](const Rig&) { return plr_ViewOptions.scopeScale; }, 128}}},
        {"scope scale up at 500", [](Rig&) { plr_ViewOptions.scopeScale = 500; }, {Cmd(CMD_SCOPESCALE)}, 1, 0, {},
         {{"scope scale", [](const Rig&) { return plr_ViewOptions.scopeScale; }, 511}}},
        {"scope scale 600", nullptr, {Cmd(CMD_SCOPESCALE, 600)}, 1, 0, {},
         {{"scope scale", [](const Rig&) { return plr_ViewOptions.scopeScale; }, 511}, Message("Scope scale 511")}},
        {"scope scale 200 given", nullptr, {Cmd(CMD_SCOPESCALE, 200, kReverse)}, 1, 0, {},
         {{"scope scale", [](const Rig&) { return plr_ViewOptions.scopeScale; }, 200}}},
        {"weapon view wraps", [](Rig&) { plr_ViewOptions.weaponView = 3; }, {Cmd(CMD_SHOWHUD)}, 1, 0, {},
         {{"weapon view", [](const Rig&) { return plr_ViewOptions.weaponView; }, 0}}},
        {"view option", nullptr, {Cmd(CMD_VIEW_OPTION)}, 1, 0, {},
         {{"view option", [](const Rig&) { return int64_t{plr_ViewOptions.viewOption}; }, 1}}},
        {"declutter wraps", [](Rig&) { plr_ViewOptions.hudDeclutter = 2; }, {Cmd(CMD_HUDDETAIL), Cmd(CMD_HUDDETAIL)},
         1, 0, {"hud_SetDeclutterLevel(3)", "hud_SetDeclutterLevel(0)"},
         {{"declutter", [](const Rig&) { return plr_ViewOptions.hudDeclutter; }, 0}}},
        {"map mode wraps", [](Rig&) { overlay_MapMode = 1; }, {Cmd(CMD_MAP_TOGGLE), Cmd(CMD_MAP_TOGGLE)}, 1, 0, {},
         {{"map mode", [](const Rig&) { return overlay_MapMode; }, 0}}},
        {"night vision", nullptr, {Cmd(CMD_NVG)}, 1, 0, {},
         {{"night mode", [](const Rig&) { return player_State.nightMode; }, 1}}},
        {"night vision off from mode 2", [](Rig&) { player_State.nightMode = 2; }, {Cmd(CMD_NVG)}, 1, 0, {},
         {{"night mode", [](const Rig&) { return player_State.nightMode; }, 0}}},
        {"second night mode", nullptr, {Cmd(CMD_NIGHT_MODE_2)}, 1, 0, {},
         {{"night mode", [](const Rig&) { return player_State.nightMode; }, 2}}},
        {"dot size wraps", [](Rig&) { player_State.dotSize = 1; }, {Cmd(CMD_DOTSIZE), Cmd(CMD_DOTSIZE)}, 1, 0, {},
         {{"dot size", [](const Rig&) { return player_State.dotSize; }, 0}}},
        {"taken and ignored", nullptr,
         {Cmd(CMD_TRACERS), Cmd(CMD_TROOP_IGNORED_160), Cmd(CMD_TROOP_IGNORED_162), Cmd(CMD_TROOP_IGNORED_172)}, 1, 0,
         {}, {}},

        // Cheats.
        {"restock", [](Rig& r) { r.type->startrounds = 90; }, {Cmd(CMD_RESTOCK)}, 1, 0, {},
         {{"pool", [](const Rig&) { return player_WeaponSet.pools[kAmmoClass]; }, 90}}},
        {"infinite ammunition on", [](Rig& r) { r.type->startrounds = 90; }, {Cmd(CMD_INFINITE_AMMO)}, 1, 0, {},
         {{"flag", [](const Rig&) { return int64_t{game_Flags & kGameFlagInfiniteAmmo}; }, kGameFlagInfiniteAmmo},
          {"pool", [](const Rig&) { return player_WeaponSet.pools[kAmmoClass]; }, 90},
          Message("Infinite ammunition")}},
        {"infinite ammunition off", [](Rig&) { game_Flags |= kGameFlagInfiniteAmmo; }, {Cmd(CMD_INFINITE_AMMO)}, 1, 0,
         {},
         {{"flag", [](const Rig&) { return int64_t{game_Flags & kGameFlagInfiniteAmmo}; }, 0}, Message("")}},
        {"full health", nullptr, {Cmd(CMD_FULL_HEALTH)}, 1, 0, {},
         {{"hit points", [](const Rig& r) { return r.player->hitPoints; }, 16384}}},
        {"the AI ignores the player", nullptr, {Cmd(CMD_AI_IGNORES_PLAYER)}, 1, 0, {},
         {{"flag", [](const Rig&) { return int64_t{game_Flags & kGameFlagAiIgnoresPlayer}; }, 0x800}}},
        {"fire missions", nullptr, {Cmd(CMD_FIRE_MISSIONS)}, 1, 0, {"server_SetFireMissionCount(1,8)"}, {}},
        {"full armour", nullptr, {Cmd(CMD_FULL_ARMOUR)}, 1, 0, {},
         {{"armour", [](const Rig& r) { return r.player->armour; }, 8192}}},

        // Vehicles, the team and the auto-move step.
        {"forward out of a vehicle on the ground", InVehicle, {Cmd(CMD_MOVE_FORWARD)}, 1, Word(0, 1),
         {"ai_IsObjectAloft(1)", "seat_SendChange(0,1,0)"}, {}},
        {"forward in a vehicle aloft",
         [](Rig& r) {
             InVehicle(r);
             // Aloft, the handler asks and stops there. On the ground, in the case above, the same
             // key also sends the seat change.
             player_NeighboursFake.aloft = 1;
         },
         {Cmd(CMD_MOVE_FORWARD)}, 1, Word(0, 1), {"ai_IsObjectAloft(1)"}, {}},
        {"back, left and right in a vehicle", InVehicle,
         {Cmd(CMD_MOVE_BACK), Cmd(CMD_STRAFE_LEFT), Cmd(CMD_STRAFE_RIGHT)}, 1, Word(4, 1),
         {"seat_ToggleVehicleSeat(0)", "seat_ToggleVehicleSeat(0)", "seat_ToggleVehicleSeat(0)"}, {}},
        {"use item", nullptr, {Cmd(CMD_USEITEM)}, 1, 0, {"seat_ToggleVehicleSeat(0)"}, {}},
        {"take-down", nullptr, {Cmd(CMD_AUTOTAKEDOWN)}, 1, 0, {"ai_StartPlayerTeamRoomAttack"}, {}},
        {"last move", nullptr, {Cmd(CMD_LAST_MOVE)}, 1, 0, {},
         {{"queued", [](const Rig&) { return input_Queue.count; }, 1},
          {"code", [](const Rig&) { return int64_t{input_Queue.slot[0].command}; }, CMD_MOVE_FORWARD},
          {"c", [](const Rig&) { return input_Queue.slot[0].arg3; }, 1}}},

        // The weapon-position edit mode moves the model instead.
        {"edit mode",
         [](Rig&) { game_Flags |= kGameFlagWeaponEdit; },
         {Cmd(CMD_MOVE_FORWARD), Cmd(CMD_MOVE_FORWARD), Cmd(CMD_MOVE_BACK), Cmd(CMD_STRAFE_LEFT), Cmd(CMD_LOOK_DOWN),
          Cmd(CMD_LOOK_DOWN), Cmd(CMD_STRAFE_RIGHT), Cmd(CMD_STRAFE_RIGHT), Cmd(CMD_LOOK_UP)},
         1,
         0,
         {},
         {{"x", [](const Rig& r) { return r.type->pos[0]; }, 101},
          {"y", [](const Rig& r) { return r.type->pos[1]; }, 199},
          {"z", [](const Rig& r) { return r.type->pos[2]; }, 299}}},

        // Walking with a raised scope lowers it; standing raises it again.
        {"walking lowers the scope",
         [](Rig& r) {
             r.type->flags |= kWeaponScoped;
             // The scope counts as raised for the slot named here, so it has to be the slot of the
             // weapon in hand.
             player_Beside.scopedSlot = kSlot;
             player_State.zoomView = 1;
         },
         {Cmd(CMD_MOVE_FORWARD)}, 1, Word(0, 1), {},
         {{"lowered", [](const Rig&) { return player_Beside.scopeLowered; }, 1},
          {"pending", [](const Rig&) { return player_Beside.zoomPending; }, 0}}},
        {"standing raises it again",
         [](Rig& r) {
             r.type->flags |= kWeaponScoped;
             player_Beside.scopedSlot = kSlot;
             player_State.zoomView = 1;
             // As if an earlier frame had lowered the scope while walking. The case sends no
             // commands, so the frame handler alone sees the player standing and asks for the zoom
             // again.
             player_Beside.scopeLowered = 1;
         },
         {}, 1, 0, {},
         {{"lowered", [](const Rig&) { return player_Beside.scopeLowered; }, 0},
          {"pending", [](const Rig&) { return player_Beside.zoomPending; }, 1}}},
        {"walking turns a zoom-in back",
         [](Rig& r) {
             r.type->flags |= kWeaponScoped;
             player_Beside.scopedSlot = kSlot;
             // The zoom-in is asked for but not yet shown, since zoomView is still 0. Walking
             // cancels the request and does not mark the scope as lowered, so standing has nothing
             // to raise.
             player_Beside.zoomPending = 1;
         },
         {Cmd(CMD_STRAFE_LEFT)}, 1, Word(2, 1), {},
         {{"lowered", [](const Rig&) { return player_Beside.scopeLowered; }, 0},
          {"pending", [](const Rig&) { return player_Beside.zoomPending; }, 0}}},
        {"a sighted weapon keeps its sight",
         [](Rig& r) {
             // Everything else matches the case that lowers the scope; only the flag is
             // kWeaponSighted instead of kWeaponScoped.
             r.type->flags |= kWeaponSighted;
             player_Beside.scopedSlot = kSlot;
             player_State.zoomView = 1;
         },
         {Cmd(CMD_MOVE_FORWARD)}, 1, Word(0, 1), {},
         {{"lowered", [](const Rig&) { return player_Beside.scopeLowered; }, 0}}},

        // Without a player object the troop's commands are taken and do
        // nothing; a second fire is not.
        {"no player object",
         [](Rig&) { player_LocalObject = nullptr; },
         {Cmd(CMD_ATTACK_1), Cmd(CMD_FULL_HEALTH), Cmd(CMD_MOVE_FORWARD)},
         1,
         kAnyWord,
         {},
         {{"requests", [](const Rig&) { return int64_t{player_MoveRequests()}; }, 0},
          {"hit points", [](const Rig& r) { return r.player->hitPoints; }, 0},
          Requested(0)}},
        {"no player object, second fire", [](Rig&) { player_LocalObject = nullptr; }, {Cmd(CMD_ATTACK_2)}, 0,
         kAnyWord, {}, {}},

        // Not the troop's.
        {"unknown codes", nullptr, {Cmd(CMD_ESCAPE), Cmd(0), Cmd(213), Cmd(500)}, 0, 0, {}, {}},
    };

    // The sixteen combinations of forward, back, left and right: the
    // direction and the walking speed, opposing keys standing.
    static constexpr int32_t kKeys[4] = {CMD_MOVE_FORWARD, CMD_MOVE_BACK, CMD_STRAFE_LEFT, CMD_STRAFE_RIGHT};
    // Indexed by key bits: 1 forward, 2 back, 4 left, 8 right. Opposite keys cancel, so 7
    // (forward, back, left) gives {2, 1}, plain left, while 3, 12 and 15 stand still. Two
    // neighbouring keys give the diagonal, as 5 gives {1, 1}.
    static constexpr uint32_t kExpected[16][2] = {{0, 0}, {0, 1}, {4, 1}, {0, 0}, {2, 1}, {1, 1},
                                                  {3, 1}, {2, 1}, {6, 1}, {7, 1}, {5, 1}, {6, 1},
                                                  {0, 0}, {0, 1}, {4, 1}, {0, 0}};
    // Case keeps a bare pointer to its name, so these strings are static and outlive the return of
    // the table.
    static std::string names[16];
    for (int32_t keys = 0; keys < 16; ++keys) {
        std::vector<Command> commands;
        // Pushes the pressed keys in the fixed order of kKeys, so a row tests which keys are down
        // and not the order they came in.
        for (int32_t k = 0; k < 4; ++k)
            if (keys & (1 << k)) commands.push_back(Cmd(kKeys[k]));
        names[keys] = "direction keys " + std::to_string(keys);
        cases.push_back({names[keys].c_str(),
                         nullptr,
                         commands,
                         1,
                         Word(kExpected[keys][0], kExpected[keys][1]),
                         {},
                         {}});
    }
    return cases;
}

// The world test fixture's process (its heaps, the object block and a
// scratch game folder as the working folder), with the real combat code in
// place of the combat fake that fixture is written against: the player's
// soldier in record 0 with the "troop" handlers and a rifle in slot 54, a
// vehicle in record 1, and the game texts.
class PlayerCommands : public ::testing::Test {
protected:
    // Runs before each row of the table as well as at the start of a test, so it must rebuild
    // whatever a case can change, the members of this fixture included.
    void SetUp() override {
        process_Reset();
        player_ResetNeighboursFake();
        heaps = std::make_unique<GlobalHeaps>(0x800000);
        dcb_AllocArrays();
        // Comes before the copy below, whose relative target name lands in the scratch folder.
        folder = std::make_unique<ScratchFolder>("player_commands");
        key_SortBindings();
        std::filesystem::copy_file(std::filesystem::path(KESTREL_STRING_TABLES) / "gametext.bin",
                                   "gametext.bin");
        text_GameTable = text_LoadTable("gametext.bin", 0x1000);
        ASSERT_NE(text_GameTable, nullptr);
        ItemDef* soldier = Define(1, 4999, ITEMDEF_AIDATA, ITEMDEF_KIND_PERSON);
        item_BindPilotHandlers("troop", soldier);
        rig.player = Place(0, soldier, 1);
        rig.player->flags = DCB_PLAYER;
        rig.player->face = kFace;
        // A neutral face, which Reacted can tell from the firing expression.
        face_Words.faces[kFace & 0x7FFF].queuedExpression = -1;
        face_Words.faces[kFace & 0x7FFF].queuedRepeats = 0;
        rig.vehicle = Place(1, Define(2, 4100, 0, ITEMDEF_KIND_VEHICLE), 2);
        player_LocalObject = rig.player;
        // The player is reached by pointer and by reference; both have to name record 0. The "no
        // player object" cases clear the pointer alone.
        player_State.object = dcb_MakeRef(rig.player);
        player_State.weapons = &player_WeaponSet;
        // The weapon types are members and last from one table row to the next, so flags, scope
        // limits or a clip slot set by an earlier case are wiped here.
        std::memset(static_cast<void*>(&rifle), 0, sizeof rifle);
        rifle.category = 3;
        rifle.clipsize = 30;
        rifle.ammoclass = kAmmoClass;
        // No ammunition entry until Scoped supplies a table and sets this to 0.
        rifle.round_type = -1;
        // Three different values, so the edit mode case shows which axis moved and which way: 101,
        // 199 and 299.
        rifle.pos[0] = 100;
        rifle.pos[1] = 200;
        rifle.pos[2] = 300;
        rig.type = &rifle;
        rig.slot = &player_WeaponSet.slots[kSlot];
        wpnslots_InitSlot(rig.slot, &rifle, dcb_MakeRef(rig.player));
        // A full clip against the clip size of 30, which is why the reload cases lower it
        // themselves.
        rig.slot->roundsInClip = 30;
        // Differs from the 90 start rounds of the restock cases, so a refill can be seen.
        player_WeaponSet.pools[kAmmoClass] = 60;
        rig.player->weapon = rig.slot;
        // No slot has its scope up. The walking cases put the rifle's slot here.
        player_Beside.scopedSlot = -1;
        // The pistol goes in as category 2 and the grenade as category 4, one on either side of
        // the rifle's 3, so stepping forward and back lead to different weapons.
        for (int32_t i = 0; i < 2; ++i) {
            std::memset(static_cast<void*>(&others[i]), 0, sizeof others[i]);
            others[i].category = i == 0 ? 2 : 4;
            others[i].weapon_class = 2;
            wpnslots_InitSlot(&player_WeaponSet.slots[i == 0 ? kPistolSlot : kGrenadeSlot], &others[i],
                              dcb_MakeRef(rig.player));
        }
    }
    // Must be fit to run in the middle of a test, as the table calls it before each row. The
    // framework's own last call then pairs with the SetUp of the final row.
    void TearDown() override {
        folder.reset();
        heaps.reset();
        process_Reset();
        player_ResetNeighboursFake();
    }
    // Adds definitions until number i exists, then fills it in, so asking for 1 on an empty list
    // also creates an unused 0.
    static ItemDef* Define(int32_t i, uint32_t itemId, uint32_t attributes, int32_t kind) {
        while (itemdef_Count <= i) item_NewDef();
        ItemDef* d = item_GetDef(i);
        d->itemId = itemId;
        d->attributes = attributes;
        d->kind = kind;
        return d;
    }
    // Sets the definition both as a pointer and as an index, which have to agree, and returns the
    // record. The record belongs to the object block.
    static DCB* Place(int32_t slot, ItemDef* definition, uint32_t objectId) {
        DCB* d = dcb_FromIndex(slot);
        d->def = definition;
        d->defIndex = static_cast<uint32_t>(item_IndexOfDef(definition));
        d->objectId = objectId;
        return d;
    }

    std::unique_ptr<GlobalHeaps> heaps;
    std::unique_ptr<ScratchFolder> folder;
    Rig rig{};
    WeaponType rifle;
    WeaponType others[2];  // a pistol in slot 36, a grenade in slot 72
};

// Each row gets a fresh process, its state, its commands and then one run of the frame handler;
// the checks follow. Rows share no state, so they can be moved or added freely.
TEST_F(PlayerCommands, TheTroopTable) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once, so the teardown comes first to keep the two
        // calls in pairs.
        TearDown();
        SetUp();
        if (c.state) c.state(rig);
        // Drops whatever the setup or the state function logged, leaving the calls of the commands
        // and the frame handler.
        player_NeighboursFake.calls.clear();
        // Rows without commands keep this 1, which is why they expect an answer of 1.
        int32_t answer = 1;
        for (const Command& k : c.commands) answer = player_HandleCommand(k.code, k.a, 0, k.c, k.reverse);
        // Runs even when no command was given. It turns the requests gathered by the commands into
        // the control word and works the scope while walking or standing.
        player_ApplyMovement();
        EXPECT_EQ(answer, c.answer);
        if (c.word != kAnyWord) {
            EXPECT_EQ(rig.player->commandBits, static_cast<uint32_t>(c.word));
        }
        // Compares whole lists, so an extra call, a missing one or a different order fails the
        // row.
        EXPECT_EQ(player_NeighboursFake.calls, c.calls);
        for (const Field& f : c.fields) EXPECT_EQ(f.get(rig), f.expected) << f.what;
        // Lets go of the key that the held-fire case pressed.
        key_Keyboard.keyDown[kFireKey] = 0;
        // Gives back the table that Scoped allocated, before the next row resets the process. It
        // is called for rows without a table too.
        ammo_FreeDefs();
    }
}

}  // namespace

namespace {

// Through the input step: an automatic weapon's fire comes back once in
// each following frame while the fire key is held, never again in the frame
// that handled it, and stops with the key.
TEST_F(PlayerCommands, AutomaticFireRepeatsOnceAFrameWhileHeld) {
    rig.type->flags |= kWeaponAuto;
    rig.slot->currentState = kWeaponStateFire;
    key_Keyboard.keyDown[kFireKey] = 1;
    // The first press, as the input step would receive it. The later shots have to come from the
    // repeats.
    input_QueueCommand(CMD_ATTACK_1, 1, 0, 0, 0);
    for (uint32_t frame = 1; frame <= 3; ++frame) {
        // Frame 1 handles the press, and frames 2 and 3 the repeat left by the frame before. Each
        // leaves the normal queue empty and one new repeat waiting, so the count stays at 1 and
        // does not grow.
        input_ProcessFrame(frame);
        EXPECT_EQ(input_Queue.count, 0) << frame;
        EXPECT_EQ(input_InjectQueue.count, 1) << frame;
    }
    key_Keyboard.keyDown[kFireKey] = 0;
    // The repeat queued in frame 3 is handled here, finds the key up and queues no other.
    input_ProcessFrame(4);
    EXPECT_EQ(input_InjectQueue.count, 0);
    // One more frame shows that nothing was held back: both queues stay empty.
    input_ProcessFrame(5);
    EXPECT_EQ(input_Queue.count, 0);
    EXPECT_EQ(input_InjectQueue.count, 0);
}

}  // namespace
