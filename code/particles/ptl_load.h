// The one particle manager of the program and the reading of every .ptl
// file of the game folder and of the resource pack into it.
#pragma once

#include <cstdint>

#include "particles/ptl_array.h"
#include "particles/ptl_manager.h"

constexpr uint32_t kPtlWrapFirstId = 23145;
constexpr uint32_t kPtlWrapSize = 0x100000;
constexpr int32_t kPtlHandlesFirst = 200;

// Process lifetime, cleared by particle_ResetProcess.
extern ParticleManager* ptl_Manager;  // none before the first load
extern MemHeap ptl_WrapHeap;          // "particle wrap": the manager's arrays and the handle list
extern bool ptl_WrapReady;
extern PtlArray ptl_EffectHandles;  // EffectDef*; handle h names element h - 1
extern bool ptl_HandlesMade;
extern int32_t ptl_HandlesUsed;

// The manager, the handle list and the wrap heap gone; nothing loaded.
void particle_ResetProcess();

// Makes the manager when there is none and, once a run and not while the
// particles are switched off, reads every loose "ptl/*.ptl" of the game
// folder (folder and extension matched ignoring case, in byte order of the
// names) and then every ".ptl" entry of the pack in slot 0 in the pack's
// order, scrambled with key when it is not 0 (entries of no size, or too
// short for their prefix, are skipped). Textures come from "tga/". 0.
int32_t particle_LoadDefinitions(uint32_t key);
// One loose file's sections, with its path as their source name; 0 when it
// cannot be read.
int32_t particle_ManagerLoadFile(ParticleManager* manager, const char* path);
bool particle_ManagerIsLoaded(const ParticleManager* manager);
void particle_ManagerSetLoaded(ParticleManager* manager, bool loaded);
void particle_ManagerSetTextureFolder(ParticleManager* manager, const char* folder);
