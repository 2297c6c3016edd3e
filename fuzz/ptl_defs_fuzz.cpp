// Reads its input as a .ptl file into a manager and resolves everything:
// child chains that loop, missing curves and members, shared variants and
// frame names never crash or loop for ever; every effect definition is
// copied, and a resolved one (and its copy) makes an effect.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "particles/ptl_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x40000) return 0;
    ParticleManager manager;
    particle_ManagerRegisterSystemType(&manager, particle_CreateSystem, nullptr, kPtlBaseFlags, kPtlBaseMoves,
                                       0);
    particle_ManagerLoadBuffer(&manager, reinterpret_cast<const char*>(data), size, "fuzz.ptl");
    const bool all = particle_ManagerResolveAll(&manager);
    fuzz_Check(particle_ManagerResolveAll(&manager) == all);
    // The copies join the list: only those read are copied.
    std::vector<EffectDef*> effects;
    for (EffectDef* def : ptl_ListValues<EffectDef>(&manager.effectDefs)) effects.push_back(def);
    for (EffectDef* def : effects) {
        auto* copy = static_cast<EffectDef*>(def->Clone("copy"));
        if (!copy) continue;
        fuzz_Check(copy->IsReady() == def->IsReady());
        for (const EffectDef* e : {static_cast<const EffectDef*>(def), static_cast<const EffectDef*>(copy)}) {
            ParticleEffect* effect = e->CreateEffect();
            fuzz_Check((effect != nullptr) == e->IsReady());
            if (!effect) continue;
            for (ParticleSystem* s : ptl_ListValues<ParticleSystem>(&effect->systems)) delete s;
            delete effect;
        }
    }
    for (ParticleDef* def : ptl_ListValues<ParticleDef>(&manager.particleDefs)) {
        fuzz_Check(!def->child || def->childResolved);
        for (const ParticleTexture* t : ptl_ListValues<ParticleTexture>(&manager.textures))
            fuzz_Check(t->references > 0);
    }
    particle_ManagerDestroy(&manager);
    return 0;
}
