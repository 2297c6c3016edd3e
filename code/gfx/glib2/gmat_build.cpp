// Texture-stage permutations: three builders turn a stage key and a
// variant number into blend and stage states; the one- and two-texture
// searches walk the variants in nested loops, outermost first, and keep the
// first candidate the card validates, or take a forced choice from the
// card's table. Results live in a cache of 1024 entries {key, mode,
// permutation}, filled in order and never reordered, so a material may
// point into it until every material goes.
#include <cstring>
#include <iterator>

#include "gfx/glib2/ghw_local.h"
#include "gfx/glib2/gmaterial_local.h"

namespace {

constexpr uint32_t kWholeKey = 0xFFFFFFFF;      // the caller-given key, and a row of its own
constexpr uint32_t kFactorKey = 0x80000001;     // a colour row of its own: texture by factor alpha
constexpr uint32_t kTextureAlpha = 0x80000000;  // alpha key bit: T is the texture on any stage
constexpr uint32_t kOneTextureBit = 0x80000;    // what a one-texture build adds to its key
constexpr uint32_t kTwoStageSix = 6;            // the layout mode of the two-stage texture blend
constexpr uint32_t kGivenMode = 0xFFFFFFFF;

struct CacheEntry {
    uint32_t key;   // flags & 0x3FFF, or kWholeKey for a caller's setup
    uint32_t mode;  // 0 one texture, the two-texture mode, kGivenMode
    GMatPermutation permutation;
};

// Process lifetime, emptied with every material (gmat_EmptyCache): the
// cache and the scratch setups of the one- and two-texture builds.
struct BuildModule {
    CacheEntry entries[kGMatCacheSize];
    uint32_t used;
    GMatPermutation one, two;
};
BuildModule s_build;

// Argument and operation placeholders of the tables, resolved per stage.
constexpr uint32_t kT = 0x100;  // T: the texture on stage 0, else the current colour
constexpr uint32_t kM = 0x100;  // M: MODULATE2X while the device doubles colours, else MODULATE
constexpr uint32_t D = gfx8::TA_DIFFUSE, C = gfx8::TA_CURRENT, X = gfx8::TA_TEXTURE, F = gfx8::TA_TFACTOR;
constexpr uint32_t AR = gfx8::TA_ALPHAREPLICATE;
constexpr uint32_t S1 = gfx8::TOP_SELECTARG1, S2 = gfx8::TOP_SELECTARG2, MOD = gfx8::TOP_MODULATE;
constexpr uint32_t ADD = gfx8::TOP_ADD, SUB = gfx8::TOP_SUBTRACT, DOT3 = gfx8::TOP_DOTPRODUCT3;

struct StageOp {
    uint32_t op, arg1, arg2;
};
struct StageRow {
    uint32_t value;
    uint32_t count;
    StageOp variants[9];
};

constexpr StageRow kAlphaRows[] = {
    {0x00, 4, {{S2, D, F}, {S2, D, D}, {S1, D, D}, {S1, kT, D}}},
    {0x10, 3, {{S2, D, F}, {S2, D, D}, {S1, D, D}}},
    {0x20, 3, {{S2, kT, D}, {S2, D, D}, {S1, D, D}}},
    {0x30, 4, {{S1, kT, C}, {S2, C, kT}, {S2, D, kT}, {S1, kT, D}}},
    {0x40, 4, {{MOD, kT, F}, {MOD, F, kT}, {MOD, D, kT}, {MOD, kT, D}}},
    {0x50, 4, {{MOD, kT, D}, {MOD, D, kT}, {S2, D, kT}, {S1, kT, D}}},
    {0x60, 4, {{S1, X, C}, {S2, C, X}, {S2, D, X}, {S1, X, D}}},
    {0xD0, 2, {{ADD, D, X}, {ADD, X, D}}},
    {0xE0, 1, {{SUB, C, X}}},
    {0xF0, 2, {{MOD, C, X}, {MOD, X, C}}},
};
constexpr StageRow kCurrentOrDiffuse = {kWholeKey, 2, {{S1, C, D}, {S2, D, C}}};

constexpr StageRow kColourRows[] = {
    {0x100, 2, {{S1, F, D}, {S2, D, F}}},
    {0x200,
     9,
     {{S2, F, D},
      {S1, D, F},
      {S1, D, D},
      {S2, D, D},
      {MOD, D, D},
      {MOD, D, F},
      {MOD, F, D},
      {MOD, D, X},
      {MOD, X, D}}},
    {0x300, 2, {{kM, D, F}, {kM, F, D}}},
    {0x400,
     8,
     {{S1, kT, C},
      {S2, C, kT},
      {S1, kT, D},
      {S2, D, kT},
      {MOD, F, kT},
      {MOD, kT, F},
      {MOD, D, kT},
      {MOD, kT, D}}},
    {0x500, 2, {{kM, kT, F}, {kM, F, kT}}},
    {0x600, 2, {{kM, kT, D}, {kM, D, kT}}},
    {0x700, 2, {{MOD, kT | AR, D}, {MOD, D, kT | AR}}},
    {0x800, 2, {{DOT3, kT, F}, {DOT3, F, kT}}},
    {0x900, 2, {{DOT3, kT, D}, {DOT3, D, kT}}},
    {0xD00, 2, {{ADD, D, X}, {ADD, X, D}}},
    {0xE00, 1, {{SUB, C, X}}},
    {0xF00, 2, {{kM, C, X}, {kM, X, C}}},
    {0x1000, 1, {{MOD, C, C}}},
    {0x2000, 1, {{kM, kT, kT | AR}}},
};
constexpr StageRow kTextureByFactorAlpha = {kFactorKey, 1, {{MOD, X, F | AR}}};

struct BlendRow {
    uint32_t count;
    uint32_t variants[3][3];  // source, destination, enable
};
constexpr uint32_t ONE = gfx8::BLEND_ONE, ZERO = gfx8::BLEND_ZERO, SA = gfx8::BLEND_SRCALPHA,
                   ISA = gfx8::BLEND_INVSRCALPHA, SC = gfx8::BLEND_SRCCOLOR, DC = gfx8::BLEND_DESTCOLOR;
constexpr BlendRow kBlendRows[16] = {
    {1, {{ONE, ZERO, 0}}},
    {1, {{SA, ISA, 1}}},
    {3, {{ONE, ONE, 1}, {SA, ONE, 1}, {SA, ISA, 1}}},
    {1, {{ZERO, ISA, 1}}},
    {1, {{DC, ONE, 1}}},
    {1, {{SA, ZERO, 1}}},
    {1, {{ZERO, SC, 1}}},
    {1, {{ZERO, ONE, 1}}},
    {1, {{DC, SC, 1}}},
    {1, {{SC, ZERO, 1}}},
    {1, {{SC, ONE, 1}}},
    {1, {{ONE, SA, 1}}},
    {1, {{ONE, ISA, 1}}},
    {1, {{SA, SC, 1}}},
    {0, {}},
    {0, {}},
};

const StageRow* row_Find(const StageRow* rows, uint32_t count, uint32_t value) {
    for (uint32_t i = 0; i < count; ++i)
        if (rows[i].value == value) return &rows[i];
    return nullptr;
}

uint32_t op_Resolve(uint32_t op) {
    if (op != kM) return op;
    return ghw_Object.m_bModulate2X ? gfx8::TOP_MODULATE2X : gfx8::TOP_MODULATE;
}

uint32_t arg_Resolve(uint32_t arg, uint32_t t) { return (arg & kT) != 0 ? (arg & ~kT) | t : arg; }

// Writes one variant of a row; true when it is the row's last. No row, or a
// variant past the last, changes nothing.
bool row_Write(const StageRow* row, uint32_t variant, uint32_t t, uint32_t* op, uint32_t* arg1,
               uint32_t* arg2) {
    if (row == nullptr || variant >= row->count) return true;
    const StageOp& v = row->variants[variant];
    *op = op_Resolve(v.op);
    *arg1 = arg_Resolve(v.arg1, t);
    *arg2 = arg_Resolve(v.arg2, t);
    return variant + 1 >= row->count;
}

bool build_Alpha(uint32_t key, uint32_t stage, uint32_t variant, GMatPermutation* p) {
    const StageRow* row =
        key == kWholeKey ? &kCurrentOrDiffuse : row_Find(kAlphaRows, std::size(kAlphaRows), key & 0xF0);
    const uint32_t t = stage == 0 || (key & kTextureAlpha) != 0 ? gfx8::TA_TEXTURE : gfx8::TA_CURRENT;
    GMatStage& s = p->stage[stage];
    return row_Write(row, variant, t, &s.alphaOp, &s.alphaArg1, &s.alphaArg2);
}

bool build_Colour(uint32_t key, uint32_t stage, uint32_t variant, GMatPermutation* p) {
    const StageRow* row = key == kWholeKey    ? &kCurrentOrDiffuse
                          : key == kFactorKey ? &kTextureByFactorAlpha
                                              : row_Find(kColourRows, std::size(kColourRows), key & 0x3F00);
    const uint32_t t = stage == 0 ? gfx8::TA_TEXTURE : gfx8::TA_CURRENT;
    GMatStage& s = p->stage[stage];
    return row_Write(row, variant, t, &s.colorOp, &s.colorArg1, &s.colorArg2);
}

// One loop of a search: which builder, on which stage, with which key.
enum : uint8_t { kBlend, kAlpha, kColour };
struct Axis {
    uint8_t part;
    uint8_t stage;
    uint32_t key;
};

bool axis_Build(const Axis& a, uint32_t variant, GMatPermutation* p) {
    switch (a.part) {
        case kBlend:
            return gmat_BuildBlend(a.key, variant, p);
        case kAlpha:
            return build_Alpha(a.key, a.stage, variant, p);
        default:
            return build_Colour(a.key, a.stage, variant, p);
    }
}

// The variants of a choice code, a nibble per axis, the first axis highest.
void axes_BuildChoice(const Axis* axes, uint32_t n, uint32_t choice, GMatPermutation* p) {
    for (uint32_t i = 0; i < n; ++i) axis_Build(axes[i], (choice >> (4 * (n - 1 - i))) & 15, p);
}

// Every combination of the axes' variants, the first axis outermost, until
// accept takes one; its choice code then goes into word 40.
template <class Accept>
bool search_Level(const Axis* axes, uint32_t n, uint32_t level, uint32_t choice, GMatPermutation* p,
                  Accept& accept) {
    for (uint32_t v = 0;; ++v) {
        const bool last = axis_Build(axes[level], v, p);
        const uint32_t c = choice << 4 | v;
        if (level + 1 == n) {
            if (accept()) {
                p->choice = c;
                return true;
            }
        } else if (search_Level(axes, n, level + 1, c, p, accept)) {
            return true;
        }
        if (last) return false;
    }
}

template <class Accept>
bool search(const Axis* axes, uint32_t n, GMatPermutation* p, Accept accept) {
    return search_Level(axes, n, 0, 0, p, accept);
}

// Applies a candidate and asks the card; passes is what it answered.
bool candidate_Validates(const GMatPermutation& p, bool forceStates, uint32_t* passes) {
    GhwRecord& g = ghw_Object;
    if (forceStates) g.m_bForceStates = 1;
    GMaterial::ApplyPermutation(&p);
    *passes = 0;
    return g.m_pDevice != nullptr && g.m_pDevice->ValidateDevice(passes) == gfx8::OK;
}

bool is_Current(uint32_t arg) { return (arg & gfx8::TA_SELECTMASK) == gfx8::TA_CURRENT; }

const GhwForcedPermutation* forced_Find(bool twoTexture, uint32_t key) {
    const GhwForcedPermutation* r = ghw_Object.m_pForcedPermutations;
    if (r == nullptr) return nullptr;
    for (; r->key != kWholeKey; ++r)
        if ((r->kind != 0) == twoTexture && r->key == key) return r;
    return nullptr;
}

void one_Axes(uint32_t key, Axis axes[3]) {
    const uint32_t k = key | kOneTextureBit;
    axes[0] = Axis{kBlend, 0, k};
    axes[1] = Axis{kAlpha, 0, k};
    axes[2] = Axis{kColour, 0, k};
}

// Variant 0 of every builder on stage 0, unvalidated.
void one_Fallback(uint32_t key, GMatPermutation* p) {
    Axis axes[3];
    one_Axes(key, axes);
    *p = GMatPermutation{};
    p->count = 1;
    axes_BuildChoice(axes, 3, 0, p);
    GMaterial::ApplyPermutation(p);
}

void build_One(uint32_t key, GMatPermutation* p) {
    Axis axes[3];
    one_Axes(key, axes);
    *p = GMatPermutation{};
    p->count = 1;
    if (const GhwForcedPermutation* f = forced_Find(false, key); f != nullptr) {
        Ghw::WriteLog("Forced Permutation Match S\n");
        axes_BuildChoice(axes, 3, f->choice, p);
        p->choice = f->choice;
        GMaterial::ApplyPermutation(p);
        return;
    }
    uint32_t passes = 0;
    if (search(axes, 3, p, [&] { return candidate_Validates(*p, false, &passes); })) return;
    one_Fallback(key, p);
}

// Two textures blended on two stages, or on three where the card needs the
// second texture's colour carried through a stage of its own.
bool build_Six(uint32_t key, GMatPermutation* p) {
    uint32_t passes = 0;
    if (!ghw_Object.m_bThreeStageOnly) {
        const bool first = (key & 0x400) != 0;
        const Axis axes[5] = {{kBlend, 0, key},
                              {kAlpha, 0, 0xD0},
                              {kColour, 0, first ? key : 0x400},
                              {kAlpha, 1, 0xE0},
                              {kColour, 1, first ? 0xE00 : key}};
        *p = GMatPermutation{};
        p->count = 2;
        if (search(axes, 5, p, [&] { return candidate_Validates(*p, false, &passes); })) return true;
    }
    const Axis axes[7] = {{kBlend, 0, key},    {kAlpha, 0, 0x30}, {kColour, 0, 0x400}, {kAlpha, 1, 0xE0},
                          {kColour, 1, 0xE00}, {kAlpha, 2, key},  {kColour, 2, key}};
    *p = GMatPermutation{};
    p->count = 3;
    if (search(axes, 7, p, [&] { return candidate_Validates(*p, true, &passes); })) return true;
    one_Fallback(key, p);
    return true;
}

bool build_Forced(uint32_t key, const GhwForcedPermutation& f, GMatPermutation* p) {
    *p = GMatPermutation{};
    if (f.layout == 0) {
        Ghw::WriteLog("Forced Permutation Match DS\n");
        const Axis axes[5] = {{kBlend, 0, key},
                              {kAlpha, 0, key},
                              {kColour, 0, key},
                              {kAlpha, 1, (key & 0xF0) == 0x20 ? kWholeKey : 0xF0},
                              {kColour, 1, 0xF00}};
        p->count = 2;
        axes_BuildChoice(axes, 5, f.choice, p);
    } else {
        Ghw::WriteLog("Forced Permutation Match DC\n");
        const Axis axes[7] = {{kBlend, 0, key},    {kAlpha, 0, 0x30}, {kColour, 0, 0x400}, {kAlpha, 1, 0xF0},
                              {kColour, 1, 0xF00}, {kAlpha, 2, key},  {kColour, 2, key}};
        p->count = 3;
        axes_BuildChoice(axes, 7, f.choice, p);
    }
    p->choice = f.choice;
    GMaterial::ApplyPermutation(p);
    return true;
}

uint32_t two_StageOneAlphaKey(uint32_t key, uint32_t mode) {
    if (mode == 7) return key | kTextureAlpha;
    if (mode == 8) return kWholeKey;
    if ((key & 0xF0) == 0x60) return 0x60;
    if ((key & 0xF0) == 0x20) return kWholeKey;
    return 0xF0;
}

bool build_Two(uint32_t key, uint32_t mode, GMatPermutation* p) {
    if (mode == kTwoStageSix) return build_Six(key, p);
    if (const GhwForcedPermutation* f = forced_Find(true, key); f != nullptr) return build_Forced(key, *f, p);
    const GhwRecord& g = ghw_Object;
    uint32_t passes = 0;
    if (!g.m_bThreeStageOnly) {
        const Axis axes[5] = {{kBlend, 0, key},
                              {kAlpha, 0, key},
                              {kColour, 0, (key & 0x2000) != 0 ? 0x2000 : key},
                              {kAlpha, 1, two_StageOneAlphaKey(key, mode)},
                              {kColour, 1, 0xF00}};
        *p = GMatPermutation{};
        p->count = (key & 0x2000) != 0 ? 3 : 2;
        auto accept = [&] {
            if ((key & 0x2000) != 0) {
                const Axis inner[2] = {{kColour, 2, 0x2000}, {kAlpha, 2, kWholeKey}};
                // The outer search writes its own choice code over the inner one.
                return search(inner, 2, p, [&] { return candidate_Validates(*p, false, &passes); });
            }
            if ((key & 0x1000) != 0) {
                build_Colour(0x1000, 1, 0, p);
                GMaterial::ApplyPermutation(p);
                return true;
            }
            if (!candidate_Validates(*p, false, &passes)) return false;
            const GMatStage& s1 = p->stage[1];
            return !(g.m_bNoCurrentOnStage1 && (is_Current(s1.colorArg1) || is_Current(s1.alphaArg1)));
        };
        if (search(axes, 5, p, accept)) return true;
    }
    const Axis axes[7] = {
        {kBlend, 0, key},  {kAlpha, 0, 0x30},   {kColour, 0, (key & 0x2000) != 0 ? kFactorKey : 0x400},
        {kAlpha, 1, 0xF0}, {kColour, 1, 0xF00}, {kAlpha, 2, key},
        {kColour, 2, key}};
    *p = GMatPermutation{};
    p->count = 3;
    return search(axes, 7, p, [&] {
        return candidate_Validates(*p, true, &passes) && passes == 1 &&
               !(g.m_bNoCurrentOnStage1 && is_Current(p->stage[1].colorArg1));
    });
}

const GMatPermutation* cache_Hit(const CacheEntry& e) {
    GMaterial::ApplyPermutation(&e.permutation);
    return &e.permutation;
}

const GMatPermutation* cache_Store(uint32_t key, uint32_t mode, const GMatPermutation& p) {
    CacheEntry& e = s_build.entries[s_build.used++];
    e.key = key;
    e.mode = mode;
    e.permutation = p;
    return &e.permutation;
}

bool cache_Full() { return s_build.used >= kGMatCacheSize; }

}  // namespace

