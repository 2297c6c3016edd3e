// The default binding table, in the slot order the start-up sort starts
// from, and the sort.
#include "runtime/game/input_bind.h"

#include <utility>

namespace {

// Holds the default input bindings as a table built at compile time, and the live copy the program
// works on. Each row passes through bind into kDefaults, table_AsBuilt widens the defaults to the
// full slot count, and key_Bindings starts from that image and can be put back to it.
// key_SortBindings then moves entries in place towards the slot that equals their command. Rows
// give their inputs in this struct's field order, so reordering the fields would send values to
// the wrong input.
struct Inputs {
    int16_t key = 0;
    int16_t mouse = 0;
    uint8_t joy = 0;
    int16_t modifierKey = 0;
};

// Without the last argument all four inputs are 0, as for commands such as quit that have no
// default key.
constexpr KeyBinding bind(int32_t command, uint32_t flags, uint32_t category, uint32_t helpOrder,
                          const char* display, const char* name, Inputs in = {}) {
    // The braces zero the record, which gives both texts their end mark, because the copy loops
    // below never write the last character.
    KeyBinding b{};
    b.command = command;
    b.flags = flags;
    b.category = category;
    b.helpOrder = helpOrder;
    b.key = in.key;
    b.mouseButtons = in.mouse;
    b.joyButton = in.joy;
    b.modifierKey = in.modifierKey;
    // Text that does not fit is cut without an error: a field of n characters takes at most n - 1.
    for (int i = 0; display[i] != '\0' && i < kKeyDisplaySize - 1; ++i) b.display[i] = display[i];
    for (int i = 0; name[i] != '\0' && i < kKeyNameSize - 1; ++i) b.name[i] = name[i];
    return b;
}

// Shorthand for rows with a key alone; rows that use a mouse button, a joystick button or a
// modifier spell out all four values, as {0xDD, 2048, 3, 0} does.
constexpr Inputs key(int16_t vk) { return {vk, 0, 0, 0}; }

// Order matters, because the sort swaps from this arrangement and takes the first match it meets.
// A command may own several rows, such as 151 with move_back and alt_move_back, and one key may
// serve several commands, such as 0x39 in medpack, MedicReq and wingman9. A nonzero help order is
// the category times 1000 plus a number within it, as 3001 in category 3; tracers, with 10018 in
// category 2, differs. More rows than kKeyDefaultBindings do not compile.
constexpr KeyBinding kDefaults[kKeyDefaultBindings] = {
    bind(0, 0x0, 0, 0, "!Null", "null"),
    bind(164, 0x200425, 1, 0, "!Look Pitch", "lookpitch"),
    bind(265, 0x2425, 1, 0, "!Pitch", "pitch"),
    bind(269, 0x425, 1, 0, "!Strafe", "strafe"),
    bind(267, 0x1425, 1, 0, "!Rudder", "rudder"),
    bind(267, 0x8425, 1, 0, "!Rudder", "rudder_alt"),
    bind(268, 0x4425, 1, 0, "!Collective", "collective"),
    bind(21, 0x0, 10, 10004, "!Escape", "escape", key(0x1B)),
    bind(401, 0x801, 3, 3001, "!1st Person View", "view1st", key(0x71)),
    bind(402, 0x801, 3, 3002, "!Cockpit view", "viewcockpit", key(0x72)),
    bind(403, 0x800, 3, 3003, "!Chase View", "viewchase", key(0x73)),
    bind(420, 0x800801, 10, 10007, "!Save Game", "SaveGame", key(0x74)),
    bind(27, 0xA00, 4, 4005, "!Hud Detail", "huddetail", key(0x75)),
    bind(32, 0x401, 4, 4004, "!Next Waypoint", "NextWaypoint", key(0x76)),
    bind(43, 0xC01, 5, 5012, "!AudioEmote", "AudioEmote", key(0x78)),
    bind(422, 0x800, 10, 10008, "!Show Score", "ShowScore", key(0x79)),
    bind(2, 0x800, 10, 10009, "!Screen Shot", "PrintScreen", key(0x7A)),
    bind(41, 0x804, 5, 5001, "!Objectives", "Objectives", key(0x09)),
    bind(63, 0x800, 5, 5002, "!Briefing", "Briefing", key(0x47)),
    bind(34, 0x800, 10, 10001, "!Pause Game", "pause", {0x13, 0, 9, 0}),
    bind(201, 0x801, 2, 2001, "!Knife", "Knife", key(0x31)),
    bind(202, 0x801, 2, 2002, "!Sidearm", "Secondary", key(0x32)),
    bind(203, 0x801, 2, 2003, "!Primary", "Primary", key(0x33)),
    bind(204, 0x801, 2, 2004, "!Flashbang", "Flashbang", key(0x34)),
    bind(205, 0x801, 2, 2005, "!FragGrenade", "FragGrenade", key(0x35)),
    bind(206, 0x801, 2, 2006, "!SmokeGrenade", "SmokeGrenade", key(0x36)),
    bind(207, 0x801, 2, 2007, "!Accessory", "Accessory", key(0x37)),
    bind(208, 0x801, 2, 2008, "!Detonator", "Detonator", key(0x38)),
    bind(209, 0x801, 2, 2009, "!Medpack", "medpack", key(0x39)),
    bind(217, 0x801, 2, 2022, "|Loadout Menu", "loadout_menu", key(0x30)),
    bind(218, 0x801, 5, 5004, "!AutoTakedown", "AutoTakedown", key(0x08)),
    bind(215, 0xC01, 2, 2021, "!Sights Dot Size", "dotsize", key(0x4F)),
    bind(361, 0x804, 4, 4003, "!Radar Zoom Out", "radarout", key(0xBD)),
    bind(360, 0x804, 4, 4002, "!Radar Zoom In", "radarin", key(0xBB)),
    bind(148, 0xC05, 1, 1009, "!Lean/Roll Left", "LeanRoll_left", key(0x51)),
    bind(147, 0xC05, 1, 1010, "!Lean/Roll Right", "LeanRoll_right", key(0x45)),
    bind(39, 0x800, 5, 5005, "!Recent Messages", "OldMessages", key(0x55)),
    bind(101, 0x800, 5, 5006, "!Chat", "talk", key(0x54)),
    bind(100, 0x800, 5, 5007, "!Team Chat", "stalk", key(0x59)),
    bind(166, 0x100405, 1, 0, "!Absolute Turn Left", "turn_left_abs"),
    bind(151, 0xC05, 1, 1002, "!Back", "move_back", key(0x53)),
    bind(152, 0xC05, 1, 1001, "!Forward", "move_forward", key(0x57)),
    bind(156, 0xC05, 1, 1003, "!StrafeLeft", "strafe_left", key(0x41)),
    bind(157, 0xC05, 1, 1004, "!StrafeRigth", "strafe_right", key(0x44)),
    bind(151, 0xC05, 1, 1006, "!Back", "alt_move_back", key(0x28)),
    bind(152, 0xC05, 1, 1005, "!Forward", "alt_move_forward", key(0x26)),
    bind(425, 0x405, 1, 1022, "!Last_move", "Last_move", key(0x91)),
    bind(154, 0xC05, 1, 1012, "!LookDown", "look_down", key(0xBE)),
    bind(155, 0xC05, 1, 1011, "!LookUp", "look_up", key(0x50)),
    bind(156, 0xC05, 1, 1007, "!StrafeLeft", "strafe_left_alt", key(0x25)),
    bind(157, 0xC05, 1, 1008, "!StrafeRigth", "strafe_right_alt", key(0x27)),
    bind(158, 0xC05, 1, 1013, "!TurnLeft", "turn_left", key(0x4C)),
    bind(159, 0xC05, 1, 1014, "!TurnRight", "turn_right", key(0xBA)),
    bind(211, 0xE01, 2, 2016, "!Cycle Weapon Prev", "cycleweaponP", {0xDB, 1024, 0, 0}),
    bind(211, 0xC01, 2, 2015, "!Cycle Weapon Next", "cycleweaponN", {0xDD, 2048, 3, 0}),
    bind(212, 0x601, 2, 0, "!Decrement Scope Zero", "ScopeZeroDec", {0, 2048, 0, 0x11}),
    bind(212, 0x401, 2, 0, "!Increment Scope Zero", "ScopeZeroInc", {0, 1024, 0, 0x11}),
    bind(212, 0xC01, 2, 2017, "!Scope Zero Adjust", "ScopeZero", key(0xDE)),
    bind(40, 0xC01, 5, 5011, "!Friendly Tags", "ShowFriendly", key(0x46)),
    bind(102, 0x800, 5, 5008, "!PlayerList", "playerlist_alt", key(0x4B)),
    bind(6, 0xC01, 2, 2014, "!Toggle Scope", "scope", {0xBF, 2, 0, 0}),
    bind(149, 0xC01, 2, 2012, "!Fire Weapon", "attack_1", {0x0D, 1, 1, 0}),
    bind(150, 0x400C01, 2, 2013, "!Fire Weapon 2", "attack_2", {0, 2, 2, 0}),
    bind(176, 0x800C01, 2, 2011, "!UseItem", "useitem", key(0x10)),
    bind(171, 0xC01, 1, 1015, "!Prone", "Prone", {0x5A, 16, 0, 0}),
    bind(170, 0xC01, 1, 1016, "!Crouch", "Crouch", key(0x58)),
    bind(173, 0xC01, 1, 1017, "!Stand", "Stand", key(0x43)),
    bind(171, 0xC01, 1, 1018, "!Prone", "Prone_alt", key(0x22)),
    bind(170, 0xC01, 1, 1019, "!Crouch", "Crouch_alt", key(0x23)),
    bind(173, 0xC01, 1, 1020, "!Stand", "Stand_alt", key(0x2E)),
    bind(35, 0x801, 2, 2018, "!Binoculars", "binoculars", key(0x42)),
    bind(51, 0x801, 2, 2019, "!Night Vision", "NVG", key(0x4E)),
    bind(210, 0x1, 2, 2010, "!Reload", "magazine", key(0x52)),
    bind(38, 0x801, 4, 4001, "!Map", "map_toggle", key(0x4D)),
    bind(1, 0x800, 10, 10002, "!Command Promptx", "command", key(0xC0)),
    bind(9, 0x800, 10, 10003, "!Help Screen", "help", key(0x70)),
    bind(153, 0xC05, 1, 1021, "!Jump", "move_jump", key(0x20)),
    bind(126, 0x0, 10, 10010, "!Repeat Command", "repeatcommand", {0x22, 0, 0, 0x11}),
    bind(53, 0x1, 0, 0, "!Null", ""),
    bind(54, 0x1, 0, 0, "!Null", ""),
    bind(55, 0x1, 0, 0, "!Null", ""),
    bind(56, 0x1, 0, 0, "!Null", ""),
    bind(216, 0x840, 5, 5010, "!MedicRequest", "MedicReq", key(0x39)),
    bind(57, 0x0, 6, 6002, "!Punt CRC", "PuntCRC"),
    bind(58, 0x0, 6, 6003, "!Punt Log", "PuntLog"),
    bind(59, 0x0, 10, 10011, "!Scope Scale", "scopescale"),
    bind(44, 0x0, 6, 6001, "!Punt", "Punt"),
    bind(45, 0x0, 6, 6004, "!Bozo", "Bozo"),
    bind(46, 0x0, 0, 0, "!Null", ""),
    bind(47, 0x0, 10, 10012, "!Verbose", "Verbose"),
    bind(48, 0x0, 6, 6006, "!Save Scores", "savescores"),
    bind(49, 0x0, 10, 10013, "!Dual CPU", "dualcpu"),
    bind(3, 0x0, 10, 10014, "!Exit Mission", "exit"),
    bind(4, 0x0, 10, 10006, "!Exit Game", "quit"),
    bind(8, 0x0, 0, 0, "!Nodes", "nodes"),
    bind(5, 0x0, 0, 0, "!Sky", "sky"),
    bind(10, 0x0, 10, 10015, "!Flip Mouse", "flipmouse"),
    bind(13, 0x0, 10, 10005, "!Restart Mission", "restart"),
    bind(19, 0x0, 10, 10016, "!Lights", "lights"),
    bind(20, 0x0, 10, 10017, "!Mouse Scale", "mousescale"),
    bind(28, 0x0, 2, 10018, "!Tracers", "tracers"),
    bind(103, 0x0, 6, 6007, "!Net Delay", "netdelay"),
    bind(104, 0x0, 6, 6008, "!Red Talk", "talkred"),
    bind(105, 0x0, 6, 6009, "!Blue Talk", "talkblue"),
    bind(106, 0x0, 6, 6010, "!Reset Game", "resetgames"),
    bind(107, 0x0, 6, 6005, "!Ban", "Ban"),
    bind(108, 0x0, 6, 6011, "!Last Game", "LastGame"),
    bind(163, 0x0, 0, 0, "!Toggle Item", "toggle_item"),
    bind(119, 0x0, 6, 6012, "!Lock Game", "lockgame"),
    bind(17, 0x0, 2, 0, "!1st Person Gun View", "showhud"),
    bind(410, 0x805, 3, 3006, "!Left", "CameraLeft", key(0x64)),
    bind(411, 0x805, 3, 3007, "!Right", "CameraRight", key(0x66)),
    bind(412, 0x805, 3, 3004, "!Up", "CameraUp", key(0x68)),
    bind(413, 0x805, 3, 3005, "!Down", "CameraDown", key(0x62)),
    bind(416, 0x801, 3, 3010, "!Restore Camera", "CameraRestore", key(0x65)),
    bind(414, 0x815, 3, 3008, "!Zoom In", "CameraZoomIn", key(0x67)),
    bind(415, 0x815, 3, 3009, "!Zoom Out", "CameraZoomOut", key(0x69)),
    bind(300, 0x1, 5, 5003, "!Teammate Commands Menu", "teammatemenu", key(0x14)),
    bind(301, 0x1, 0, 0, "!Wingman1", "wingman1", key(0x31)),
    bind(302, 0x1, 0, 0, "!Wingman2", "wingman2", key(0x32)),
    bind(303, 0x1, 0, 0, "!Wingman3", "wingman3", key(0x33)),
    bind(304, 0x1, 0, 0, "!Wingman4", "wingman4", key(0x34)),
    bind(305, 0x1, 0, 0, "!Wingman5", "wingman5", key(0x35)),
    bind(306, 0x1, 0, 0, "!Wingman6", "wingman6", key(0x36)),
    bind(307, 0x1, 0, 0, "!Wingman7", "wingman7", key(0x37)),
    bind(308, 0x1, 0, 0, "!Wingman8", "wingman8", key(0x38)),
    bind(309, 0x1, 0, 0, "!Wingman9", "wingman9", key(0x39)),
    bind(310, 0x1, 0, 0, "!Wingman0", "wingman0", key(0x30)),
    bind(128, 0x0, 4, 4006, "!Hud On/Off", "hudonoff", key(0x48)),
};

// Copies the defaults into the first slots and leaves the rest value-initialised.
// kKeyDefaultBindings may not exceed kKeyBindingSlots; a write past the array in a constant
// expression stops the build.
constexpr std::array<KeyBinding, kKeyBindingSlots> table_AsBuilt() {
    std::array<KeyBinding, kKeyBindingSlots> t{};
    for (int32_t i = 0; i < kKeyDefaultBindings; ++i) t[i] = kDefaults[i];
    return t;
}

// Stays unchanged for the whole run, so that a reset has the built arrangement to copy from.
constexpr std::array<KeyBinding, kKeyBindingSlots> kAsBuilt = table_AsBuilt();

}  // namespace

