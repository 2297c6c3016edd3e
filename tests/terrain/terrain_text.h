// The terrain reader over texts in memory, as the two files give them.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "runtime/defread.h"
#include "runtime/game/process_reset.h"
#include "terrain/polytrn_config.h"

namespace terraintest {

// Reads each text in turn with the terrain's line handler, as the ".trn"
// and the ".env" are read, and gives the checks' first failing text ("" when
// all pass).
inline std::string readTexts(const std::vector<std::string>& texts) {
    polytrn_BeginRead();
    for (const std::string& text : texts) {
        std::vector<char> buffer(text.begin(), text.end());
        buffer.push_back('\0');
        def_ReadKeywordBuffer(buffer.data(), static_cast<uint32_t>(text.size()), polytrn_ParseTerrainLine, 0);
    }
    const char* failure = polytrn_FinishRead();
    return failure ? failure : "";
}

// The three names every terrain file needs.
inline const char* kRequired =
    "polytrn_colormap c.tga\npolytrn_detailmap d.tga\npolytrn_polydata p.pd\n";

inline std::vector<uint32_t> sectorLine(int32_t line) {
    const uint32_t* row = polytrn_Read.config.sectorMap[line];
    return std::vector<uint32_t>(row, row + 16);
}

}  // namespace terraintest
