// The check forms: one writer per record, field by field.
#include "combat/check.h"

#include <cstring>
#include <initializer_list>

#include "combat/charattr.h"
#include "runtime/crc32.h"
#include "runtime/le32.h"

namespace {

struct FormWriter {
    uint8_t* at;
    void U8(uint8_t v) { *at++ = v; }
    void U32(uint32_t v) {
        le32_Write(at, v);
        at += 4;
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        U32(bits);
    }
};

}  // namespace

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

uint32_t check_Answer(const uint8_t* form, int32_t size, uint32_t challenge) {
    return crc32_Compute(form, size) ^ challenge;
}
