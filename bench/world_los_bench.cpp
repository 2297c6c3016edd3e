// Sight lines and target scans. los_TestBetween on 1,024 random segments
// among 1,200 box decorations and 1,200 box items spread over 512 units,
// against clipping every hull of every object for the same answers; and a
// target scan of 256 people (eight wanted) among the same boxes, against
// testing every candidate's sight line and ranking the visible ones. Both
// pairs are checked to give the same answers before they are timed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "../tests/world/world_hulls.h"
#include "combat/combat.h"
#include "gfx/model_file.h"
#include "ratio_report.h"
#include "world/bms.h"
#include "world/los.h"
#include "world/obj_hull.h"
#include "world/obj_hull_local.h"
#include "world/world.h"

namespace {

constexpr int32_t kUnit = 0x10000;
constexpr int32_t kSpread = 512;
constexpr int32_t kSegments = 1024;
constexpr int32_t kWanted = 8;

struct Segment {
    FixVec from, to;
};

// With a fixed seed the world is the same on every run. It also depends on the order of the calls
// to next(), so an added or moved call changes everything placed after it.
uint32_t g_seed = 11;
uint32_t next() {
    g_seed = g_seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat after short periods, so the lowest eight are
    // dropped, which leaves 24 bits.
    return g_seed >> 8;
}
// Whole units from -256 to 255 in 16.16: a remainder of 300 gives 44 units.
int32_t coordinate() { return static_cast<int32_t>(next() % kSpread) * kUnit - kSpread / 2 * kUnit; }

// One static model serves all the boxes, so it has to outlive the objects that hold its record.
HullModel& cube() {
    static HullModel model{{{hull_Box(kHullConvex, 0, 0, 0, kUnit, kUnit, kUnit)}}};
    return model;
}

std::vector<Segment> g_segments;
DCB* g_viewer = nullptr;
DCB* g_target = nullptr;

// The static flag makes the first call build the world and later calls return at once. The check
// below makes that first call before main, so the calls in the benchmarks cost nothing.
void makeWorld() {
    static bool once = [] {
        math_InitSineTable();
        itemdef_Table[1].kind = ITEMDEF_KIND_OBJECT;
        itemdef_Table[2].kind = ITEMDEF_KIND_PERSON;
        // Definition 0 is counted but not filled in; the objects placed here use 1 and 2, and
        // anyHullMet skips an object whose defIndex is 0.
        itemdef_Count = 3;
        dcb_AllocArrays();
        auto place = [](DCB* d, int32_t def, int32_t z) {
            d->def = &itemdef_Table[def];
            d->defIndex = static_cast<uint32_t>(def);
            // Inside braces the values are computed from left to right, so x is always drawn
            // before y. As arguments of a function call their order would not be fixed, and the
            // world could differ between compilers.
            d->pos = FixVec{coordinate(), coordinate(), z};
            d->radius = 2 * kUnit;  // bounds the cube's corners
            d->hitPoints = 100;
        };
        for (int32_t i = 0; i < kDcbDecorations; ++i) {
            place(&dcb_Decorations[i], 1, static_cast<int32_t>(next() % 4) * kUnit);
            dcb_Decorations[i].model = cube().record();
            // The 24 bits move to the top of the 32-bit angle, so the yaws cover the full turn.
            // The items below are not given one.
            dcb_Decorations[i].yaw = next() << 8;
        }
        for (int32_t i = 0; i < kDcbItems; ++i) {
            place(&dcb_Items[i], 1, static_cast<int32_t>(next() % 4) * kUnit);
            dcb_Items[i].model = cube().record();
        }
        // People stand on supports: their sight lines skip the terrain.
        for (int32_t i = 0; i < kDcbPeople; ++i) {
            place(&dcb_People[i], 2, kUnit + static_cast<int32_t>(next() % kUnit));
            dcb_People[i].flags = DCB_ON_FLOOR;
            dcb_People[i].team = 2;
        }
        // Person 0 becomes the viewer, in the middle of the world and alone on team 1, so everyone
        // else is an enemy to the scan.
        dcb_People[0].pos = FixVec{0, 0, 2 * kUnit};
        dcb_People[0].team = 1;
        dcb_PeopleCount = kDcbPeople;
        dcb_ItemCount = kDcbItems;
        dcb_DecorationCount = kDcbDecorations;
        g_viewer = &dcb_People[0];
        g_target = &dcb_People[1];
        for (int32_t i = 0; i < kSegments; ++i) {
            // Starts lie within 64 units of the middle and ends within 32 units of their start on
            // each axis, with heights from 0 to just under 6 units, where the boxes stand.
            const FixVec a{coordinate() / 4, coordinate() / 4, static_cast<int32_t>(next() % (6 * kUnit))};
            const FixVec b{a.x + coordinate() / 8, a.y + coordinate() / 8, static_cast<int32_t>(next() % (6 * kUnit))};
            g_segments.push_back(Segment{a, b});
        }
        return true;
    }();
    (void)once;
}

// The plain way: every convex hull of every object clipped by the segment,
// in the object's model space, with no box or sphere pruning.
bool clipsHull(const ModelCollision* c, const uint8_t* hull, FixVec a, FixVec b) {
    // Narrows the segment plane by plane. A positive distance is outside: both ends outside one
    // plane means a miss, and both inside or on it leaves the segment alone. Whatever is left
    // after the last plane lies in the hull, so merely touching a face counts as a hit.
    const HullRun planes = hull_Planes(c, hull);
    for (uint32_t i = planes.first; i < planes.end; ++i) {
        const HullPlane n = hull_Plane(c, i);
        const int64_t da = hull_DotShift(n, a, 16) + n.d, db = hull_DotShift(n, b, 16) + n.d;
        if (da > 0 && db > 0) return false;
        if (da <= 0 && db <= 0) continue;
        // The cut is at s / sum of the way from a to b: distances of 3 and -1 cut at 3/4. The
        // products are formed in 64 bits because a difference in 16.16 times a distance does not
        // fit in 32.
        const int64_t s = std::llabs(da), sum = std::max<int64_t>(s + std::llabs(db), 1);
        const FixVec cut{static_cast<int32_t>(a.x + (int64_t{b.x} - a.x) * s / sum),
                         static_cast<int32_t>(a.y + (int64_t{b.y} - a.y) * s / sum),
                         static_cast<int32_t>(a.z + (int64_t{b.z} - a.z) * s / sum)};
        (da > 0 ? a : b) = cut;  // the end outside moves
    }
    return true;
}

// The object's position, the fourth column of its matrix, is taken off before the inverse
// rotation; the other order would turn the point about the world's origin.
FixVec intoModel(const FixMatrix& inverse, const FixMatrix& m, const FixVec& p) {
    const FixVec rel{p.x - m.m[0][3], p.y - m.m[1][3], p.z - m.m[2][3]};
    FixVec out;
    math_FixRotateVector(&inverse, &rel, &out);
    return out;
}

// Stops at the first hull met, so a blocked segment usually costs less than a clear one, which has
// to go through all the objects.
bool anyHullMet(DCB* first, int32_t count, const Segment& s) {
    for (int32_t i = 0; i < count; ++i) {
        DCB* d = first + i;
        if (d->defIndex == 0) continue;
        ModelRecord* model = obj_ContactModel(d);
        const ModelCollision* c = hull_CollisionOf(model);
        if (c == nullptr) continue;
        // The matrix and its inverse are made again for each object and segment, and that is part
        // of the time of the plain way.
        dcb_BuildMatrix(d);
        FixMatrix inverse;
        math_FixInverse(&d->matrix, &inverse);
        const FixVec a = intoModel(inverse, d->matrix, s.from), b = intoModel(inverse, d->matrix, s.to);
        for (int32_t g = 0; g < hull_GroupCount(c); ++g) {
            const HullRun run = hull_GroupHulls(c, g);
            for (uint32_t h = run.first; h < run.end; ++h)
                if (clipsHull(c, hull_At(c, h), a, b)) return true;
        }
    }
    return false;
}

int32_t plainClear(const Segment& s) {
    // The result has the sense of los_TestBetween, 1 for clear and 0 for blocked, so the check can
    // compare the two directly. The items are tried only if no decoration blocks.
    return anyHullMet(dcb_Decorations, dcb_DecorationCount, s) || anyHullMet(dcb_Items, dcb_ItemCount, s) ? 0 : 1;
}

// The same viewer and target are passed for all segments; the end points come from the segment,
// not from where those two stand.
int32_t sightClear(const Segment& s) { return los_TestBetween(g_viewer, g_target, &s.from, &s.to, 0); }

// The scan's query: every enemy within 200 units in any direction.
TargetQuery scanQuery(const FixPose* pose) {
    TargetQuery q{};
    // The query keeps a pointer, so the caller's pose must live as long as the query is used.
    q.pose = pose;
    q.owner = g_viewer;
    q.flags = kTargetPeople | kTargetConeC;
    q.mode = 1;
    q.rangeC = 200 * kUnit;
    q.team = 1;
    return q;
}

// The plain scan: every candidate's whole test with its sight line, the
// visible ones ranked (stable, best first), the first eight kept.
int32_t plainScan(DCB** out) {
    const FixPose pose{g_viewer->pos, 0, 0, 0};
    TargetQuery q = scanQuery(&pose);
    struct Scored {
        int32_t score;
        DCB* object;
    };
    // Kept between calls and only cleared, so its memory is reused and repeated scans rarely
    // allocate in the timed loop.
    static std::vector<Scored> seen;
    seen.clear();
    for (int32_t i = 0; i < dcb_PeopleCount; ++i) {
        DCB* c = &dcb_People[i];
        // This also leaves out the viewer, who is on the query's own team.
        if (c->team == q.team) continue;
        ObjPolar polar;
        if (!los_CheckTarget(&q, c, &polar)) continue;
        seen.push_back(Scored{los_ScoreTarget(&q, c, polar.distance, 0), c});
    }
    // Equal scores stay in the order of the people array. The check compares the two scans place
    // by place, so an unstable sort could make it fail on ties.
    std::stable_sort(seen.begin(), seen.end(), [](const Scored& a, const Scored& b) { return a.score > b.score; });
    // With fewer than eight visible, only the first n places of out are written.
    const int32_t n = std::min<int32_t>(kWanted, static_cast<int32_t>(seen.size()));
    for (int32_t i = 0; i < n; ++i) out[i] = seen[static_cast<size_t>(i)].object;
    return n;
}

int32_t fastScan(DCB** out) {
    const FixPose pose{g_viewer->pos, 0, 0, 0};
    TargetQuery q = scanQuery(&pose);
    los_FindTargets(&q, out, kWanted);
    return q.found;
}

// Runs while the file's variables are initialised, before any timing, and ends the program if the
// answers differ. It must stay below g_segments and the other variables it uses, which are
// initialised in the order they are defined.
bool checked = [] {
    makeWorld();
    int32_t blocked = 0;
    for (const Segment& s : g_segments) {
        const int32_t fast = sightClear(s), plain = plainClear(s);
        if (fast != plain) {
            std::fprintf(stderr, "sight lines differ: %d against %d\n", fast, plain);
            std::exit(1);
        }
        blocked += fast == 0;
    }
    DCB* a[kWanted] = {};
    DCB* b[kWanted] = {};
    const int32_t na = fastScan(a), nb = plainScan(b);
    // The counts are compared first, then the targets in order, so the same people ranked
    // differently also count as a difference.
    if (na != nb || !std::equal(a, a + na, b)) {
        std::fprintf(stderr, "scans differ: %d against %d targets\n", na, nb);
        std::exit(1);
    }
    // Shows that the scene tests something: with no segment blocked or no target found, equal
    // answers would prove little.
    std::printf("%d of %d segments blocked; the scan found %d targets\n", blocked, kSegments, na);
    return true;
}();

void SightLines(benchmark::State& state) {
    makeWorld();
    for (auto _ : state)
        for (const Segment& s : g_segments) benchmark::DoNotOptimize(sightClear(s));
}
BENCHMARK(SightLines);

void EveryHull(benchmark::State& state) {
    makeWorld();
    for (auto _ : state)
        for (const Segment& s : g_segments) benchmark::DoNotOptimize(plainClear(s));
}
BENCHMARK(EveryHull);

void TargetScan(benchmark::State& state) {
    makeWorld();
    DCB* out[kWanted];
    for (auto _ : state) benchmark::DoNotOptimize(fastScan(out));
}
BENCHMARK(TargetScan);

void EveryCandidate(benchmark::State& state) {
    makeWorld();
    DCB* out[kWanted];
    for (auto _ : state) benchmark::DoNotOptimize(plainScan(out));
}
BENCHMARK(EveryCandidate);

// These names have no suffix, since the four benchmarks are registered without Arg or UseRealTime.
const BenchRatio ratios[] = {
    {"sight lines / every hull of every object", "SightLines", "EveryHull", 0.2},
    {"target scan of 256 people / every candidate's sight line", "TargetScan", "EveryCandidate", 0.5},
};

}  // namespace
