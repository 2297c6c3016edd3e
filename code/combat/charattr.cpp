// The character attributes: loading charattr.def, the host's switches and
// the queries the other parts make.
#include "combat/charattr.h"

#include <cstdio>

#include "combat/check.h"
#include "combat/combat.h"
#include "runtime/ascii.h"
#include "runtime/errlog.h"
#include "runtime/labelcfg.h"

namespace {

// Fills a table of per-character records from a label file and answers queries about them, holding
// back what the host has switched off. Loading clears the table, then reads one label after
// another into the slot that SlotOf picks. The getters go through Readable, which checks the code,
// its switch and the slot, and then fetch the field through RealField or IntegerField.
// charattr_UnpackServerOptions and charattr_SetEnabled change only the switch flags, so stored
// values survive being switched off and on again.
struct AttributeName {
    const char* name;
    uint32_t bit;
};
constexpr AttributeName kAttributeNames[] = {
    {"AutoScope", CHARATTR_AUTOSCOPE}, {"SpreadBonus", CHARATTR_SPREADBONUS}, {"KnifeBonus", CHARATTR_KNIFEBONUS},
    {"Medic", CHARATTR_MEDIC},         {"AutoLob", CHARATTR_AUTOLOB},         {"WaterGirl", CHARATTR_WATERGIRL},
};

// The option word's bits and the codes they switch off.
struct OptionBit {
    uint32_t bit;
    int32_t code;
};
// Packing and unpacking both walk this one table, which keeps the two directions in step. Codes
// without a row, such as stealth (2) or the camouflage codes (10 to 12), do not travel in the
// word.
constexpr OptionBit kOptionBits[] = {
    {CHARATTR_OPT_RUN, CHARATTR_CODE_RUN},         {CHARATTR_OPT_ALL, CHARATTR_CODE_BITS},
    {CHARATTR_OPT_XHAIR, CHARATTR_CODE_XHAIR},     {CHARATTR_OPT_RECOIL, CHARATTR_CODE_RECOIL},
    {CHARATTR_OPT_SCOPE, CHARATTR_CODE_SCOPE},     {CHARATTR_OPT_RELOAD, CHARATTR_CODE_RELOAD},
    {CHARATTR_OPT_HPBONUS, CHARATTR_CODE_HPBONUS}, {CHARATTR_OPT_MANABONUS, CHARATTR_CODE_MANABONUS},
};

constexpr int32_t kAttributeNameSize = 128;  // an ATTRIBUTES item: at most 127 characters

// The mask acts as a modulo because the slot count is a power of two: character 3 gives slot 2,
// while 17 wraps to slot 0, the slot of character 1.
CharAttr* SlotOf(int32_t character) { return &charattr_Table[(character - 1) & (kCharAttrSlots - 1)]; }

// The real field of codes 2..9, none for any other.
float* RealField(CharAttr* r, int32_t code) {
    switch (code) {
        case CHARATTR_CODE_STEALTH: return &r->stealth;
        case CHARATTR_CODE_HPBONUS: return &r->hpBonus;
        case CHARATTR_CODE_MANABONUS: return &r->manaBonus;
        case CHARATTR_CODE_RECOIL: return &r->recoilMute;
        case CHARATTR_CODE_XHAIR: return &r->xhairMute;
        case CHARATTR_CODE_SCOPE: return &r->scopeMute;
        case CHARATTR_CODE_XHAIRDX: return &r->xhairDxMute;
        case CHARATTR_CODE_RELOAD: return &r->reloadMute;
        default: return nullptr;
    }
}

// The integer field of codes 10..13, none for any other.
int32_t* IntegerField(CharAttr* r, int32_t code) {
    switch (code) {
        case CHARATTR_CODE_JUNGLE: return &r->jungleCammo;
        case CHARATTR_CODE_DESERT: return &r->desertCammo;
        case CHARATTR_CODE_ARCTIC: return &r->arcticCammo;
        case CHARATTR_CODE_RUN: return &r->runModifier;
        default: return nullptr;
    }
}

// The flag of code 0 is a master switch: while it is set, every code counts as off, whatever its
// own flag says.
bool CodeOff(int32_t code) { return charattr_Off[CHARATTR_CODE_BITS] || charattr_Off[code]; }

// The record a query about the character and code may read, none when it
// must answer 0.
CharAttr* Readable(int32_t character, int32_t code) {
    // The range tests must come first, because CodeOff uses the code as an index into
    // charattr_Off.
    if (code < 0 || code >= kCharAttrCodes || CodeOff(code)) return nullptr;
    CharAttr* r = SlotOf(character);
    return r->inUse ? r : nullptr;
}

uint32_t BitsOfName(const char* name) {
    for (const AttributeName& a : kAttributeNames)
        if (ascii_SameIgnoringCase(a.name, name)) return a.bit;
    return 0;
}

// The keys of the reals, then of the integers, each a field of the record.
struct RealKey {
    const char* key;
    float CharAttr::*field;
};
constexpr RealKey kRealKeys[] = {
    {"STEALTH", &CharAttr::stealth},         {"HPBONUS", &CharAttr::hpBonus},
    {"MANABONUS", &CharAttr::manaBonus},     {"RECOIL_MUTE", &CharAttr::recoilMute},
    {"XHAIR_MUTE", &CharAttr::xhairMute},    {"XHAIRDX_MUTE", &CharAttr::xhairDxMute},
    {"SCOPE_MUTE", &CharAttr::scopeMute},    {"RELOAD_MUTE", &CharAttr::reloadMute},
};
struct IntegerKey {
    const char* key;
    int32_t CharAttr::*field;
};
constexpr IntegerKey kIntegerKeys[] = {
    {"JUNGLE_CAMMO", &CharAttr::jungleCammo},
    {"DESERT_CAMMO", &CharAttr::desertCammo},
    {"ARCTIC_CAMMO", &CharAttr::arcticCammo},
    {"RUN_MODIFIER", &CharAttr::runModifier},
};

void ReadCharacter(const char* label, int32_t n, CharAttr* r, LabelConfig* config) {
    char text[kAttributeNameSize];
    r->inUse = 1;
    // Each key is looked up from the label's start, so keys may come in any
    // order; a missing one leaves 0.
    for (const RealKey& k : kRealKeys)
        config_GetLabelValue(label, k.key, text, sizeof text, &(r->*k.field), kConfigTypeReal, 1, config);
    for (const IntegerKey& k : kIntegerKeys)
        config_GetLabelValue(label, k.key, text, sizeof text, &(r->*k.field), kConfigTypeInteger, 1, config);
    int32_t ignored = 0;
    // The item's text is what counts here, so the number goes to a dummy. Bits are ORed in, which
    // relies on the record having been cleared: "Medic" and "AutoLob" give 0x8 | 0x10 = 0x18.
    if (config_GetLabelValue(label, "ATTRIBUTES", text, sizeof text, &ignored, kConfigTypeInteger, 1, config)) {
        r->attributes |= BitsOfName(text);
        // Item 1 was read above. This call takes no label, so it depends on the state config is in
        // after that lookup; the first item that cannot be read ends the list.
        for (int32_t item = 2;
             config_GetValueAt("ATTRIBUTES", text, sizeof text, &ignored, kConfigTypeInteger, item, config); ++item)
            r->attributes |= BitsOfName(text);
    }
    r->character = static_cast<uint8_t>(n);
}

}  // namespace

