// A game folder for the start-up tests: a scratch folder with early errors
// of its own and a resource pack (the sample game's, an empty one or none),
// made current while it lives; the heaps start-up made go with it.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/file.h"
#include "runtime/game/game.h"
#include "runtime/mem.h"
#include "testkit/scratch.h"

// Lines 0 to 4 of the folder's earlyerr.txt.
inline std::string earlyLine(int n) { return "early error " + std::to_string(n); }

enum class GamePack { Sample, Empty, None };

class ScratchGameFolder {
public:
    explicit ScratchGameFolder(GamePack pack = GamePack::Sample) : scratch("game") {
        std::ofstream early("earlyerr.txt");
        for (int i = 0; i < 5; ++i) early << earlyLine(i) << "\n";
        if (pack == GamePack::Sample) {
            std::filesystem::copy_file(std::filesystem::path(KESTREL_GAME_DIR) / "demores.pff",
                                       "demores.pff");
        } else if (pack == GamePack::Empty) {
            std::filesystem::copy_file(std::filesystem::path(KESTREL_TEST_PACKS) / "empty.pff",
                                       "demores.pff");
        }
        file_ResetHandles();
    }
    ScratchGameFolder(const ScratchGameFolder&) = delete;
    ScratchGameFolder& operator=(const ScratchGameFolder&) = delete;
    ~ScratchGameFolder() {
        file_ResetHandles();
        // The heaps start-up made; a later test makes its own.
        mem_Shutdown();
    }

private:
    ScratchFolder scratch;
};
