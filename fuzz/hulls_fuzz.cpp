// Tests spheres against the hulls of an untrusted .3DI model as the model
// reader takes it: the first 32 bytes of the input place the object (yaw,
// pitch, building or not, doors open) and the spheres (centre, radius),
// the rest is the file. Whatever the bytes, the person collision's and the
// ground probes' tests run to their end without overflow, and every
// contact list keeps to its four words.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "combat/combat.h"
#include "fuzz_support.h"
#include "gfx/model_file.h"
#include "runtime/file.h"
#include "world/obj_hull.h"
#include "world/world.h"

namespace {

constexpr size_t kParams = 32;

int32_t word(const uint8_t* p, int32_t i) {
    int32_t v;
    std::memcpy(&v, p + 4 * i, 4);
    return v;
}

void fuzz_Setup() {
    fuzz_InitHeaps();
    fuzz_EnterScratchFolder("/tmp/kestrel_hullsXXXXXX");
    dcb_AllocArrays();
    math_InitSineTable();
    ItemDef* thing = &itemdef_Table[1];
    thing->itemId = 4200;
    thing->kind = ITEMDEF_KIND_OBJECT;
    thing->attributes = ITEMDEF_LANDABLE;
    ItemDef* house = &itemdef_Table[2];
    house->itemId = 4300;
    house->kind = ITEMDEF_KIND_BUILDING;
    house->attributes = ITEMDEF_DOOR | ITEMDEF_LANDABLE;
    house->firstDoor = 1;
    house->kindWord = 40;
    itemdef_Count = 3;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (fuzz_Setup(), true);
    (void)ready;
    if (size < kParams) return 0;
    fuzz_WriteFile("H.3DI", data + kParams, size - kParams);
    ModelRecord model{};
    if (gpm_ReadModelFile(&model, "H.3DI") == 0) {
        const int32_t building = data[0] & 1;
        DCB* object = &dcb_Decorations[0];
        object->defIndex = building ? 2 : 1;
        object->def = &itemdef_Table[object->defIndex];
        object->model = &model;
        object->radius = 0x7FFFFFFF;
        object->yaw = static_cast<BinAngle>(word(data, 1));
        object->pitch = static_cast<BinAngle>(word(data, 2));
        object->kind.building.firstDoor = building ? 0 : -1;
        dcb_DecorationCount = 1;
        door_RecordsUsed = 40;
        for (int32_t i = 0; i < 40; ++i) door_Records[i].state = (data[0] >> 1) & 3;
        for (int32_t i = 0; i < kDcbRoomWords; ++i) object->kind.building.roomWords[i] = static_cast<uint32_t>(i + 1);

        DCB* person = &dcb_People[0];
        person->defIndex = 1;
        person->def = &itemdef_Table[1];
        person->flags = data[0] & 0x80 ? DCB_PLAYER : 0;
        person->pos = FixVec{word(data, 3), word(data, 4), word(data, 5)};
        person->radius = word(data, 6) & 0xFFFFF;
        DCB* nearList[1] = {object};
        person->contacts = nearList;
        person->contactCount = 1;
        dcb_PeopleCount = 1;

        FixVec centres[2] = {person->pos, FixVec{person->pos.x, person->pos.y, word(data, 7)}};
        const int32_t radii[2] = {word(data, 6) & 0xFFFFF, (word(data, 6) >> 12) & 0xFFFFF};
        FixVec push;
        uint32_t bits;
        hull_ResetContacts();
        obj_SpheresVsHulls(centres, radii, 2, object, &push, &bits, data[0] & 0x40, person);
        fuzz_Check(hull_Contacts.fill >= 0 && hull_Contacts.fill <= kDcbFloorContacts);
        obj_SphereVsFloors(centres, radii[0], 2, object);
        fuzz_Check(hull_Contacts.fill >= 0 && hull_Contacts.fill <= kDcbFloorContacts);
        hull_CollideSpheres(centres, radii, 2, object, &push);
        FixVec point;
        hull_SurfaceUnderSpheres(centres, radii[1], 2, object, &point);
        obj_CollidePerson(person, radii[0], radii[0] + radii[1]);
        BinAngle pitch, roll;
        obj_GetGroundTilt(person, &pitch, &roll, 1);
        obj_FindSupport(person);

        *person = DCB{};
        *object = DCB{};
        dcb_PeopleCount = dcb_DecorationCount = 0;
    }
    gpm_FreeModelData(&model);
    file_ResetHandles();
    return 0;
}
