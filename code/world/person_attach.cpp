// A person extension attached to a thinking object, with its AI controller
// and team.
#include <cstring>

#include "ai/ai.h"
#include "world/dcb.h"
#include "world/objclass.h"
#include "world/person_ext.h"
#include "world/world_local.h"

// Claims the first free record of the person-extension table for an object, zeroes it, links the
// two both ways, then finds the controller and team. This entry searches from the start, while
// personext_AttachFrom resumes at a caller's index.
PersonExt* dcb_AttachPersonExt(DCB* object) {
    int32_t from = 0;
    return personext_AttachFrom(object, &from);
}

PersonExt* personext_AttachFrom(DCB* object, int32_t* from) {
    if (object == nullptr) return nullptr;
    // Records freed below *from are not found again. When the table is full, *from stays as it
    // was.
    for (int32_t i = *from; i < kPersonExtCount; ++i) {
        PersonExt& p = personext_Table[i];
        if (p.owner != nullptr) continue;
        *from = i + 1;
        if (i >= personext_Used) personext_Used = i + 1;
        // Must precede the links, which it would otherwise erase.
        std::memset(static_cast<void*>(&p), 0, sizeof p);
        p.owner = object;
        object->person = &p;
        p.controller = ai_GetController(object);
        int32_t team = 0;
        if (object->controlUpdate == org_UpdateOrg0 || object->controlUpdate == org_UpdateSoldier)
            team = object->group;
        else if (object->controlUpdate == org_UpdatePlayerControlled)
            team = 1;
        if (team != 0 && p.controller != nullptr) {
            AITeam* t = ai_GetTeam(team);
            if (t != nullptr) t->AddMember(p.controller);
        }
        p.previousNode = kNodeNone;
        p.currentNode = kNodeNone;
        return &p;
    }
    return nullptr;
}