int32_t charattr_LoadConfig(LabelConfig* config) {
    for (CharAttr& r : charattr_Table) r = CharAttr{};
    for (int32_t n = 1; n <= kCharAttrLoaded; ++n) {
        char label[16];
        std::snprintf(label, sizeof label, "CHARACTER%d", static_cast<int>(n));
        // A gap in the numbering ends the load: with labels 1, 2 and 4 present, character 4 stays
        // cleared and not in use.
        if (!config_SelectLabel(label, config)) break;
        ReadCharacter(label, n, SlotOf(n), config);
    }
    return 1;
}

int32_t charattr_Load() {
    LabelConfig config{};
    if (!config_Load("charattr.def", &config)) {
        // A failed load also drops the earlier records, so inUse is 0 in every slot and the
        // getters answer 0.
        for (CharAttr& r : charattr_Table) r = CharAttr{};
        errlog_Write("Server ERROR! Could not load charattr definitions.");
        return 0;
    }
    charattr_LoadConfig(&config);
    config_Free(&config);
    return 1;
}

void charattr_UnpackServerOptions(uint32_t word) {
    // Each listed flag is overwritten, not merged: 0x9 switches off run and recoil and switches
    // the other six listed codes back on. Flags of unlisted codes keep their state.
    for (const OptionBit& o : kOptionBits) charattr_Off[o.code] = (word & o.bit) != 0;
}