// constinit rules out initialisation at run time, so the table is filled before any other file's
// start-up code can read it.
constinit std::array<KeyBinding, kKeyBindingSlots> key_Bindings = kAsBuilt;

// Puts back the built order as well as the built contents, so the slots are unsorted until
// key_SortBindings runs again.
void key_ResetBindings() { key_Bindings = kAsBuilt; }

// Makes one pass, swapping in place. With four slots holding commands 0, 3, 1, 2, slot 1 swaps
// with slot 2 to give 0, 1, 3, 2, and slot 2 then swaps with slot 3 to give 0, 1, 2, 3. Not every
// slot finds its command, so a command's number is no proof of its index.
void key_SortBindings() {
    for (int32_t i = 0; i < kKeyBindingSlots; ++i) {
        const int32_t c = key_CommandOf(key_Bindings[i]);
        // Commands at or above the slot count have no slot of their own, and their entries never
        // move, since both sides of the swap below hold lower commands. With four slots holding 0,
        // 9, 1, 2, slot 1 keeps 9 and command 1 ends in slot 3.
        if (c >= kKeyBindingSlots || c == i) continue;
        for (int32_t j = 0; j < kKeyBindingSlots; ++j) {
            // A match is never a slot that is already right: it holds command i but is not slot i,
            // which was ruled out above. Settled slots therefore stay settled although the search
            // starts from 0 each time.
            if (key_CommandOf(key_Bindings[j]) == i) {
                std::swap(key_Bindings[i], key_Bindings[j]);
                // The first match wins, and further rows of the same command stay in other slots.
                // When nothing matches, slot i keeps the entry it has.
                break;
            }
        }
    }
}
