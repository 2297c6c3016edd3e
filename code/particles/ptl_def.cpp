/*
 * Holds the three kinds of definition, particle, effect and curve table, and turns the names in
 * them into pointers found through the manager. An effect's Resolve finds its member particle
 * definitions and resolves each, which binds that member's child and curves. Only then can
 * CreateEffect make a live effect, asking each member's factory for a system. Textures are taken
 * per animation frame and given back through the manager, so the manager must outlive its particle
 * definitions. Clone makes a copy under a new id and adds it to the manager.
 */
#include "particles/ptl_def.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <unordered_set>

#include "particles/ptl_file.h"
#include "particles/ptl_manager.h"
#include "particles/ptl_system.h"
#include "runtime/ascii.h"
#include "runtime/text_cut.h"

namespace {

// The frame's file name; false when it does not fit a texture name.
bool frameName(const ParticleGraphic& g, int32_t frame, char (&out)[kPtlTextureSize]) {
    // A graphic with no animation keeps its file name as written, with no number and no
    // lower-casing.
    if (g.flipFrames <= 1) {
        text_CopyCut(out, sizeof out, g.texture);
        return true;
    }
    char lower[kPtlTextureSize];
    size_t n = 0;
    for (; g.texture[n] && n + 1 < sizeof lower; ++n) lower[n] = ascii_Lower(g.texture[n]);
    lower[n] = 0;
    if (char* cut = std::strstr(lower, ".tga")) *cut = 0;
    // Frame numbers get at least two digits: texture Fire.TGA gives fire_02.tga for frame 2 and
    // fire_12.tga for frame 12. The name was lower-cased first so that the extension is found in
    // either case.
    const int written = std::snprintf(out, sizeof out, frame <= 9 ? "%s_0%d.tga" : "%s_%d.tga", lower, frame);
    return written >= 0 && static_cast<size_t>(written) < sizeof out;
}

// The chain of children from def by their ids; true when it comes back to a
// definition it passed.
bool childChainLoops(const ParticleManager* manager, const ParticleDef* def) {
    // Remembering each definition passed also ends the walk when the loop doesn't include the
    // start: with A to B to C to B, A is reported too.
    std::unordered_set<const ParticleDef*> passed{def};
    for (const ParticleDef* at = def; at->data.hasChild;) {
        at = particle_ManagerFindParticleDef(manager, at->data.childId);
        // A missing link is no loop; Resolve reports a missing direct child by leaving
        // childResolved false.
        if (!at) return false;
        if (!passed.insert(at).second) return true;
    }
    return false;
}

}  // namespace

// out must not be the plain array when reversing, since early writes would replace values still to
// be read. With both bits set, plain[0] = 10 becomes out[255] = 245.
void ptl_MakeCurveVariant(const uint8_t plain[kPtlCurveSize], uint32_t modifier, uint8_t out[kPtlCurveSize]) {
    for (int32_t i = 0; i < kPtlCurveSize; ++i) {
        const uint8_t v = (modifier & kPtlCurveInvert) ? static_cast<uint8_t>(255 - plain[i]) : plain[i];
        out[(modifier & kPtlCurveReverse) ? kPtlCurveSize - 1 - i : i] = v;
    }
}

// ---- ParticleDef

ParticleDef::ParticleDef(ParticleManager* m, const ParticleDefData& d) : data(d), manager(m) {}

ParticleDef::ParticleDef(ParticleManager* m) : manager(m) {
    data.InitGraphics();
    data.SetDefaults();
}

ParticleDef::~ParticleDef() {
    for (ParticleGraphic& g : data.graphics)
        for (ParticleTexture*& frame : g.frames) {
            particle_ManagerReleaseTexture(manager, frame);
            frame = nullptr;
        }
}

void ParticleDef::SetId(const char* id) { text_CopyCut(data.id, sizeof data.id, id); }

void ParticleDef::SetName(const char* source) { text_CopyCut(name, sizeof name, source); }

