// The terrain benchmarks' scene: mkterrain's default set written to a
// folder of its own in /tmp, which is the working folder while the set
// loads through the terrain's own reader; the height map loaded from it.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "mkterrain/terrain_write.h"
#include "render/render.h"
#include "runtime/game/process_reset.h"
#include "runtime/mem.h"
#include "terrain/polytrn_config.h"
#include "terrain/polytrn_maps.h"

// The folder the set was written to (the caller removes it once loaded);
// any failure ends the benchmark.
inline std::string bench_LoadSampleHeights(const char* kind) {
    process_Reset();
    if (mem_InitGlobalHeaps(0x2000000, 0x200000, 0x100000) != 0) std::abort();
    std::string folder = (std::filesystem::temp_directory_path() / (std::string(kind) + "_XXXXXX")).string();
    if (mkdtemp(folder.data()) == nullptr || chdir(folder.c_str()) != 0) std::abort();
    TerrainSet set;
    terrain_MakeSet(1, "default", &set);
    for (const auto& [name, bytes] : set)
        std::ofstream(name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    polytrn_BeginRead();
    env_ReadTerrainEnvFiles("sample", "sample", polytrn_ParseTerrainLine);
    if (polytrn_FinishRead() != nullptr) std::abort();
    polytrn_TakeConfig(&polytrn_Read.config);
    polytrn_LoadHeightMap();
    if (polytrn_Maps.heights == nullptr) std::abort();
    return folder;
}
