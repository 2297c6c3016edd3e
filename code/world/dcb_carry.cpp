// Carrying: taking, dropping and throwing what a soldier holds, and the
// touch rules of the flag games.
#include "combat/combat.h"
#include "session/session.h"
#include "sound/sndtrig_game.h"
#include "world/dcb_manage.h"
#include "world/obj_hull.h"
#include "world/obj_motion.h"
#include "world/person_ext.h"
#include "world/world.h"

namespace {

// Links a carrier and the object it holds, and undoes that link when the object is dropped. The
// link has three parts that must change together: a ref on each side and DCB_CARRIED on the
// object. Attaching sets them and dropping clears them, then hands the object to the falling code
// with a small push along the carrier's view. obj_FlagContact sits on top: it runs where mp_IsHost
// is set and decides from the touched item's id whether to take, return or score a flag.
constexpr int32_t kDropAhead = 0x8000;  // 0.5 along the carrier's heading
constexpr int32_t kDropRaise = 0x4000;  // 0.25
constexpr int32_t kDropSpeedShift = 12 + 22;  // 2.22 x 2.22 down to 1/64 unit in 16.16
constexpr uint8_t kDropBounces = 16;
constexpr BinAngle kQuarterTurn = 0x40000000;

bool IsFlag(uint32_t id) { return id == kItemFlagTeam1 || id == kItemFlagTeam2 || id == kItemFlagNeutral; }

uint32_t ItemIdOf(const DCB* d) { return d != nullptr && d->def != nullptr ? d->def->itemId : 0; }

bool OnClient() { return mp_IsMultiplayer && !mp_IsHost; }

// A base reached: a link to an object without definition (or freed) is
// let go; a flag the base takes scores.
void AtBase(DCB* person, uint32_t flagA, uint32_t flagB) {
    DCB* carried = dcb_Carried(person);
    if (carried == nullptr) {
        person->carried = DcbRef{};
        return;
    }
    const uint32_t id = carried->def->itemId;
    if (id == flagA || id == flagB) mp_ScoreFlagCapture(person, carried);
}

}  // namespace

// Does not ask whether either side is already linked; dcb_TakeIfFree checks the object and
// obj_FlagContact checks the person's hands.
void dcb_AttachCarried(DCB* carrier, DCB* object) {
    if (carrier == nullptr || object == nullptr || object->def == nullptr) return;
    carrier->carried = dcb_MakeRef(object);
    object->carrier = dcb_MakeRef(carrier);
    object->flags |= DCB_CARRIED;
    if (IsFlag(object->def->itemId)) {
        dcb_RemoveScars(object);
        // A drop replaced these two with the falling update and null, so a flag picked up again
        // needs its definition's own functions back.
        object->controlUpdate = object->def->update;
        object->controlSecond = object->def->tick;
        server_SendCannedObjectNotice(object, carrier);
        if (mp_IsMultiplayer && mp_IsHost) server_BroadcastSpecialObject(object);
    }
    if (object->def->pickupSound != nullptr) sound_PlayAtObject(object->def->pickupSound, &carrier->pos, carrier);
}

void dcb_TakeIfFree(DCB* carrier, DCB* object) {
    if (object == nullptr || dcb_Carrier(object) != nullptr || OnClient()) return;
    dcb_AttachCarried(carrier, object);
}