uint32_t charattr_PackServerOptions() {
    uint32_t word = 0;
    for (const OptionBit& o : kOptionBits)
        if (charattr_Off[o.code]) word |= o.bit;
    return word;
}

int32_t charattr_SetEnabled(int32_t code, int32_t enabled) {
    if (code < 0 || code >= kCharAttrCodes) return 1;
    charattr_Off[code] = enabled == 0;
    return charattr_Off[code];
}

int32_t charattr_IsEnabled() { return charattr_Off[CHARATTR_CODE_BITS] == 0; }

int32_t charattr_HasAttribute(int32_t character, uint32_t bits) {
    const CharAttr* r = Readable(character, CHARATTR_CODE_BITS);
    // One matching bit is enough when several are asked for, and a mask of 0 answers 0.
    return r && (r->attributes & bits) != 0;
}

int32_t charattr_GetValue(int32_t character, int32_t code, float* out) {
    if (code < CHARATTR_CODE_STEALTH || code > CHARATTR_CODE_ARCTIC) return 0;
    CharAttr* r = Readable(character, code);
    if (!r) return 0;
    // The range test above leaves codes 2 to 12, so whenever RealField has no field, IntegerField
    // has one and its result needs no null check.
    const float* real = RealField(r, code);
    *out = real ? *real : static_cast<float>(*IntegerField(r, code));
    return 1;
}

// A result of 0 may be a stored 0 or a refused query; the form with an out pointer tells them
// apart.
float charattr_GetValue(int32_t character, int32_t code) {
    float value = 0.0f;
    return charattr_GetValue(character, code, &value) ? value : 0.0f;
}

// Code 13 is readable only here, and integers come back exact, where a float would round large
// ones: 16777217 would become 16777216.
int32_t charattr_GetRawValue(int32_t character, int32_t code, int32_t* out) {
    if (code < CHARATTR_CODE_JUNGLE || code > CHARATTR_CODE_RUN) return 0;
    CharAttr* r = Readable(character, code);
    if (!r) return 0;
    *out = *IntegerField(r, code);
    return 1;
}

int32_t charattr_SetValue(int32_t character, int32_t code, float value) {
    if (code < 0 || code > CHARATTR_CODE_RELOAD || charattr_Off[code]) return 0;
    CharAttr* r = SlotOf(character);
    if (!r->inUse) return 0;
    // Both limits are tested before the cast, since converting a float outside the integer's range
    // is undefined. So 3.9 stores 3, and -1 stores 0.
    if (code == CHARATTR_CODE_BITS) {
        // Saturated, and 0 for a value that is no number.
        r->attributes = !(value > 0.0f) ? 0u : value >= 4294967296.0f ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
        return 1;
    }
    float* field = RealField(r, code);
    if (!field) return 0;  // code 1 stores nothing
    *field = value;
    return 1;
}

uint32_t charattr_ChallengeCrc(int32_t character, uint32_t challenge) {
    const CharAttr* r = SlotOf(character);
    // SlotOf wraps, so the stored number is compared as well: character 17 finds the record of
    // character 1 and gets 0. The switch flags play no part in the answer.
    if (!r->inUse || r->character != character) return 0;
    uint8_t form[kCharAttrCheckBytes];
    check_WriteCharAttr(r, form);
    return check_Answer(form, kCharAttrCheckBytes, challenge);
}
