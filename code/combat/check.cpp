// The check forms: one writer per record, field by field.
#include "combat/check.h"

#include <initializer_list>

#include "combat/charattr.h"
#include "combat/check_form.h"
#include "runtime/crc32.h"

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