bool gmat_BuildBlend(uint32_t key, uint32_t variant, GMatPermutation* p) {
    const BlendRow& row = kBlendRows[key & 0xF];
    if (variant >= row.count) return true;
    p->srcBlend = row.variants[variant][0];
    p->destBlend = row.variants[variant][1];
    p->blendEnable = row.variants[variant][2];
    return variant + 1 >= row.count;
}

// One-texture entries carry mode 0, so a mode-6 entry that fell back to one
// stage never stands in for a search of its own key.
const GMatPermutation* gmat_FindOneTexture(uint32_t key) {
    for (uint32_t i = 0; i < s_build.used; ++i) {
        const CacheEntry& e = s_build.entries[i];
        if (e.key == key && e.mode == 0 && e.permutation.count == 1) return cache_Hit(e);
    }
    if (cache_Full()) return nullptr;
    build_One(key, &s_build.one);
    return cache_Store(key, 0, s_build.one);
}

// A mode-6 entry serves its key whatever its stage count (its one-stage
// fall-back too); other modes want two stages or more, so that a
// one-texture entry never serves them.
const GMatPermutation* gmat_FindTwoTexture(uint32_t key, uint32_t mode) {
    for (uint32_t i = 0; i < s_build.used; ++i) {
        const CacheEntry& e = s_build.entries[i];
        if (e.key != key || e.mode != mode) continue;
        if (mode == kTwoStageSix || e.permutation.count >= 2) return cache_Hit(e);
    }
    if (cache_Full()) return nullptr;
    if (!build_Two(key, mode, &s_build.two)) return nullptr;
    return cache_Store(key, mode, s_build.two);
}

const GMatPermutation* gmat_FindGiven(const GMatPermutation& list) {
    for (uint32_t i = 0; i < s_build.used; ++i) {
        const CacheEntry& e = s_build.entries[i];
        if (e.key == kWholeKey && std::memcmp(&e.permutation, &list, sizeof list) == 0) return cache_Hit(e);
    }
    if (cache_Full()) return nullptr;
    return cache_Store(kWholeKey, kGivenMode, list);
}

void gmat_EmptyCache() {
    s_build.used = 0;
    s_build.one = GMatPermutation{};
    s_build.two = GMatPermutation{};
}

uint32_t gmat_CacheUsed() { return s_build.used; }
