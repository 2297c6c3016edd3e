// The weapon.def keywords that load something: the models (a newly loaded
// one bound by its class tags), the HUD icons, the sight layers' textures
// and materials, the loadout texts, and the pending animation map at the
// block's end.
#include <cstdio>
#include <cstring>

#include "combat/weapon_types.h"
#include "frontend/frontend.h"
#include "gfx/glib2/gmaterial.h"
#include "gfx/glib2/gtexture.h"
#include "gfx/model_file.h"
#include "gfx/model_manager.h"
#include "gfx/texload.h"
#include "hud/hud.h"
#include "runtime/ascii.h"
#include "runtime/file.h"
#include "runtime/numparse.h"
#include "runtime/text.h"
#include "session/session.h"
#include "world/animmap.h"
#include "world/dcb_manage.h"
#include "world/objclass.h"

namespace {

// Serves the weapon.def keywords that weapon_def.cpp's own field table does not know.
// wpn_ParseAssetLine matches the keyword, loads what the line names and stores the result in the
// weapon record. The animation map is different: its name waits in wpn_Parse until wpn_FinishType
// calls wpn_LoadPendingAnim, so that the object exists before the action timings are worked out.
// wpn_ReleaseAssets is the counterpart that has to run before a record is cleared.
constexpr uint32_t kNoCheckDepthOptions = 0x300000;
constexpr uint32_t kSightTextureFlags = 1;
constexpr uint32_t kSightBlend = 0x631, kSightAdd = 0x632, kSightMultiply = 0x608;
constexpr int32_t kGfx1 = 0, kGfx1Alt = 1, kGfx3 = 2, kGfxHands = 3;

bool is(const char* a, const char* b) { return ascii_SameIgnoringCase(a, b); }

// A file the line names must be there, else the line is reported.
bool present(const TokenList* t, int32_t word) {
    const char* file = t->token[word];
    // A word past the line's count, an empty word and a file that does not exist end in the same
    // report, so callers need just the result.
    if (word < t->count && file[0] != '\0' && file_Exists(file) != 0) return true;
    wpn_ReportOpen(t->token[0], file, "could not find file");
    return false;
}

// A missing file gives icon 0, which also replaces an icon set by an earlier line of the block.
int32_t icon(const TokenList* t, int32_t word) { return present(t, word) ? hud_LoadIcon(t->token[word]) : 0; }

// The first-person alternative serves a multiplayer game's players whose
// appearance asks for it.
bool alternativeApplies() { return mp_IsMultiplayer != 0 && fe_GetAppearance() == 2; }

void bindTags(WeaponType* w, int32_t slot, const ModelRecord* model) {
    // wpn_ModelParts runs parallel to the type table, so a record outside that table has no place
    // for its tags.
    const int32_t index = wpn_TypeIndexOf(w);
    if (index < 0) return;
    WeaponModelParts& parts = wpn_ModelParts[index];
    for (int32_t i = 0; i < 4; ++i) {
        // The tags are consecutive 32-bit words of the header: tag 2 lies 8 bytes past
        // kModelHdrClassTags.
        parts.tags[slot][i] = gpm_ReadU32(model->header.bytes + kModelHdrClassTags + 4 * i);
        objclass_FindByTag(parts.tags[slot][i], &parts.draw[slot][i], &parts.preDraw[slot][i]);
    }
}

void loadModel(WeaponType* w, int32_t slot, const TokenList* t) {
    // The order must match kGfx1, kGfx1Alt, kGfx3 and kGfxHands, which index this array.
    ModelRecord** field[kWeaponModels] = {&w->gfx1, &w->gfx1Alt, &w->gfx3, &w->gfxhands};
    const bool noCheckDepth = t->count > 2 && is(t->token[2], "nocheckdepth");
    if (noCheckDepth) gpm_SetLoadOptions(kNoCheckDepthOptions, 0);
    int32_t isNew = 0;
    ModelHandle handle = t->token[1][0] != '\0' ? gpm_LoadModel(t->token[1], &isNew) : nullptr;
    // Put back before the result is looked at, so that a failed load does not leave the option set
    // for the next model.
    if (noCheckDepth) gpm_SetLoadOptions(0, 0);
    ModelRecord* model = gpm_RecordOf(handle);
    // An empty name arrives here too, by way of the null handle. The slot keeps the model it had.
    if (model == nullptr) {
        wpn_ReportOpen(t->token[0], t->token[1], "load failed");
        return;
    }
    // A model that was loaded before is still stored below; the report is a notice, and just the
    // tag binding is skipped.
    if (isNew == 0) wpn_ReportOpen(t->token[0], t->token[1], "gfx already loaded");
    else bindTags(w, slot, model);
    *field[slot] = model;
}

void readSights(WeaponType* w, const TokenList* t) {
    // Tested before the count moves, which keeps the index into sights inside the array.
    if (w->sightsCount >= kWeaponSights) {
        wpn_ReportOpen(t->token[0], t->token[1], "more than four sights layers, line ignored");
        return;
    }
    if (!present(t, 1)) return;
    WeaponSight& s = w->sights[w->sightsCount++];
    // Cleared first, so that a layer whose texture fails to load has a null material. Such a layer
    // still counts.
    s = WeaponSight{};
    const char* mode = t->token[6];
    // An absent or unknown mode falls back to blending.
    const uint32_t flags = is(mode, "add") ? kSightAdd : is(mode, "multiply") ? kSightMultiply : kSightBlend;
    s.texture = tex_LoadByName(t->token[1], 0, kSightTextureFlags);
    if (s.texture != nullptr) s.material = GMaterial::Create(s.texture, flags);
    int32_t* rect[4] = {&s.x0, &s.y0, &s.x1, &s.y1};
    // Missing corners become 0: with five tokens, keyword included, x0, y0 and x1 are read and y1
    // is 0.
    for (int32_t i = 0; i < 4; ++i) *rect[i] = t->count > 2 + i ? num_ParseInt(t->token[2 + i]) : 0;
    s.scale = t->count > 7 && is(t->token[7], "scale") ? 1 : 0;
}

uint8_t byteOf(const char* text) {
    const int32_t n = num_ParseInt(text);
    // Clamped before the cast, which would otherwise wrap: 300 gives 255 here, not 44.
    return static_cast<uint8_t>(n < 0 ? 0 : n > 255 ? 255 : n);
}

}  // namespace

