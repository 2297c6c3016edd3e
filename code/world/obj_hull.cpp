// Spheres against the hulls of an object, and the building floors (rooms)
// an object or a point is in.
//
// Plane values are taken in 64 bits: (d - r) x 32 passes 32 bits for
// planes past 1,024 units, and a normal times a depth always does.
#include <cmath>
#include <cstdlib>

#include "combat/combat.h"
#include "gfx/model_file.h"
#include "world/obj_hull.h"
#include "world/obj_hull_local.h"
#include "world/world.h"

// Convex and no-push hulls have no bit and fall to 0; obj_SpheresVsHulls reports those through its
// return value.
uint32_t hull_ContactBit(uint32_t kind) {
    switch (kind) {
    case kHullLadder: return kContactLadder;
    case kHullMark6: return kContactMark6;
    case kHullMark7: return kContactMark7;
    case kHullFloor: return kContactFloor;
    case kHullDoor: return kContactDoor;
    case kHullCapture: return kContactCapture;
    case kHullHurt50: return kContactHurt50;
    case kHullHurt6: return kContactHurt6;
    case kHullHurt1: return kContactHurt1;
    default: return 0;
    }
}

ModelRecord* obj_ContactModel(const DCB* object) {
    if ((object->flags & DCB_HUSK) && object->huskModel != nullptr) return object->huskModel;
    return object->model;
}

const ModelCollision* hull_CollisionOf(const ModelRecord* model) {
    if (model == nullptr) return nullptr;
    const ModelCollision* c = model->header.blocks.collision;
    if (c == nullptr || c->counts[kCollParts] == 0) return nullptr;
    return c;
}

const FixMatrix* obj_PartMatrices(DCB* object, ModelRecord* model) {
    if (object->def == nullptr) return nullptr;
    // The pose function is looked up by the tag in the definition's render_function. An object
    // with no definition or no registered function has no pose, and its hulls are then not tested
    // at all.
    const TagPartMatricesFn fn = objclass_FindPartMatrixFn(tagclass_Pack(object->def->render_function));
    return fn != nullptr ? fn(model, object) : nullptr;
}

BinAngle obj_Bearing(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // The subtraction is done in double, so far-apart coordinates cannot overflow. Half a turn is
    // 2^31: from (0, 0) to (0, 5) the angle is pi/2 and the result 0x40000000.
    const double a = std::atan2(static_cast<double>(y1) - y0, static_cast<double>(x1) - x0);
    return static_cast<BinAngle>(static_cast<int64_t>(std::llround(a * 2147483648.0 / M_PI)));
}

// Gives both pointers or neither, which is why callers check only c before they index mats.
PosedHulls hull_Posed(DCB* object) {
    ModelRecord* model = obj_ContactModel(object);
    const ModelCollision* c = hull_CollisionOf(model);
    if (c == nullptr) return PosedHulls{nullptr, nullptr};
    const FixMatrix* mats = obj_PartMatrices(object, model);
    return mats != nullptr ? PosedHulls{c, mats} : PosedHulls{nullptr, nullptr};
}

// The cap keeps the callers' indexing of the part matrices within the groups that can have a pose.
int32_t hull_GroupCount(const ModelCollision* c) {
    return c->counts[kCollParts] < static_cast<uint32_t>(kHullMaxGroups) ? static_cast<int32_t>(c->counts[kCollParts])
                                                                         : kHullMaxGroups;
}

// Clips the stored run to the hull table. With 10 hulls in all, first 8 and count 5 give 8 to 10,
// and first 12 gives an empty run. Comparing n with all - first avoids first + n, which could wrap
// in 32 bits.
HullRun hull_GroupHulls(const ModelCollision* c, int32_t group) {
    const uint8_t* g = c->arrays[kCollParts] + int64_t{group} * kModelCollisionItemSize[kCollParts];
    const uint32_t first = gpm_ReadU32(g + kGroupFirstHull), n = gpm_ReadU32(g + kGroupHullCount);
    const uint32_t all = c->counts[kCollVolumes];
    if (first > all) return HullRun{first, first};
    return HullRun{first, n > all - first ? all : first + n};
}

