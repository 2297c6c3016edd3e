// Character attributes: the values and ability bits of the ten characters a
// player chooses from, read once at start-up from the label file
// "charattr.def" (labels CHARACTER1 .. CHARACTER10), and the host's switches
// that turn single attributes off for its game. Character c lives in slot
// (c - 1) & 15, so character 0 reads slot 15.
#pragma once

#include <cstdint>

struct LabelConfig;

// One character; the fields in the order the check form writes them.
struct CharAttr {
    int32_t inUse;      // 1 once its label was read
    uint8_t character;  // the n of CHARACTERn
    float stealth;      // code 2
    float hpBonus;      // 3
    float manaBonus;    // 4
    float recoilMute;   // 5
    float reloadMute;   // 9
    float xhairMute;    // 6
    float xhairDxMute;  // 8
    float scopeMute;    // 7
    uint32_t attributes;  // code 0: CHARATTR_* bits
    int32_t jungleCammo;  // 10: the item id of the soldier's look per terrain
    int32_t desertCammo;  // 11
    int32_t arcticCammo;  // 12
    int32_t runModifier;  // 13
};

constexpr int32_t kCharAttrSlots = 16;
constexpr int32_t kCharAttrLoaded = 10;  // CHARACTER1 .. CHARACTER10
constexpr int32_t kCharAttrCodes = 14;   // switch-off flags of codes 0..13

// Attribute codes.
constexpr int32_t CHARATTR_CODE_BITS = 0;  // switching it off turns every attribute off
constexpr int32_t CHARATTR_CODE_STEALTH = 2;
constexpr int32_t CHARATTR_CODE_HPBONUS = 3;
constexpr int32_t CHARATTR_CODE_MANABONUS = 4;
constexpr int32_t CHARATTR_CODE_RECOIL = 5;
constexpr int32_t CHARATTR_CODE_XHAIR = 6;
constexpr int32_t CHARATTR_CODE_SCOPE = 7;
constexpr int32_t CHARATTR_CODE_XHAIRDX = 8;
constexpr int32_t CHARATTR_CODE_RELOAD = 9;
constexpr int32_t CHARATTR_CODE_JUNGLE = 10;
constexpr int32_t CHARATTR_CODE_DESERT = 11;
constexpr int32_t CHARATTR_CODE_ARCTIC = 12;
constexpr int32_t CHARATTR_CODE_RUN = 13;

// Attribute bits, named in ATTRIBUTES lists (names ignore case; an unknown
// name adds nothing).
constexpr uint32_t CHARATTR_AUTOSCOPE = 0x1;
constexpr uint32_t CHARATTR_SPREADBONUS = 0x2;
constexpr uint32_t CHARATTR_KNIFEBONUS = 0x4;
constexpr uint32_t CHARATTR_MEDIC = 0x8;
constexpr uint32_t CHARATTR_AUTOLOB = 0x10;
constexpr uint32_t CHARATTR_WATERGIRL = 0x20;

// The host's option word: one bit per switched-off code.
constexpr uint32_t CHARATTR_OPT_RUN = 0x1;
constexpr uint32_t CHARATTR_OPT_ALL = 0x2;
constexpr uint32_t CHARATTR_OPT_XHAIR = 0x4;
constexpr uint32_t CHARATTR_OPT_RECOIL = 0x8;
constexpr uint32_t CHARATTR_OPT_SCOPE = 0x10;
constexpr uint32_t CHARATTR_OPT_RELOAD = 0x20;
constexpr uint32_t CHARATTR_OPT_HPBONUS = 0x1000;
constexpr uint32_t CHARATTR_OPT_MANABONUS = 0x2000;

// Process lifetime: the records and the switch-off flags (reset by
// combat_Reset).
extern CharAttr charattr_Table[kCharAttrSlots];
extern uint8_t charattr_Off[kCharAttrCodes];

// Reads "charattr.def" through the file manager: 1, or 0 with "Server ERROR!
// Could not load charattr definitions." in the error log when it cannot be
// loaded (charattr_Load in combat.h). The same from a loaded file: clears
// every record, then reads CHARACTER1 on until the first missing label.
int32_t charattr_LoadConfig(LabelConfig* config);

void charattr_UnpackServerOptions(uint32_t word);
uint32_t charattr_PackServerOptions();
// The stored switch-off flag (= !enabled); a code outside 0..13 changes
// nothing and answers 1.
int32_t charattr_SetEnabled(int32_t code, int32_t enabled);
int32_t charattr_IsEnabled();
int32_t charattr_HasAttribute(int32_t character, uint32_t bits);
// 1 and the value of codes 2..12 (10..12 the integer as a float); 0 with out
// untouched when the record is not in use, the code or every attribute is
// switched off, or the code is out of range. The raw form: codes 10..13.
int32_t charattr_GetValue(int32_t character, int32_t code, float* out);
int32_t charattr_GetRawValue(int32_t character, int32_t code, int32_t* out);
// Code 0 sets the bits to the value truncated (saturated into 0..2^32-1),
// codes 2..9 store the value; 1 when stored.
int32_t charattr_SetValue(int32_t character, int32_t code, float value);
// The client's answer to the host's attribute check: the CRC-32 of the
// record's check form XOR the challenge; 0 when the slot is not in use or
// holds another character.
uint32_t charattr_ChallengeCrc(int32_t character, uint32_t challenge);
