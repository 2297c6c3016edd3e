// The check forms: one writer per record, field by field.
#include "combat/check.h"

#include <cstring>
#include <initializer_list>

#include "combat/ammo.h"
#include "combat/charattr.h"
#include "runtime/crc32.h"
#include "runtime/le32.h"

namespace {

// Turns records into fixed byte forms and computes the answer to a challenge from them. Each
// check_Write function runs a FormWriter over the caller's buffer; the writer moves its pointer
// past each field and checks no bounds, so the buffer must have the full size given in the header.
// check_Answer then takes the checksum of the finished form.
struct FormWriter {
    uint8_t* at;
    void U8(uint8_t v) { *at++ = v; }
    void U32(uint32_t v) {
        le32_Write(at, v);
        at += 4;
    }
    void U16(uint16_t v) {
        *at++ = static_cast<uint8_t>(v);
        *at++ = static_cast<uint8_t>(v >> 8);
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    // A text field: its characters up to the terminator, then zeros.
    void Text(const char* text, int32_t size) {
        // The length is bounded by the field, so a text that fills it without a terminator is
        // still read correctly. Bytes left behind the terminator never reach the form.
        const size_t length = strnlen(text, static_cast<size_t>(size));
        std::memcpy(at, text, length);
        std::memset(at + length, 0, static_cast<size_t>(size) - length);
        at += size;
    }
    void F32(float v) {
        uint32_t bits;
        // Copies the bit pattern without converting the value: 1.0f is written as 0x3F800000.
        std::memcpy(&bits, &v, sizeof bits);
        U32(bits);
    }
};

}  // namespace

// The order is that of the record, not of the attribute codes: reload (9) comes before xhair (6).
// The fields add up to 4 + 1 + 32 + 4 + 16 = 57 bytes.
void check_WriteCharAttr(const CharAttr* r, uint8_t out[kCharAttrCheckBytes]) {
    FormWriter w{out};
    w.I32(r->inUse);
    w.U8(r->character);
    for (float v : {r->stealth, r->hpBonus, r->manaBonus, r->recoilMute, r->reloadMute, r->xhairMute, r->xhairDxMute,
                    r->scopeMute})
        w.F32(v);
    w.U32(r->attributes);
    for (int32_t v : {r->jungleCammo, r->desertCammo, r->arcticCammo, r->runModifier}) w.I32(v);
}

void check_WriteAmmo(const AMMODEFS* r, uint8_t out[kAmmoCheckBytes]) {
    FormWriter w{out};
    w.U32(r->flags);
    for (int32_t v : {r->velocity, r->max_age, r->arm_age, r->frndlyTrcrID, r->foeTrcrID, r->error, r->drag,
                      r->bullet_mass, r->bullet_radius, r->impact_damage, r->impact_AI_damage})
        w.I32(v);
    for (uint16_t v : {r->kztype, r->kz_damage, r->kz_AI_damage}) w.U16(v);
    for (int32_t v : {r->spread_count, r->kz_minradius, r->kz_maxradius, r->kz_pieslice}) w.I32(v);
    // The zeros hold the places of these four fields, so the later fields keep their offsets.
    for (int i = 0; i < 4; ++i) w.U32(0);  // ai_launch, ai_launcheffect, secondary_effect, kz_sound
    for (int32_t v : {r->turnrate_maxpit, r->turnrate_maxyaw, r->boresight_maxang, r->climb_angle, r->climb_time})
        w.I32(v);
    w.U16(r->heat_det_range);
    w.U16(r->radar_det_range);
    w.U32(0);  // the effect rows
    w.U16(r->effectCount);
    w.U16(0);  // the trail particle
    w.U16(r->scorch_id);
    w.U16(r->scar_type);
    w.I32(r->lightMoveRadius);
    w.U32(r->lightMoveColour);
    w.U32(r->lightImpactColour);
    w.I32(r->lightImpactRadius);
    w.I32(r->lightImpactDuration);
    w.I32(r->whizzDistance);
    w.Text(r->name, sizeof r->name);
    for (uint8_t v : {r->secondary_anim, r->kz_physics, r->tracerRate, r->recoil}) w.U8(v);
}

uint32_t check_AmmoAnswer(int32_t index, uint32_t challenge) {
    // The index is checked before the record's address is formed, and an unloaded table also
    // answers 0.
    if (index < 0 || index >= ammo_Count || ammo_Defs == nullptr) return 0;
    uint8_t form[kAmmoCheckBytes];
    check_WriteAmmo(&ammo_Defs[index], form);
    return check_Answer(form, kAmmoCheckBytes, challenge);
}

uint32_t check_Answer(const uint8_t* form, int32_t size, uint32_t challenge) {
    // A challenge of 0 leaves the plain CRC.
    return crc32_Compute(form, size) ^ challenge;
}