const uint8_t* hull_At(const ModelCollision* c, uint32_t hull) {
    return c->arrays[kCollVolumes] + int64_t{hull} * kModelCollisionItemSize[kCollVolumes];
}

// Clipped like hull_GroupHulls, here against the plane table. A hull whose run comes out empty can
// never contain a sphere, because callers require at least one plane.
HullRun hull_Planes(const ModelCollision* c, const uint8_t* hull) {
    const uint32_t first = gpm_ReadU32(hull + kHullFirstPlane), n = gpm_ReadU32(hull + kHullPlaneCount);
    const uint32_t all = c->counts[kCollF];
    if (first > all) return HullRun{first, first};
    return HullRun{first, n > all - first ? all : first + n};
}

HullPlane hull_Plane(const ModelCollision* c, uint32_t plane) {
    const uint8_t* p = c->arrays[kCollF] + int64_t{plane} * kModelCollisionItemSize[kCollF];
    return HullPlane{gpm_ReadI32(p), gpm_ReadI32(p + 4), gpm_ReadI32(p + 8), gpm_ReadI32(p + 12)};
}

HullBox hull_Box(const uint8_t* hull) {
    HullBox b;
    for (int32_t i = 0; i < 6; ++i) b.v[i] = gpm_ReadI32(hull + kHullBoxAt + 4 * i);
    return b;
}

// A coarse test of the sphere's bounding cube: touching faces count, and a sphere near a corner
// may pass without reaching the hull. The planes must still be checked after a 1.
int32_t hull_BoxTouches(const HullBox& b, const FixVec& c, int64_t reach) {
    const int64_t p[3] = {c.x, c.y, c.z};
    for (int32_t a = 0; a < 3; ++a)
        if (p[a] + reach < b.v[2 * a] || p[a] - reach > b.v[2 * a + 1]) return 0;
    return 1;
}

// Both factors are 16.16, so the result has 32 fraction bits. Callers shift by 16 for plain 16.16,
// or by 11 to keep five more bits.
int64_t hull_Dot(const HullPlane& p, const FixVec& c) {
    return int64_t{p.nx} * c.x + int64_t{p.ny} * c.y + int64_t{p.nz} * c.z;
}

FixVec hull_ToPart(const FixMatrix* m, const FixVec& p) {
    const int64_t d[3] = {int64_t{p.x} - m->m[0][3], int64_t{p.y} - m->m[1][3], int64_t{p.z} - m->m[2][3]};
    int32_t r[3];
    for (int32_t i = 0; i < 3; ++i) {
        // Multiplies by the columns of the matrix, its transpose, which undoes the pose only while
        // the 3x3 part is a pure rotation. Entries have 22 fraction bits, and 0x200000 is one half
        // at that scale, for rounding.
        const int64_t sum = m->m[0][i] * d[0] + m->m[1][i] * d[1] + m->m[2][i] * d[2] + 0x200000;
        r[i] = hull_Clamp32(sum >> 22);
    }
    return FixVec{r[0], r[1], r[2]};
}

// Leaves out the translation, since a push is a direction and not a place. Inputs should have
// passed hull_ClampPush so that the products fit.
void hull_RotateToWorld(const FixMatrix* m, const int64_t v[3], int64_t out[3]) {
    for (int32_t i = 0; i < 3; ++i)
        out[i] = (m->m[i][0] * v[0] + m->m[i][1] * v[1] + m->m[i][2] * v[2] + 0x200000) >> 22;
}

int32_t hull_Clamp32(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

int64_t hull_ClampPush(int64_t v) {
    constexpr int64_t kLimit = int64_t{1} << 40;  // keeps the rotation's products in 64 bits
    return v > kLimit ? kLimit : v < -kLimit ? -kLimit : v;
}

int32_t hull_NearEnough(const DCB* object, const FixVec* centres, const int32_t* radii, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        // The reach forms a cube around the object's position, not a ball, so this is only a first
        // filter. Hull parts that stick out beyond object->radius can be missed.
        const int64_t reach = int64_t{object->radius} + radii[i];
        if (std::llabs(int64_t{centres[i].x} - object->pos.x) <= reach &&
            std::llabs(int64_t{centres[i].y} - object->pos.y) <= reach &&
            std::llabs(int64_t{centres[i].z} - object->pos.z) <= reach)
            return 1;
    }
    return 0;
}

