// The particle manager: the definitions read from the .ptl files, the
// system class registry, the live effects, the texture records and pages,
// and the message hook that hears what the manager does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "particles/ptl_array.h"
#include "particles/ptl_data.h"
#include "particles/ptl_def.h"
#include "particles/ptl_list.h"
#include "particles/ptl_page.h"
#include "particles/ptl_system.h"
#include "runtime/defparse.h"

struct ParticleManager;

// hook(manager, kind, data, user value) -> answer; kind 5 is a text message.
using PtlMessageHook = int32_t (*)(ParticleManager* manager, int32_t kind, void* data, uintptr_t user);
// Kinds: 0 an effect was made (data: it); 1 an effect is to be destroyed
// (answer 0: taken off the list only); 2 a system was set up; 3 a system is
// to be deleted (answer 0: it is not); 4 a new definition's id is taken
// (data: the id; answer 2 or 3 drops it, any other keeps both); 5 a text.
constexpr int32_t kPtlMessageEffectMade = 0;
constexpr int32_t kPtlMessageEffectEnds = 1;
constexpr int32_t kPtlMessageSystemMade = 2;
constexpr int32_t kPtlMessageSystemEnds = 3;
constexpr int32_t kPtlMessageDuplicate = 4;
constexpr int32_t kPtlMessageText = 5;
constexpr int32_t kPtlMessageSize = 512;

// The renderer's work arrays: their element sizes and first sizes.
constexpr uint32_t kPtlRenderEntrySize = 32;
constexpr uint32_t kPtlDepthEntrySize = 8;
constexpr int32_t kPtlCollectedFirst = 300;
constexpr int32_t kPtlDepthsFirst = 3000;

// The heap of the systems' particles.
constexpr uint32_t kPtlPoolFirstId = 2340;
constexpr uint32_t kPtlPoolSize = 0x200000;

struct ParticleManager {
    PtlArray collected;  // RenderEntry
    int32_t collectedUsed = 0;
    PtlArray collectedOrder;  // RenderEntry*
    int32_t collectedOrderUsed = 0;
    PtlArray depths;        // DepthEntry
    PtlArray depthIndices;  // u16 particle indices
    int32_t depthsUsed = 0;
    PtlList factories;                    // SystemFactory, owned, in the order registered
    PtlList effectDefs;                   // EffectDef, owned, in the order read
    PtlList particleDefs;                 // ParticleDef, owned, in the order read
    PtlList tableDefs;                    // TableDef, owned, in the order read
    std::unordered_set<std::string> ids;  // of every definition in the lists, lower-cased
    // The first particle and effect definition of each lower-cased id.
    std::unordered_map<std::string, ParticleDef*> particleIndex;
    std::unordered_map<std::string, EffectDef*> effectIndex;
    PtlList effects;   // ParticleEffect, owned, live
    PtlList pages;     // ParticlePage, owned
    PtlList textures;  // ParticleTexture, owned, one per (file name, blend mode)
    PtlMessageHook messageHook = nullptr;
    uintptr_t messageUser = 0;
    char textureFolder[kPtlTextureSize] = "";  // ends in "/" when not empty
    MemHeap particlePool{};
    uint32_t ambientColour = 0xFFFFFFFFu;
    float detailScale = 1.0f;
    bool loaded = false;
};

// A manager with its arrays from the heap, its particle pool and the base
// system class; none when memory runs out.
ParticleManager* particle_ManagerCreate(MemHeap* arrays);
// particle_ManagerDestroy, then the record itself.
void particle_ManagerDelete(ParticleManager* manager);

// A live effect of the definition (hook kind 0) with its systems set up at
// the position along the direction; none without a definition, or for one
// not resolved.
ParticleEffect* particle_ManagerCreateEffect(ParticleManager* manager, EffectDef* def, const Float3* position,
                                             const Float3* direction, bool selfEmitting);
// Every live effect taken off (hook kind 1; answer 0: not destroyed), its
// systems deleted (kind 3; answer 0: that one not) and destroyed. 0, the
// effects left.
int32_t particle_ManagerKillAll(ParticleManager* manager);
int32_t particle_ManagerEffectCount(const ParticleManager* manager);
ParticleEffect* particle_ManagerEffectAt(const ParticleManager* manager, int32_t i);