// May be called again: a child once found is not looked up anew, while the curves are bound each
// time. A failed child doesn't stop the curves from being tried, but the answer is true only when
// both succeed.
bool ParticleDef::Resolve() {
    if (!data.hasChild || childResolved) {
        childResolved = true;
    } else if (childChainLoops(manager, this)) {
        child = nullptr;
        childResolved = false;
        particle_ManagerMessage(manager, "UNRESOLVED: PARDEF %s child loop", data.id);
    } else {
        child = particle_ManagerFindParticleDef(manager, data.childId);
        childResolved = child != nullptr;
    }

    bool result = true;
    for (CurveRef* ref : {&data.emitRateFunc, &data.alphaFunc, &data.redFunc, &data.greenFunc, &data.blueFunc,
                          &data.scaleFunc}) {
        if (!particle_ManagerResolveCurve(manager, ref)) {
            result = false;
            break;
        }
    }
    // result in the condition ends this loop too once a curve is missing, as the inner break
    // leaves only the inner loop.
    for (int32_t i = 0; result && i < data.graphicCount && i < kPtlGraphics; ++i) {
        ParticleGraphic& g = data.graphics[i];
        for (CurveRef* ref : {&g.alphaFunc, &g.redFunc, &g.greenFunc, &g.blueFunc, &g.scaleFunc})
            if (!particle_ManagerResolveCurve(manager, ref)) {
                result = false;
                break;
            }
    }
    graphicsResolved = result;
    return childResolved && graphicsResolved;
}

// Asks for more than Resolve does: a resolved definition without a factory cannot make a system
// and is not ready.
bool ParticleDef::IsReady() const {
    if (data.hasChild && !childResolved) return false;
    return graphicsResolved && factory != nullptr;
}

bool ParticleDef::Write(std::FILE* file) const { return ptl_WriteParticleDef(file, data) != 0; }

// Overwrites the slots without releasing what they held, so they must be empty on entry;
// LoadFrames and Clone see to that.
void ParticleDef::TakeFrames() {
    for (int32_t i = 0; i < data.graphicCount && i < kPtlGraphics; ++i) {
        ParticleGraphic& g = data.graphics[i];
        // Frames count from 1 and their slots from 0. The clamp keeps the slot index within the
        // array, and a flipFrames of 0 still takes one texture.
        const int32_t frames = std::clamp(g.flipFrames, 1, kPtlMaxFrames);
        for (int32_t f = 1; f <= frames; ++f) {
            char file[kPtlTextureSize];
            // A name too long for the buffer leaves the slot null rather than asking for a cut-off
            // file name.
            g.frames[f - 1] =
                frameName(g, f, file) ? particle_ManagerAcquireTexture(manager, file, g.blendMode) : nullptr;
        }
    }
}

void ParticleDef::LoadFrames() {
    for (int32_t i = 0; i < data.graphicCount && i < kPtlGraphics; ++i)
        for (ParticleTexture*& frame : data.graphics[i].frames) {
            particle_ManagerReleaseTexture(manager, frame);
            frame = nullptr;
        }
    TakeFrames();
}

PtlDef* ParticleDef::Clone(const char* newId) const {
    auto* copy = new ParticleDef(manager, data);
    // The copied data still points at the original's textures. The copy has no hold on them, so
    // the slots are emptied before it takes its own; otherwise its destructor would release the
    // original's.
    for (ParticleGraphic& g : copy->data.graphics)
        std::fill(std::begin(g.frames), std::end(g.frames), nullptr);
    copy->SetId(newId);
    copy->SetName(GetName());
    copy->factory = particle_ManagerFindFactory(manager, data.flags, data.move);
    copy->TakeFrames();
    return particle_ManagerAppendParticleDef(manager, copy) ? copy : nullptr;
}

// ---- EffectDef

EffectDef::EffectDef(ParticleManager* m, const EffectDefData& d) : manager(m) {
    ptl_ListInit(&members, m ? particle_ManagerListHeap(m) : nullptr);
    text_CopyCut(id, sizeof id, d.id);
    // The clamp keeps the copying below within the arrays, whatever count the data carries.
    memberCount = std::clamp(d.memberCount, 0, kPtlMaxMembers);
    for (int32_t i = 0; i < memberCount; ++i) text_CopyCut(memberIds[i], sizeof memberIds[i], d.memberIds[i]);
}

