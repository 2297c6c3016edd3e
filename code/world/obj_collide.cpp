// People against the world: the body's two spheres pushed out of the hulls
// of the near objects, the contacts those hulls report (floors, ladders,
// doors, hurting surfaces, capture zones), the separation of overlapping
// people, the knock-back of a hit and the alert a hit raises.
#include <cmath>
#include <cstdlib>

#include "combat/combat.h"
#include "combat/player.h"
#include "hud/hud.h"
#include "render/render.h"
#include "session/session.h"
#include "world/obj_hull.h"
#include "world/obj_hull_local.h"
#include "world/person_ext.h"
#include "world/world.h"

namespace {

constexpr int32_t kSixteenth = 0x1000;
constexpr int32_t kMinRadius = 0x1800;      // 0.09375
constexpr int32_t kBodyWidth = 0xE000;      // 0.875
constexpr int32_t kClimbSpeed = -167;       // the vertical speed a push from below leaves
constexpr int32_t kClimbDrop = 83;
constexpr uint32_t kBlockedTurn = 59652320;    // 5 degrees
constexpr uint32_t kBlockedMove = 0xaaaaaa0;   // 15 degrees
constexpr uint32_t kFrontHalf = 0x3fffffc0;    // about 90 degrees either side

int32_t absAngle(BinAngle a) {
    const int32_t v = static_cast<int32_t>(a);
    // std::abs of INT32_MIN is undefined, so the exact half turn is held at INT32_MAX.
    return v == INT32_MIN ? INT32_MAX : std::abs(v);
}

// A wreck doesn't count: the vehicle must be live, have a definition and have hit points left.
int32_t ridesLiveVehicle(const DCB* person) {
    const DCB* v = person->vehicle;
    return v != nullptr && dcb_IsLive(v) && v->def != nullptr && v->hitPoints > 0;
}

uint32_t aiFlagsOf(const DCB* person) { return person->person != nullptr ? person->person->aiFlags : 0; }

// The ladder: attach, face it, climb toward its point.
void climbLadder(DCB* person, int32_t wasOnLadder) {
    const int32_t player = (person->flags & DCB_PLAYER) != 0;
    const HullContacts& h = hull_Contacts;
    if (player) {
        // A player holds on only while looking the way the ladder point lies: up when it is above,
        // level or down otherwise. Returning here leaves DCB_LADDER off, since obj_CollidePerson
        // has cleared it, and so lets go.
        const int64_t above = int64_t{h.ladderPoint.z} - person->pos.z;
        const int32_t looksUp = static_cast<int32_t>(person->pitch) > 0;
        if (!((above >= 1 && looksUp) || (above <= 0 && !looksUp))) return;
    }
    // Only the first contact snaps the person onto the ladder. One above the ladder point and
    // above water drops a full unit to get onto it; otherwise a quarter unit up lifts the person
    // off the ground.
    if (!wasOnLadder) {
        person->pos.x = h.ladderPoint.x;
        person->pos.y = h.ladderPoint.y;
        if (h.ladderPoint.z < person->pos.z && person->pos.z > env_WaterLevel)
            person->pos.z = hull_Clamp32(int64_t{person->pos.z} - kFixOne);
        else
            person->pos.z = hull_Clamp32(int64_t{person->pos.z} + kFixOne / 4);
    }
    person->flags |= DCB_LADDER;
    // Outside these two animation states the person stays attached but is neither turned nor
    // moved.
    if (person->animState != 33 && person->animState != 34) return;
    const BinAngle heading = h.ladderHeading;
    if (player) {
        // The wrapped difference read as signed gives the shorter way round. A player turns by a
        // sixteenth of it per call, rounded: 160 gives 10. Body and view turn by the same amount,
        // so the angle between them is kept.
        const int32_t diff = static_cast<int32_t>(heading - person->yaw);
        const BinAngle turn = static_cast<BinAngle>((int64_t{diff} + 8) >> 4);
        person->yaw += turn;
        person->bodyYaw() += turn;
    } else {
        person->kind.person.lookYaw = heading;
        person->wantedYaw = heading;
        person->yaw = heading;
        person->bodyYaw() = heading;
    }
    int32_t s, c;
    math_SinCos(heading, &s, &c);
    // Sine and cosine carry 22 fraction bits, so this is a step of a sixteenth of a unit along the
    // heading. A further 1/64 of the remaining distance to the ladder point is then added.
    int64_t x = int64_t{person->pos.x} + ((int64_t{c} * kSixteenth) >> 22);
    int64_t y = int64_t{person->pos.y} + ((int64_t{s} * kSixteenth) >> 22);
    x += (h.ladderPoint.x - x + 32) >> 6;
    y += (h.ladderPoint.y - y + 32) >> 6;
    person->pos.x = hull_Clamp32(x);
    person->pos.y = hull_Clamp32(y);
}

// One near object's contact bits on the person.
void applyContacts(DCB* person, DCB* other, uint32_t bits, int32_t wasOnLadder) {
    // Only the host takes hit points. The surfaces add up, so touching all three kinds costs 57
    // per object and call.
    if (mp_IsHost && person->hitPoints > 0) {
        int32_t damage = 0;
        if (bits & kContactHurt1) damage += 1;
        if (bits & kContactHurt6) damage += 6;
        if (bits & kContactHurt50) damage += 50;
        if (damage > 0) person->hitPoints = static_cast<int16_t>(person->hitPoints - damage);
    }
    // captureObject is reset for each near object, so the request names the hull that raised this
    // contact.
    if ((bits & kContactCapture) && !(person->flags & DCB_DEAD) && person->hitPoints > 0 &&
        client_GetStartDelayLeft() == 0 && !overlay_LastFlag && hull_Contacts.captureObject != nullptr)
        mp_RequestCapture(hull_Contacts.captureObject, person->team, person);
    if (bits & kContactLadder) {
        const int32_t livingPlayer = (person->flags & DCB_PLAYER) && !(person->flags & DCB_DEAD);
        // Other people need PEXT_LADDERS to climb; a dead player has no such right by being a
        // player.
        if (livingPlayer || (aiFlagsOf(person) & PEXT_LADDERS)) climbLadder(person, wasOnLadder);
    }
    if (bits & kContactMark6) person->flags |= DCB_HULL6;
    if (bits & kContactFloor) {
        if (person == player_LocalObject) player_SurfaceWord |= hull_Contacts.surfaceBits;
        if (hull_Contacts.surfaceBits & kSurfaceOnFloor) person->flags |= DCB_ON_FLOOR;
    }
    if ((bits & kContactDoor) && other->classThink != nullptr) other->classThink(other, kObjMsgToggleDoors, 0);
}

// Overlapping living people moved apart by a quarter of the overlap.
void separate(DCB* person, int32_t low) {
    // Only person is moved. Its position changes inside the loop, so each later neighbour is
    // measured from where the earlier ones left it.
    for (int32_t i = 0; i < dcb_PeopleCount; ++i) {
        const DCB* other = &dcb_People[i];
        if (other == person || other->defIndex == 0 || (other->flags & DCB_DEAD)) continue;
        const int64_t reach = (int64_t{person->radius} + other->radius) * 30 / 100;
        const int64_t dx = int64_t{other->pos.x} - person->pos.x, dy = int64_t{other->pos.y} - person->pos.y;
        const int64_t dz = int64_t{other->pos.z} - person->pos.z - low;
        if (std::llabs(dx) > reach || std::llabs(dy) > reach || std::llabs(dz) > reach) continue;
        const int64_t d = std::llround(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
        if (d > reach || d == 0) continue;  // coincident people have no direction to part in
        // With both radii 1.0 the reach is 0.6; at a distance of 0.2 the overlap is 0.4 and person
        // moves 0.1 directly away.
        const int64_t move = (reach - d) / 4;
        person->pos.x = hull_Clamp32(int64_t{person->pos.x} - dx * move / d);
        person->pos.y = hull_Clamp32(int64_t{person->pos.y} - dy * move / d);
    }
}

int32_t heightAboveGround(DCB* person, int32_t low) {
    const int32_t z = person->pos.z;
    // The probe starts at the low point rounded up to the next sixteenth: 0x12345 becomes 0x13000.
    // obj_GetGroundHeight takes its position from the object, so z is changed for the call and
    // must be put back afterwards.
    const int64_t raised = (int64_t{z} + low + (kSixteenth - 1)) & ~int64_t{kSixteenth - 1};
    person->pos.z = hull_Clamp32(raised);
    const int32_t ground = obj_GetGroundHeight(person, 0, 0, 0, kSixteenth, 1);
    person->pos.z = z;
    return hull_Clamp32(int64_t{z} - ground);
}

// A null attacker is in no group, so a nonzero result also tells the caller that b can be
// dereferenced.
int32_t sameGroup(const DCB* a, const DCB* b) { return b != nullptr && dcb_IsLive(b) && a->group == b->group; }

}  // namespace

void obj_BodySpheres(const DCB* person, int32_t low, int32_t high, FixVec centres[2], int32_t radii[2]) {
    const int64_t L = low, H = high;
    int64_t r1 = (H - L) / 2 + L / 16;
    int64_t r2 = L / 2;
    int64_t m = kBodyWidth - 2 * r1;
    if (m < kSixteenth) m = kSixteenth;
    // A short body would get too thin an upper sphere, so it is widened toward kBodyWidth and the
    // lower one gives up a sixteenth. With low 0 and high 0x4000, r1 grows from 0x2000 to 0xA000.
    if (r1 < m) {
        r1 = m;
        r2 -= kSixteenth;
    }
    if (person->lean != 0) {
        int32_t s, c;
        math_SinCos(static_cast<BinAngle>(person->lean), &s, &c);
        // Leaning carries the upper body sideways by the sine times its length; three eighths of
        // that is added to the radius, whichever side it leans to.
        r1 += std::llabs((int64_t{s} * (H - L)) >> 22) * 3 / 8;
    }
    if (person->flags & DCB_LADDER) {
        r1 = r2 = kHullLadderWiden;
    } else {
        if (r1 < kMinRadius) r1 = kMinRadius;
        if (r2 < kMinRadius) r2 = kMinRadius;
    }
    radii[0] = hull_Clamp32(r1);
    radii[1] = hull_Clamp32(r2);
    centres[0] = FixVec{person->pos.x, person->pos.y, hull_Clamp32(int64_t{person->pos.z} - L / 16 + r1 + L + kSixteenth)};
    centres[1] = FixVec{person->pos.x, person->pos.y, hull_Clamp32(int64_t{person->pos.z} + L)};
}

// Returns the height above the ground after any pushes. Each near object can move the person, so
// the order of the contact list affects the result.
int32_t obj_CollidePerson(DCB* person, int32_t low, int32_t high) {
    // Nonzero means that pushes are not applied; pickups and contact bits still are.
    const int32_t pushOff = ridesLiveVehicle(person) || (aiFlagsOf(person) & PEXT_HOLDING);
    const int32_t wasOnLadder = (person->flags & DCB_LADDER) != 0;
    FixVec centres[2];
    int32_t radii[2];
    // The spheres must be built before DCB_LADDER is cleared below, because their radii depend on
    // whether the person was on a ladder up to now.
    obj_BodySpheres(person, low, high, centres, radii);
    const int32_t startX = person->pos.x, startY = person->pos.y;
    person->flags &= ~(DCB_LADDER | DCB_HULL6);
    int32_t pushed = 0;
    if (person->contacts != nullptr && person->contactCount > 0) {
        // The floor flag is renewed only when there are near objects to test; with an empty
        // contact list it keeps its old value.
        person->flags &= ~DCB_ON_FLOOR;
        if (person == player_LocalObject) player_SurfaceWord &= ~kSurfaceWordFloorBits;
        hull_ResetContacts();
        for (int32_t i = 0; i < person->contactCount; ++i) {
            DCB* other = person->contacts[i];
            if (!dcb_IsLive(other) || other == person) continue;
            // These two belong to one object at a time; left over from the previous hull they
            // would credit its floor or capture zone to this one.
            hull_Contacts.surfaceBits = 0;
            hull_Contacts.captureObject = nullptr;
            FixVec push;
            uint32_t bits;
            if (obj_SpheresVsHulls(centres, radii, 2, other, &push, &bits, wasOnLadder, person)) {
                const uint32_t attributes = other->def != nullptr ? other->def->attributes : 0;
                // Pickups and ITEMDEF_MOVECB objects react to the touch but never push the person.
                if (attributes & ITEMDEF_POWERUP) {
                    if (person->flags & DCB_PLAYER) powerup_Pickup(person, other);
                } else if (attributes & ITEMDEF_MOVECB) {
                    obj_FlagContact(person, other);
                } else {
                    // Pushes are subtracted from the position, so a negative z would lift the
                    // person. If z outweighs x and y together the whole push is dropped; otherwise
                    // only z is. A push of (0x800, 0, -0x100) still acts sideways.
                    if (push.z < 0 && std::llabs(push.z) > std::llabs(push.x) + std::llabs(int64_t{push.y}))
                        push = FixVec{};
                    if (push.z < 0) push.z = 0;
                    if (!pushOff && (push.x != 0 || push.y != 0 || push.z != 0)) {
                        // Something overhead stops a rise: a mostly vertical push sets the speed
                        // to kClimbSpeed, a slanting one only takes off kClimbDrop per contact.
                        if (push.z > 0 && person->velocity.z > kClimbSpeed && (person->flags & DCB_AIRBORNE)) {
                            if (push.z > std::abs(push.x) && push.z > std::abs(push.y))
                                person->velocity.z = kClimbSpeed;
                            else
                                person->velocity.z -= kClimbDrop;
                        }
                        person->pos.x = hull_Clamp32(int64_t{person->pos.x} - push.x);
                        person->pos.y = hull_Clamp32(int64_t{person->pos.y} - push.y);
                        person->pos.z = hull_Clamp32(int64_t{person->pos.z} - push.z);
                        // Later objects must be tested at the new place, or their pushes would be
                        // worked out for a spot the person has already left.
                        for (FixVec& c : centres) {
                            c.x = person->pos.x;
                            c.y = person->pos.y;
                        }
                        pushed = 1;
                    }
                }
            }
            // This runs even when the spheres were not pushed, so it relies on obj_SpheresVsHulls
            // filling bits whatever it returns.
            applyContacts(person, other, bits, wasOnLadder);
        }
        hull_CopyFloorContacts(person);
        if (pushed) {
            // Without sideways movement there is no bearing to compare. The body must also have
            // turned to within 5 degrees of the wanted heading before it can count as blocked.
            if (person->pos.x != startX || person->pos.y != startY) {
                const BinAngle move = obj_Bearing(startX, startY, person->pos.x, person->pos.y);
                if (static_cast<uint32_t>(absAngle(person->wantedYaw - person->bodyYaw())) < kBlockedTurn &&
                    static_cast<uint32_t>(absAngle(move - person->wantedYaw)) < kBlockedMove)
                    person->kind.person.blocked = 1;
            }
            return heightAboveGround(person, low);
        }
    }
    const int32_t anim = person->animState;
    // Reached only when no hull moved the person, so separation can't push someone back into a
    // wall in the same call. The dead, riders and animation states 168 to 170 are left in place.
    if (!(person->flags & DCB_DEAD) && !ridesLiveVehicle(person) && !(anim >= 168 && anim <= 170))
        separate(person, low);
    return heightAboveGround(person, low);
}

void obj_KnockBack(DCB* person, int32_t burn, int32_t kind, int32_t sourceX, int32_t sourceY, int32_t, DCB* attacker) {
    if (person == nullptr) return;
    const BinAngle a = obj_Bearing(sourceX, sourceY, person->pos.x, person->pos.y);
    // The bearing runs from the source to the person, so a small difference from yaw means a hit
    // from behind, which gives 3; other directions give 4.
    const int32_t f = static_cast<uint32_t>(absAngle(a - person->yaw)) < kFrontHalf ? 3 : 4;
    const int32_t inGroup = sameGroup(person, attacker);
    if (burn != 0) {
        person->kind.person.burnState = static_cast<uint8_t>(burn);
        // A player's timer is 1. For others integer division gives 1 or 2 when the attacker shares
        // the group, and 36 or 48 otherwise.
        person->timer = (person->flags & DCB_PLAYER) ? 1 : (inGroup ? f * 2 : f * 48) / 4;
    }
    // The burn above still takes hold of someone with PEXT_HOLDING; only the shove is skipped.
    if (aiFlagsOf(person) & PEXT_HOLDING) return;
    int32_t s, c;
    math_SinCos(a, &s, &c);
    const int32_t dead = (person->flags & DCB_DEAD) != 0;
    // Adds speed along the bearing, away from the source; a negative amount would pull toward it.
    auto shove = [&](int32_t amount) {
        person->velocity.x = hull_Clamp32(int64_t{person->velocity.x} + ((int64_t{amount} * c) >> 22));
        person->velocity.y = hull_Clamp32(int64_t{person->velocity.y} + ((int64_t{amount} * s) >> 22));
    };
    switch (kind) {
    case 1:
        // The speed limit keeps repeated hits from stacking: from rest one hit gives a living
        // person 5120 upward, and the next is ignored until that has dropped below 4096.
        if (person->velocity.z < 4096) {
            person->velocity.z += dead ? 2560 : 5120;
            shove(dead ? 4608 : 9216);
        }
        break;
    case 2:
        if (std::llabs(int64_t{person->velocity.x}) + std::llabs(int64_t{person->velocity.y}) < 4096)
            shove(dead ? 2304 : 9216);
        break;
    case 3:
    case 4:
        if (kind == 3 && person == player_LocalObject) {
            const int32_t own = attacker == person || (inGroup && attacker->team == person->team);
            player_State.flashRed = 255;
            hud_ShakeAmount = 40960;
            // In whole numbers this is 352 from behind or 264 otherwise for the player's own or a
            // teammate's hit, and 105 from either side for anyone else's.
            hud_ShakeStrength = own ? 32768 / (f * 124 / 4) : (f * 32768 / 4) / (f * 155 / 2);
        }
        if (person->velocity.z < 4096) {
            shove(1024);
            person->velocity.z += 1024;
        }
        break;
    default: break;
    }
}

void obj_HitReaction(DCB* person, int32_t physics, DCB* attacker) {
    if (person == nullptr) return;
    // Raises the flash to at least 128 and leaves a stronger one, such as the 255 set by
    // obj_KnockBack, alone.
    if (physics == 3 && person == player_LocalObject && player_State.flashRed < 128) player_State.flashRed = 128;
    if (attacker == person) return;
    DcbPersonArea& p = person->kind.person;
    // Repeated hits don't pile up: alertTime ends at 2 or 3 if it was 0 or 1, and threat climbs
    // 10, 20, 30 and then stops.
    if (p.alertTime < 2) p.alertTime += 2;
    if (p.threat < 25) p.threat += 10;
    // A null attacker passes the test above, so it raises the alert too and clears the remembered
    // one.
    p.lastAttacker = attacker;
}
