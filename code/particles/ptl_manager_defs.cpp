/*
 * Turns parsed sections into definitions and answers searches for them by id. Ids are lower-cased
 * when stored and when looked up, and one set of taken ids covers particles, effects and tables
 * together. Particles and effects are found through an index, while tables are found by a walk,
 * since variants share the id of their plain table. Resolving comes after loading: it refreshes
 * the table variants first, then lets the effect and particle definitions bind to what they name.
 */
#include <algorithm>
#include <bit>
#include <cstring>
#include <sstream>
#include <string>

#include "particles/ptl_file.h"
#include "particles/ptl_manager.h"
#include "runtime/ascii.h"

namespace {

// The readers' cut texts go to the hook as text messages.
void sendToHook(void* user, uint32_t, const char* text) {
    // The text goes through "%s" so that a percent sign in it is not taken as a format.
    particle_ManagerMessage(static_cast<ParticleManager*>(user), "%s", text);
}

std::string lowered(const char* id) {
    std::string key(id);
    for (char& c : key) c = ascii_Lower(c);
    return key;
}

template <typename Def>
Def* findById(const std::unordered_map<std::string, Def*>& index, const char* id) {
    const auto found = index.find(lowered(id));
    return found != index.end() ? found->second : nullptr;
}

// Whether a new definition of the id is kept.
bool keepNew(ParticleManager* manager, const char* id) {
    if (!particle_ManagerIdTaken(manager, id)) return true;
    // With no hook to ask, the definition read first wins.
    if (!manager->messageHook) return false;
    const int32_t answer =
        manager->messageHook(manager, kPtlMessageDuplicate, const_cast<char*>(id), manager->messageUser);
    return answer != 2 && answer != 3;
}

}  // namespace

void particle_ManagerRegisterSystemType(ParticleManager* manager,
                                        ParticleSystem* (*create)(ParticleManager*, ParticleDef*, uint32_t),
                                        bool (*predicate)(uint32_t, uint32_t, uint32_t), uint32_t flagMask,
                                        uint32_t moveMask, uint32_t user) {
    auto* factory = new SystemFactory{create, predicate, flagMask, moveMask, user};
    // A class the list cannot take is dropped without a message, and searches go on without it.
    if (!ptl_ListAppend(&manager->factories, factory)) delete factory;
}

const SystemFactory* particle_ManagerFindFactory(const ParticleManager* manager, uint32_t flags,
                                                 uint32_t move) {
    const SystemFactory* best = nullptr;
    int bestWeight = 0;
    for (const SystemFactory* f : ptl_ListValues<SystemFactory>(&manager->factories)) {
        // Every requested bit must be in the mask: flags 5 pass mask 7, but not mask 3, which
        // lacks bit 4. Extra mask bits are allowed and only count against the class below.
        if ((f->flagMask & flags) != flags || (f->moveMask & move) != move) continue;
        if (f->predicate && !f->predicate(flags, move, f->user)) continue;
        // Fewer bits mean a more specialised class. Masks 7 and 1 weigh 3 + 1 = 4 and beat 15 and
        // 1, which weigh 5.
        const int weight = std::popcount(f->flagMask) + std::popcount(f->moveMask);
        // The strict comparison leaves an equal weight with the class registered earlier.
        if (!best || weight < bestWeight) {
            best = f;
            bestWeight = weight;
        }
    }
    return best;
}

bool particle_ManagerAppendParticleDef(ParticleManager* manager, ParticleDef* def) {
    if (!ptl_ListAppend(&manager->particleDefs, def)) {
        // The definition is gone after a refusal, so the caller must not touch its pointer again.
        delete def;
        return false;
    }
    // emplace leaves an existing key alone, so when the hook keeps a duplicate, searches still
    // find the first definition of that id.
    manager->particleIndex.emplace(lowered(def->GetId()), def);
    particle_ManagerNoteId(manager, def->GetId());
    return true;
}

bool particle_ManagerAppendEffectDef(ParticleManager* manager, EffectDef* def) {
    if (!ptl_ListAppend(&manager->effectDefs, def)) {
        delete def;
        return false;
    }
    manager->effectIndex.emplace(lowered(def->GetId()), def);
    particle_ManagerNoteId(manager, def->GetId());
    return true;
}

bool particle_ManagerAppendTableDef(ParticleManager* manager, TableDef* def) {
    if (!ptl_ListAppend(&manager->tableDefs, def)) {
        delete def;
        return false;
    }
    particle_ManagerNoteId(manager, def->GetId());
    return true;
}

void particle_ManagerNoteId(ParticleManager* manager, const char* id) { manager->ids.insert(lowered(id)); }

bool particle_ManagerIdTaken(const ParticleManager* manager, const char* id) {
    return manager->ids.count(lowered(id)) != 0;
}