// Returns the door's number within the building, not its record: the record is
// kind.building.firstDoor plus this number. The limit of 32 matches doorBits, where each door
// takes one bit, and the sum is formed in 64 bits before it is compared with the table.
int32_t hull_DoorOf(const DCB* building, int32_t group) {
    const ItemDef* def = building->def;
    if (def == nullptr || def->kind != ITEMDEF_KIND_BUILDING) return -1;
    const int32_t k = group - def->firstDoor;
    const int32_t doors = static_cast<int32_t>(def->kindWord & 0xFF);
    const int32_t first = building->kind.building.firstDoor;
    if (k < 0 || k >= doors || k >= 32 || first < 0) return -1;
    if (int64_t{first} + k >= door_RecordsUsed || int64_t{first} + k >= kDoorRecords) return -1;
    return k;
}

namespace {

// The room word of a building's floor hull n (0-based over its groups), and
// the room list's room.
void recordFloor(const DCB* building, const uint8_t* hull, int32_t floorIndex) {
    HullContacts& h = hull_Contacts;
    // Stored flags of 6 add no surface bits, while stored 0 adds 6. The bits are gathered before
    // the list check, so a full or stopped room list still yields its surface.
    h.surfaceBits |= gpm_ReadU32(hull + kHullFlagsAt) ^ 6u;
    if (h.fill < 0 || h.fill >= kDcbFloorContacts || floorIndex >= kHullRoomHulls) return;
    h.rooms[h.fill++] = building->kind.building.roomWords[floorIndex];
}

int32_t isBuilding(const DCB* object) { return object->def != nullptr && object->def->kind == ITEMDEF_KIND_BUILDING; }

// Groups that are passed over must still advance the floor number by this count, or later floors
// would read the wrong entry of roomWords.
int32_t floorHullsIn(const ModelCollision* c, int32_t group) {
    const HullRun run = hull_GroupHulls(c, group);
    int32_t n = 0;
    for (uint32_t h = run.first; h < run.end; ++h)
        if (gpm_ReadU32(hull_At(c, h) + kHullKindAt) == kHullFloor) ++n;
    return n;
}

// The point is the middle of the unwidened box, one unit below its top. The facing is the reverse
// of the first plane's normal, so the order of a ladder's planes matters. The results are shared,
// and a later ladder overwrites an earlier one.
void setLadder(const DCB* object, const FixMatrix* m, const ModelCollision* c, const uint8_t* hull, const HullBox& b) {
    const FixVec local{static_cast<int32_t>((int64_t{b.v[0]} + b.v[1]) / 2),
                       static_cast<int32_t>((int64_t{b.v[2]} + b.v[3]) / 2), hull_Clamp32(int64_t{b.v[5]} - kFixOne)};
    FixVec world;
    math_FixTransformPoint(m, &local, &world);
    const HullRun planes = hull_Planes(c, hull);
    BinAngle facing = 0;
    if (planes.first < planes.end) {
        const HullPlane p = hull_Plane(c, planes.first);
        facing = obj_Bearing(0, 0, -p.nx, -p.ny);
    }
    const BinAngle heading = object->yaw - facing;
    int32_t s, co;
    math_SinCos(heading, &s, &co);
    // Steps back 0x4000, a quarter unit, against the heading; sine and cosine have 22 fraction
    // bits.
    world.x = hull_Clamp32(int64_t{world.x} - ((int64_t{co} * 0x4000) >> 22));
    world.y = hull_Clamp32(int64_t{world.y} - ((int64_t{s} * 0x4000) >> 22));
    hull_Contacts.ladderPoint = world;
    hull_Contacts.ladderHeading = heading;
}

}  // namespace