bool wpn_ParseAssetLine(WeaponType* w, const TokenList* t) {
    // True means that the keyword is known, even when its line was reported or passed over.
    const char* k = t->token[0];
    const char* v = t->token[1];
    if (is(k, "gfx1")) {
        loadModel(w, kGfx1, t);
    } else if (is(k, "gfx1a")) {
        // gfx1a and gfx1b fill the same slot under opposite conditions, so a file can give both
        // and one is loaded.
        if (!alternativeApplies()) loadModel(w, kGfx1Alt, t);
    } else if (is(k, "gfx1b")) {
        if (alternativeApplies()) loadModel(w, kGfx1Alt, t);
    } else if (is(k, "gfx3")) {
        loadModel(w, kGfx3, t);
    } else if (is(k, "gfxhands")) {
        loadModel(w, kGfxHands, t);
    } else if (is(k, "crosshair")) {
        w->crosshair = icon(t, 1);
    } else if (is(k, "hudicon")) {
        w->hudicon = icon(t, 1);
    } else if (is(k, "hudclipgfx")) {
        // Checked before the numbers are stored, so a line with a missing icon file changes none
        // of the three values.
        if (!present(t, 3)) return true;
        w->hudclipgfx[1] = num_ParseInt(t->token[1]);
        w->hudclipgfx[2] = num_ParseInt(t->token[2]);
        w->hudclipgfx[0] = hud_LoadIcon(t->token[3]);
    } else if (is(k, "hudrndgfx")) {
        if (!present(t, 6)) return true;
        for (int32_t i = 1; i <= 4; ++i) w->hudrndgfx[i] = num_ParseInt(t->token[i]);
        w->hudrndgfxByte = byteOf(t->token[5]);
        w->hudrndgfx[0] = hud_LoadIcon(t->token[6]);
    } else if (is(k, "sights")) {
        readSights(w, t);
    } else if (is(k, "loadout_menu_icon")) {
        if (present(t, 1)) std::snprintf(w->loadout_menu_icon, sizeof w->loadout_menu_icon, "%s", v);
    } else if (is(k, "loadout_menu_textid")) {
        w->loadout_menu_textid = text_Get("WepDes", v);
    } else if (is(k, "attachtextid")) {
        w->attachtextid = text_Get("overlays", v);
    } else {
        return false;
    }
    return true;
}

void wpn_LoadPendingAnim(WeaponType* w) {
    if (wpn_Parse.animFile[0] == '\0') return;
    // An object already there is kept, and the pending name is not loaded over it.
    if (w->animObject != nullptr) {
        wpn_ReportOpen("animadm", wpn_Parse.animFile, "Bad Parser State while initializing anim object");
        return;
    }
    AnimObject* object = nullptr;
    animmap_LoadMap(wpn_Parse.animFile, wpn_Parse.key, &object);
    if (object == nullptr) wpn_ReportOpen("animadm", wpn_Parse.animFile, "failed to initialiaze anim object");
    w->animObject = object;
}

void wpn_ReleaseAssets(WeaponType* w) {
    for (WeaponSight& s : w->sights) {
        // The material goes before the texture it was created from. The IsLive tests skip what has
        // already been released elsewhere, and the nulls below make a second call harmless.
        if (s.material != nullptr && GMaterial::IsLive(s.material)) GMaterial::Release(s.material);
        if (s.texture != nullptr && GTexture::IsLive(s.texture)) GTexture::Release(s.texture);
        s.material = nullptr;
        s.texture = nullptr;
    }
}