int32_t dcb_DropCarried(DCB* carrier) {
    if (carrier == nullptr) return 0;
    DCB* object = dcb_Carried(carrier);
    // Cleared before the object is tested, so a ref that no longer resolves is let go as well.
    carrier->carried = DcbRef{};
    if (object == nullptr) return 0;
    object->flags &= ~(DCB_CARRIED | DCB_ON_FLOOR);
    object->carrier = DcbRef{};
    // The floor bit was just cleared, so the object ends up with the carrier's present state and
    // not the one from its pick-up.
    if (carrier->flags & DCB_ON_FLOOR) object->flags |= DCB_ON_FLOOR;

    int32_t sy, cy, sp, cp;
    math_SinCos(carrier->yaw, &sy, &cy);
    math_SinCos(carrier->pitch, &sp, &cp);
    // Looking level along yaw 0, cp and cy are both 1 << 22; their product 1 << 44 shifted by 34
    // gives 1024, which is 1/64. The vertical part has a single 2.22 factor and so shifts by 12
    // only.
    object->velocity = {static_cast<int32_t>((int64_t{cp} * cy) >> kDropSpeedShift),
                        static_cast<int32_t>((int64_t{cp} * sy) >> kDropSpeedShift), sp >> (kDropSpeedShift - 22)};
    object->bounceCount = kDropBounces;
    object->controlUpdate = obj_FallUpdate;
    object->controlSecond = nullptr;

    object->yaw = carrier->yaw + kQuarterTurn;
    object->pos = {carrier->pos.x + static_cast<int32_t>((int64_t{kDropAhead} * cy) >> 22),
                   carrier->pos.y + static_cast<int32_t>((int64_t{kDropAhead} * sy) >> 22),
                   carrier->pos.z + kDropRaise};
    for (int32_t i = 0; i < kDcbFloorContacts; ++i) object->floorContacts[i] = carrier->floorContacts[i];
    obj_FindSupport(object);

    if (object->def != nullptr) {
        if (object->def->dropSound != nullptr) sound_PlayAtDelayed(object->def->dropSound, &carrier->pos, carrier);
        if (mp_IsMultiplayer && mp_IsHost) server_BroadcastSpecialObject(object);
    }
    return 1;
}

void obj_FlagContact(DCB* person, DCB* object) {
    if (person == nullptr || object == nullptr || !mp_IsHost) return;
    if (person->defIndex == 0 || (person->flags & DCB_DEAD) || !(person->commandBits & kCommandUseBits)) return;
    if (!(person->flags & DCB_PLAYER)) return;
    // Empty hands take any takeable item here and return, so the flag and base rules below are not
    // reached for it.
    if (dcb_Carried(person) == nullptr && object->def != nullptr && (object->def->attributes & ITEMDEF_TAKEABLE)) {
        dcb_TakeIfFree(person, object);
        return;
    }
    const uint32_t id = ItemIdOf(object);
    const int32_t team = person->team;
    switch (id) {
        case kItemFlagTeam1:
        case kItemFlagTeam2:
        case kItemFlagNeutral: {
            const bool own = (id == kItemFlagTeam1 && team == 1) || (id == kItemFlagTeam2 && team == 2);
            if (own) {
                // Copied first because dcb_ApplyStoredPosition overwrites pos, and the
                // announcement needs the place the flag was found. A flag already at its stored
                // pose gives 0 and nothing is announced.
                const FixVec old = object->pos;
                if (dcb_ApplyStoredPosition(object)) mp_AnnounceFlagReturn(person, object, old.x, old.y, old.z);
            } else if (dcb_Carried(person) == nullptr && person->invulnerable == 0) {
                dcb_TakeIfFree(person, object);
            }
            break;
        }
        case kItemBaseTeam1:
            // In the kGameTypeAnyBase game this base serves every team; the other three serve
            // their own team only.
            if (team == 1 || mp_GameType == kGameTypeAnyBase) AtBase(person, kItemFlagTeam2, kItemFlagNeutral);
            break;
        case kItemBaseTeam2:
            if (team == 2) AtBase(person, kItemFlagTeam1, kItemFlagNeutral);
            break;
        case kItemBaseTeam4:
            // AtBase takes two flag ids; this base accepts just the neutral flag, so it is passed
            // twice.
            if (team == 4) AtBase(person, kItemFlagNeutral, kItemFlagNeutral);
            break;
        case kItemBaseTeam3:
            if (team == 3) AtBase(person, kItemFlagNeutral, kItemFlagNeutral);
            break;
        default: break;
    }
}