// For each posed group the spheres go to part space, each hull is tested by box and then planes,
// and its kind decides the effect. Solid pushes are summed per group, rotated and added up. Depths
// carry five extra fraction bits until the end, so small pushes lose less to rounding.
// hull_Contacts is added to and not reset here, so callers reset it before a run over several
// objects.
int32_t obj_SpheresVsHulls(const FixVec* centres, const int32_t* radii, int32_t count, DCB* object, FixVec* push,
                           uint32_t* contactBits, int32_t ladderTest, const DCB* tester) {
    *push = FixVec{};
    *contactBits = 0;
    if (object == nullptr || object->radius == 0 || count <= 0) return 0;
    if (count > kHullMaxSpheres) count = kHullMaxSpheres;
    if (!hull_NearEnough(object, centres, radii, count)) return 0;
    const PosedHulls posed = hull_Posed(object);
    const ModelCollision* c = posed.c;
    const FixMatrix* mats = posed.mats;
    if (c == nullptr) return 0;
    const int32_t building = isBuilding(object);
    // Doors are ORed in below, so the bits must start from zero. The returns above leave the bits
    // of an earlier test in place.
    if (building) object->kind.building.doorBits = 0;
    // With no tester, or one that is not a player, groups whose door record is in state 1 or 2 are
    // skipped below. A player's spheres are still tested against them.
    const int32_t doorsPass = building && (tester == nullptr || !(tester->flags & DCB_PLAYER));

    int32_t hit = 0;
    int32_t floorIndex = 0;
    int64_t total[3] = {0, 0, 0};
    FixVec local[kHullMaxSpheres];
    const int32_t groups = hull_GroupCount(c);
    for (int32_t g = 0; g < groups; ++g) {
        const FixMatrix* m = &mats[g];
        const int32_t door = building ? hull_DoorOf(object, g) : -1;
        int32_t skip = (m->m[3][3] & 1) != 0;
        if (!skip && doorsPass && door >= 0) {
            const uint32_t state = door_Records[object->kind.building.firstDoor + door].state;
            skip = state == 1 || state == 2;
        }
        if (skip) {
            // Floors are numbered over all groups, hidden and skipped ones included, because
            // roomWords is indexed that way.
            floorIndex += floorHullsIn(c, g);
            continue;
        }
        // Done once per group, as all its hulls share one matrix.
        for (int32_t s = 0; s < count; ++s) local[s] = hull_ToPart(m, centres[s]);
        int64_t groupPush[3] = {0, 0, 0};
        int32_t groupSolid = 0;
        const HullRun run = hull_GroupHulls(c, g);
        for (uint32_t h = run.first; h < run.end; ++h) {
            const uint8_t* hull = hull_At(c, h);
            const uint32_t kind = gpm_ReadU32(hull + kHullKindAt);
            const HullBox box = hull_Box(hull);
            const int32_t widened = kind == kHullLadder && ladderTest;
            const int64_t widen = widened ? kHullLadderWiden : 0;
            const HullRun planes = hull_Planes(c, hull);
            int32_t recorded = 0;  // a hull's floor, ladder or door acts once however many spheres it holds
            for (int32_t s = 0; s < count; ++s) {
                HullBox wide = box;
                for (int32_t a = 0; a < 3; ++a) {
                    wide.v[2 * a] = hull_Clamp32(int64_t{box.v[2 * a]} - widen);
                    wide.v[2 * a + 1] = hull_Clamp32(int64_t{box.v[2 * a + 1]} + widen);
                }
                // The widening enters both the box and the reach, so this test is looser than the
                // planes. They count it once and have the last word.
                if (!hull_BoxTouches(wide, local[s], int64_t{radii[s]} + widen)) continue;
                int64_t best = INT64_MIN;
                HullPlane normal{0, 0, 0, 0};
                int32_t inside = planes.first < planes.end;
                for (uint32_t p = planes.first; p < planes.end; ++p) {
                    const HullPlane pl = hull_Plane(c, p);
                    // The value is 32 times the depth in 16.16. For a top at 2.0, a centre at z
                    // 2.25 and radius 0.5 it is -0x4000 * 32 = -0x80000; the closing shift by 5
                    // turns the push back into -0x4000, a quarter unit.
                    const int64_t v = (int64_t{pl.d} - radii[s] - widen) * 32 + (hull_Dot(pl, local[s]) >> 11);
                    if (v >= 0) {
                        inside = 0;
                        break;
                    }
                    // All values are negative here, so the largest marks the plane that needs the
                    // shortest push.
                    if (v > best) {
                        best = v;
                        normal = pl;
                    }
                }
                if (!inside) continue;
                *contactBits |= hull_ContactBit(kind);
                switch (kind) {
                case kHullFloor:
                    if (building && !recorded) recordFloor(object, hull, floorIndex);
                    break;
                case kHullLadder:
                    if (!recorded) setLadder(object, m, c, hull, box);
                    break;
                case kHullDoor:
                    // A group that hull_DoorOf does not accept still reports the contact bit, but
                    // has no door to mark.
                    if (door >= 0) object->kind.building.doorBits |= 1u << door;
                    break;
                case kHullCapture: hull_Contacts.captureObject = object; break;
                // Counts as a hit, so a caller can see a return of 1 together with a zero push.
                case kHullBlockNoPush: hit = 1; break;
                case kHullMark6:
                case kHullMark7:
                case kHullHurt50:
                case kHullHurt6:
                case kHullHurt1: break;
                // Convex hulls land here, and so does any kind not listed above: an unknown kind
                // is solid. touchPiece, in contrast, accepts convex hulls only.
                default:
                    groupPush[0] += (int64_t{normal.nx} * best) >> 16;
                    groupPush[1] += (int64_t{normal.ny} * best) >> 16;
                    groupPush[2] += (int64_t{normal.nz} * best) >> 16;
                    groupSolid = 1;
                    hit = 1;
                    break;
                }
                recorded = 1;
            }
            // Advances whether or not a sphere was inside, and only after the hull's own tests
            // have used the number.
            if (kind == kHullFloor) ++floorIndex;
        }
        if (groupSolid) {
            int64_t v[3], w[3];
            // The sums must be limited before the rotation, whose products would otherwise leave
            // 64 bits.
            for (int32_t a = 0; a < 3; ++a) v[a] = hull_ClampPush(groupPush[a]);
            hull_RotateToWorld(m, v, w);
            for (int32_t a = 0; a < 3; ++a) total[a] = hull_ClampPush(total[a] + w[a]);
        }
    }
    // Drops the five extra bits; adding 16, half of 32, rounds to the nearest.
    push->x = hull_Clamp32((total[0] + 16) >> 5);
    push->y = hull_Clamp32((total[1] + 16) >> 5);
    push->z = hull_Clamp32((total[2] + 16) >> 5);
    return hit;
}

