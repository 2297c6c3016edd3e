// A person extension attached to a thinking object, with its AI controller
// and team.
#include <cstring>

#include "ai/ai.h"
#include "world/dcb.h"
#include "world/objclass.h"
#include "world/person_ext.h"

PersonExt* dcb_AttachPersonExt(DCB* object) {
    if (object == nullptr) return nullptr;
    for (PersonExt& p : personext_Table) {
        if (p.owner != nullptr) continue;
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