// The heap the nodes of the manager's lists, its effects' and its
// definitions' come from (none: new).
MemHeap* particle_ManagerListHeap(const ParticleManager* manager);

// Everything the manager owns freed, its arrays and pool too; the record is
// the caller's.
void particle_ManagerDestroy(ParticleManager* manager);

// Appends a system class to the registry.
void particle_ManagerRegisterSystemType(ParticleManager* manager,
                                        ParticleSystem* (*create)(ParticleManager*, ParticleDef*, uint32_t),
                                        bool (*predicate)(uint32_t, uint32_t, uint32_t), uint32_t flagMask,
                                        uint32_t moveMask, uint32_t user);
// The class that serves the flags and move with the fewest mask bits, the
// earliest of equals; none when no class serves them.
const SystemFactory* particle_ManagerFindFactory(const ParticleManager* manager, uint32_t flags,
                                                 uint32_t move);

// The sections in order, each [particledef], [effectdef] or [tabledef] made
// into a definition of source name; a definition whose id is taken by one
// of any kind is dropped, unless the hook's answer to kind 4 is other than 2
// and 3. The count of sections, of any name.
int32_t particle_ManagerAddSections(ParticleManager* manager, const std::vector<DefSection>& sections,
                                    const char* name);
// The same for a text in memory, read by its length.
int32_t particle_ManagerLoadBuffer(ParticleManager* manager, const char* bytes, size_t length,
                                   const char* name);

// Appended to its list, its id noted as taken; true. When the list cannot
// take it the definition is freed and the answer is false.
bool particle_ManagerAppendParticleDef(ParticleManager* manager, ParticleDef* def);
bool particle_ManagerAppendEffectDef(ParticleManager* manager, EffectDef* def);
bool particle_ManagerAppendTableDef(ParticleManager* manager, TableDef* def);
// The id (any case) as one that a definition in the lists holds.
void particle_ManagerNoteId(ParticleManager* manager, const char* id);
bool particle_ManagerIdTaken(const ParticleManager* manager, const char* id);

// The first definition of the id, ignoring case; none.
ParticleDef* particle_ManagerFindParticleDef(const ParticleManager* manager, const char* id);
EffectDef* particle_ManagerFindEffectDef(const ParticleManager* manager, const char* id);
// The table of the id and modifier; a variant is made of the plain table
// (modifier 0) when there is none yet; none without a plain one.
TableDef* particle_ManagerFindTableDef(ParticleManager* manager, const char* id, uint32_t modifier);
// The curve bound to its table; an empty name binds nothing and succeeds.
// A missing table says "UNRESOLVED: missing TBLDEF <name>".
bool particle_ManagerResolveCurve(ParticleManager* manager, CurveRef* ref);
// The variants remade from their plain tables, then every effect and every
// particle definition resolved, each tried; true when all resolved.
bool particle_ManagerResolveAll(ParticleManager* manager);

// Formats a text message (kind 5) for the hook; nothing without one.
void particle_ManagerMessage(ParticleManager* manager, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// The record of the file name (ignoring case) and blend mode with one more
// reference, or a new one of no page, size 0 and one reference at the end;
// none when the list cannot take a new one.
ParticleTexture* particle_ManagerAcquireTexture(ParticleManager* manager, const char* name,
                                                uint32_t blendMode);
// One reference fewer; a record left with none is taken off and freed.
void particle_ManagerReleaseTexture(ParticleManager* manager, ParticleTexture* texture);
// The texture's width and height from its file's header (textureFolder +
// name); false, and the size 0 x 0, when it cannot be read.
bool particle_ManagerReadTextureSize(ParticleManager* manager, ParticleTexture* texture);
// Packs every texture record into pages of 512 x 512, one blend mode per
// page, the widest first (equal widths in list order), and makes each page's
// texture from its pixels. Records whose file cannot be read, and those over
// 512 a side, get no page; the latter are reported. True; false when the
// list cannot take a page, the textures not yet placed left without one.
bool particle_ManagerBuildPages(ParticleManager* manager);
// Every page's texture and record released; no record has a page.
void particle_ManagerReleasePages(ParticleManager* manager);
// The page's texture released, and the record when asked.
void particle_PageDestroy(ParticlePage* page, bool freeRecord);