// Looks at floor hulls only and adds to hull_Contacts, so callers reset once and may then go
// through many buildings. Floors must be numbered exactly as in obj_SpheresVsHulls, since both
// index the same roomWords.
int32_t obj_SphereVsFloors(const FixVec* centres, int32_t radius, int32_t count, DCB* building) {
    if (building == nullptr || building->radius == 0 || count <= 0) return 0;
    if (count > kHullMaxSpheres) count = kHullMaxSpheres;
    int32_t radii[kHullMaxSpheres];
    for (int32_t s = 0; s < count; ++s) radii[s] = radius;
    if (!hull_NearEnough(building, centres, radii, count)) return 0;
    const PosedHulls posed = hull_Posed(building);
    const ModelCollision* c = posed.c;
    const FixMatrix* mats = posed.mats;
    if (c == nullptr) return 0;
    int32_t any = 0;
    int32_t floorIndex = 0;
    const int32_t groups = hull_GroupCount(c);
    for (int32_t g = 0; g < groups; ++g) {
        const FixMatrix* m = &mats[g];
        if (m->m[3][3] & 1) {
            floorIndex += floorHullsIn(c, g);
            continue;
        }
        const HullRun run = hull_GroupHulls(c, g);
        for (uint32_t h = run.first; h < run.end; ++h) {
            const uint8_t* hull = hull_At(c, h);
            if (gpm_ReadU32(hull + kHullKindAt) != kHullFloor) continue;
            const HullBox box = hull_Box(hull);
            const HullRun planes = hull_Planes(c, hull);
            for (int32_t s = 0; s < count; ++s) {
                const FixVec p = hull_ToPart(m, centres[s]);
                if (!hull_BoxTouches(box, p, radius)) continue;
                int32_t inside = planes.first < planes.end;
                for (uint32_t q = planes.first; q < planes.end && inside; ++q) {
                    const HullPlane pl = hull_Plane(c, q);
                    // No push is needed, only the sign, so plain 16.16 is enough here.
                    if ((hull_Dot(pl, p) >> 16) + pl.d - radius >= 0) inside = 0;
                }
                if (!inside) continue;
                recordFloor(building, hull, floorIndex);
                any = 1;
                // One sphere inside is enough; going on would record the same room again.
                break;
            }
            ++floorIndex;
        }
    }
    return any;
}

