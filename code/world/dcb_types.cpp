// Item types made ready on first use: their models loaded once.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "combat/combat.h"
#include "gfx/face.h"
#include "gfx/model_file.h"
#include "gfx/model_manager.h"
#include "runtime/errlog.h"
#include "world/bms.h"
#include "world/dcb_manage.h"
#include "world/objclass.h"

namespace {

constexpr size_t kNameSize = 32;
constexpr int32_t kEffectLifetime = 60;

// A model by a name field of the definition, read within the field.
ModelRecord* Load(const char* field) {
    char name[kNameSize];
    const size_t n = strnlen(field, kNameSize - 1);
    if (n == 0) return nullptr;
    std::memcpy(name, field, n);
    name[n] = '\0';
    int32_t isNew = 0;
    ModelHandle h = gpm_LoadModel(name, &isNew);
    return h != nullptr ? gpm_RecordOf(h) : nullptr;
}

// A husk name ending in "xa" (any case) names its third model with "xb";
// false for any other name. The name is read within its field.
bool ThirdModelName(const char* husk, char out[kNameSize]) {
    const size_t n = strnlen(husk, kNameSize - 1);
    if (n < 2 || std::tolower(static_cast<unsigned char>(husk[n - 2])) != 'x' ||
        std::tolower(static_cast<unsigned char>(husk[n - 1])) != 'a')
        return false;
    std::memcpy(out, husk, n);
    out[n - 1] = husk[n - 1] == 'A' ? 'B' : 'b';
    out[n] = '\0';
    return true;
}

// A loaded model's four parts bound by their tags: the header's class tags,
// or one tag for every part; nothing without a model.
void BindParts(const ModelRecord* model, uint32_t everyPart, AnimModelParts* parts) {
    *parts = AnimModelParts{};
    if (model == nullptr) return;
    for (int32_t i = 0; i < 4; ++i) {
        parts->tags[i] = everyPart != 0 ? everyPart : gpm_ReadU32(model->header.bytes + kModelHdrClassTags + 4 * i);
        objclass_FindByTag(parts->tags[i], &parts->draw[i], nullptr);
    }
    parts->partMatrices = objclass_FindPartMatrixFn(parts->tags[0]);
}

}  // namespace

// Lives with the definition table: each entry is rebound with its type's models.
ItemTypeParts dcb_ItemTypeParts[kItemDefLimit];

void dcb_EnableItemType(int32_t index) {
    ItemDef* def = item_GetDef(index);
    if (def == nullptr) {
        errlog_Write("Illegal Item Type, dcb_EnableItemType");
        return;
    }
    if (def->model != nullptr) return;
    int32_t missing = 0;
    const bool person = def->kind == ITEMDEF_KIND_PERSON;
    if (person) gpm_SetClampFlag(1);
    def->model = Load(def->graphic);
    if (person) gpm_SetClampFlag(0);
    if (def->model == nullptr) ++missing;
    ItemTypeParts& parts = dcb_ItemTypeParts[index];
    BindParts(def->model, 0, &parts.model);

    def->huskModel = Load(def->huskName);
    if (def->huskModel == nullptr && def->hitPoints != 0) ++missing;
    BindParts(def->huskModel, 0, &parts.husk);
    char third[kNameSize];
    if (ThirdModelName(def->huskName, third))
        def->model3 = Load(third);
    else
        def->model3 = Load(def->huskFinalName);

    def->shadowModel = Load(def->shadowModelName);
    const bool bodyShadow = parts.model.tags[0] == tagclass_Pack("org0");
    BindParts(def->shadowModel, tagclass_Pack(bodyShadow ? "shd2" : "shdw"), &parts.shadow);
    def->huskShadowModel = Load(def->huskShadowName);
    if (def->huskShadowName[0] != '\0' && def->huskShadowModel == nullptr) ++missing;

    if (def->kind == ITEMDEF_KIND_EFFECT && def->model != nullptr) def->lifetime = kEffectLifetime;
    if (person) face_LoadModel(def->graphic);
    if (missing != 0) {
        char text[80];
        std::snprintf(text, sizeof text, "Missing 3di(s) from %.31s", def->graphic);
        errlog_Write(text);
    }
}

void dcb_EnableMissionTypes() {
    const uint32_t ids[2] = {kItemMissionTypeA, kItemMissionTypeB};
    for (int32_t i = 0; i < 2; ++i) {
        mission_World.missionTypes[i] = item_IndexOfId(ids[i]);
        if (mission_World.missionTypes[i] > 0) dcb_EnableItemType(mission_World.missionTypes[i]);
    }
}