void EffectDef::SetId(const char* newId) { text_CopyCut(id, sizeof id, newId); }

void EffectDef::SetName(const char* newName) { text_CopyCut(name, sizeof name, newName); }

// Starts from an empty list each time, and one bad member empties it again, so the list is either
// complete or empty.
bool EffectDef::Resolve() {
    ptl_ListClear(&members);
    resolved = false;
    for (int32_t i = 0; i < memberCount; ++i) {
        ParticleDef* member = particle_ManagerFindParticleDef(manager, memberIds[i]);
        if (!member) {
            particle_ManagerMessage(manager, "UNRESOLVED: EFFDEF %s missing PARDEF %s", id, memberIds[i]);
            ptl_ListClear(&members);
            return false;
        }
        // The member's factory is not looked at here, which is why CreateEffect tests it.
        if (!member->Resolve() || !ptl_ListAppend(&members, member)) {
            ptl_ListClear(&members);
            return false;
        }
    }
    resolved = true;
    return true;
}

bool EffectDef::Write(std::FILE* file) const {
    return ptl_WriteEffectDef(file, id, memberIds, memberCount) != 0;
}

PtlDef* EffectDef::Clone(const char* newId) const {
    EffectDefData d{};
    text_CopyCut(d.id, sizeof d.id, newId);
    auto* copy = new EffectDef(manager, d);
    // A resolved effect takes the ids from the members themselves, so a member renamed since
    // reading is copied under its present id. memberCount starts at 0 here because d was zeroed.
    if (resolved) {
        copy->resolved = true;
        for (ParticleDef* member : ptl_ListValues<ParticleDef>(&members)) {
            text_CopyCut(copy->memberIds[copy->memberCount], sizeof copy->memberIds[0], member->GetId());
            ++copy->memberCount;
            // The loop goes on after a failed append, so the copy still gets every id and can be
            // resolved later.
            if (!ptl_ListAppend(&copy->members, member)) copy->resolved = false;
        }
        if (!copy->resolved) ptl_ListClear(&copy->members);
    } else {
        copy->memberCount = memberCount;
        std::memcpy(copy->memberIds, memberIds, sizeof memberIds);
    }
    copy->SetName(GetName());
    return particle_ManagerAppendEffectDef(manager, copy) ? copy : nullptr;
}

// An unresolved definition gives no effect. A member without a factory, or whose factory makes
// nothing, is passed over, so the effect may hold fewer systems than the definition has members,
// or none.
ParticleEffect* EffectDef::CreateEffect() const {
    if (!resolved) return nullptr;
    auto* effect = new ParticleEffect;
    effect->manager = manager;
    effect->def = this;
    ptl_ListInit(&effect->systems, manager ? particle_ManagerListHeap(manager) : nullptr);
    for (ParticleDef* member : ptl_ListValues<ParticleDef>(&members)) {
        if (!member->factory) continue;
        ParticleSystem* system = member->factory->create(manager, member, member->factory->user);
        // A system that didn't get into the list would have no holder, so it is deleted at once.
        if (system && !ptl_ListAppend(&effect->systems, system)) delete system;
    }
    return effect;
}

// ---- TableDef

TableDef::TableDef(ParticleManager* m, const TableData& d) : data(d), manager(m) {}

void TableDef::SetId(const char* id) { text_CopyCut(data.id, sizeof data.id, id); }

void TableDef::SetName(const char* newName) { text_CopyCut(name, sizeof name, newName); }

bool TableDef::Write(std::FILE* file) const { return ptl_WriteTableDef(file, data) != 0; }

PtlDef* TableDef::Clone(const char* newId) const {
    auto* copy = new TableDef(manager, data);
    // The curve bytes are copied as they stand, with any inversion or reversal already in them, so
    // the copy counts as a plain table under its own id.
    copy->data.modifier = 0;
    copy->SetId(newId);
    copy->SetName(GetName());
    return particle_ManagerAppendTableDef(manager, copy) ? copy : nullptr;
}