void obj_FloorContactsAt(const FixVec* point, uint32_t rooms[kDcbFloorContacts], int32_t* count) {
    // This wipes the shared results, so contacts from an earlier test must be read before the
    // call.
    hull_ResetContacts();
    for (int32_t i = 0; i < dcb_DecorationCount; ++i) {
        DCB* d = &dcb_Decorations[i];
        if (d->defIndex == 0 || !isBuilding(d)) continue;
        obj_SphereVsFloors(point, kHullProbeRadius, 1, d);
    }
    const int32_t n = hull_Contacts.fill < 0 ? 0 : hull_Contacts.fill;
    // Unused entries become 0, so the caller gets a fully written array whatever the count.
    for (int32_t i = 0; i < kDcbFloorContacts; ++i) rooms[i] = i < n ? hull_Contacts.rooms[i] : 0;
    *count = n;
}

// Works from the object's position with one probe sphere, going through the buildings among the
// decorations. obj_GetGroundHeight relies on the DCB_ON_FLOOR it leaves, so it belongs before that
// call.
void obj_FindSupport(DCB* object) {
    if (object == nullptr) return;
    hull_ResetContacts();
    object->flags &= ~DCB_ON_FLOOR;
    const int32_t local = object == player_LocalObject;
    // Only the floor bits are cleared, so the other bits of the word survive; the new surface bits
    // are ORed in after the search.
    if (local) player_SurfaceWord &= ~kSurfaceWordFloorBits;
    if (isBuilding(object)) {
        // A building is not searched for inside others, nor in itself: it simply takes its own
        // first room word.
        hull_Contacts.rooms[0] = object->kind.building.roomWords[0];
        hull_Contacts.fill = 1;
    } else {
        for (int32_t i = 0; i < dcb_DecorationCount; ++i) {
            DCB* d = &dcb_Decorations[i];
            if (d == object || d->defIndex == 0 || !isBuilding(d)) continue;
            obj_SphereVsFloors(&object->pos, kHullProbeRadius, 1, d);
        }
    }
    hull_CopyFloorContacts(object);
    if (local) player_SurfaceWord |= hull_Contacts.surfaceBits;
    if (hull_Contacts.surfaceBits & kSurfaceOnFloor) object->flags |= DCB_ON_FLOOR;
}

void hull_CopyFloorContacts(DCB* object) {
    // A negative fill copies every slot here, whereas obj_FloorContactsAt takes it as no rooms.
    // Slots past the count are zeroed, which removes the rooms of an earlier step.
    const int32_t n = hull_Contacts.fill < 0 ? kDcbFloorContacts : hull_Contacts.fill;
    for (int32_t i = 0; i < kDcbFloorContacts; ++i) object->floorContacts[i] = i < n ? hull_Contacts.rooms[i] : 0;
}