int32_t particle_ManagerAddSections(ParticleManager* manager, const std::vector<DefSection>& sections,
                                    const char* name) {
    const PtlMessageSink sink{sendToHook, manager};
    for (const DefSection& section : sections) {
        if (section.name == "particledef") {
            auto* def = new ParticleDef(manager);
            ptl_ReadParticleDef(&section, &def->data, &sink);
            // The choice depends on the flags and move just read, so it cannot come before the
            // reader. It may be none when no registered class covers them.
            def->factory = particle_ManagerFindFactory(manager, def->data.flags, def->data.move);
            def->SetName(name);
            if (!keepNew(manager, def->GetId())) {
                delete def;
                continue;
            }
            // Frames are loaded only once the definition is sure to be kept.
            def->LoadFrames();
            particle_ManagerAppendParticleDef(manager, def);
        } else if (section.name == "effectdef") {
            EffectDefData data{};
            ptl_ReadEffectDef(&section, &data, &sink);
            auto* def = new EffectDef(manager, data);
            def->SetName(name);
            if (!keepNew(manager, def->GetId())) {
                delete def;
                continue;
            }
            particle_ManagerAppendEffectDef(manager, def);
        } else if (section.name == "tabledef") {
            TableData data{};
            ptl_ReadTableDef(&section, &data, &sink);
            // Tables from a file always count as plain, whatever the reader left here; other
            // modifiers come only from FindTableDef.
            data.modifier = 0;
            auto* def = new TableDef(manager, data);
            def->SetName(name);
            if (!keepNew(manager, def->GetId())) {
                delete def;
                continue;
            }
            particle_ManagerAppendTableDef(manager, def);
        }
    }
    // Dropped and unknown sections count too: five sections with one duplicate and one unknown
    // name still give 5.
    return static_cast<int32_t>(sections.size());
}

int32_t particle_ManagerLoadBuffer(ParticleManager* manager, const char* bytes, size_t length,
                                   const char* name) {
    // Null bytes become an empty text, because a string must not be built from a null pointer. The
    // explicit length keeps zero bytes inside the text.
    std::istringstream stream(std::string(bytes ? bytes : "", bytes ? length : 0));
    std::vector<DefSection> sections;
    defparse_ReadSections(sections, stream);
    return particle_ManagerAddSections(manager, sections, name);
}

ParticleDef* particle_ManagerFindParticleDef(const ParticleManager* manager, const char* id) {
    return findById(manager->particleIndex, id);
}

EffectDef* particle_ManagerFindEffectDef(const ParticleManager* manager, const char* id) {
    return findById(manager->effectIndex, id);
}

TableDef* particle_ManagerFindTableDef(ParticleManager* manager, const char* id, uint32_t modifier) {
    TableDef* plain = nullptr;
    // One walk looks for the exact modifier and remembers the first plain table on the way. Asked
    // for modifier 2 with only the plain table present, it falls through and builds the variant,
    // which the next such search returns directly.
    for (TableDef* table : ptl_ListValues<TableDef>(&manager->tableDefs)) {
        if (!ascii_SameIgnoringCase(table->GetId(), id)) continue;
        if (table->data.modifier == modifier) return table;
        if (table->data.modifier == 0 && !plain) plain = table;
    }
    // A search for modifier 0 always ends here or earlier, so it never adds a table.
    if (!plain) return nullptr;
    TableData data{};
    std::memcpy(data.id, plain->data.id, sizeof data.id);
    data.modifier = modifier;
    ptl_MakeCurveVariant(plain->data.curve, modifier, data.curve);
    auto* variant = new TableDef(manager, data);
    // The variant goes straight into the list, as its id was noted when the plain table was
    // appended.
    if (!ptl_ListAppend(&manager->tableDefs, variant)) {
        delete variant;
        return nullptr;
    }
    return variant;
}

bool particle_ManagerResolveCurve(ParticleManager* manager, CurveRef* ref) {
    // Cleared first, so a failed search leaves no pointer from an earlier binding.
    ref->curve = nullptr;
    if (ref->name[0] == 0) return true;
    const TableDef* table = particle_ManagerFindTableDef(manager, ref->name, ref->modifier);
    if (!table) {
        particle_ManagerMessage(manager, "UNRESOLVED: missing TBLDEF %s", ref->name);
        return false;
    }
    // The reference points into the table's own data and is good only while that table lives.
    ref->curve = table->data.curve;
    return true;
}

bool particle_ManagerResolveAll(ParticleManager* manager) {
    // A search for modifier 0 adds nothing to the list walked here.
    for (TableDef* variant : ptl_ListValues<TableDef>(&manager->tableDefs)) {
        if (variant->data.modifier == 0) continue;
        // The curve is rewritten in place, so references already bound to the variant see the new
        // values. A variant with no plain table keeps its old curve.
        if (const TableDef* plain = particle_ManagerFindTableDef(manager, variant->GetId(), 0))
            ptl_MakeCurveVariant(plain->data.curve, variant->data.modifier, variant->data.curve);
    }
    bool all = true;
    // Resolve stands before the && so that it runs even after a failure; the other way round, the
    // first failure would skip all later definitions and their messages.
    for (EffectDef* def : ptl_ListValues<EffectDef>(&manager->effectDefs)) all = def->Resolve() && all;
    for (ParticleDef* def : ptl_ListValues<ParticleDef>(&manager->particleDefs)) all = def->Resolve() && all;
    return all;
}
