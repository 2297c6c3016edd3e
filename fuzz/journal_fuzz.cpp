// Plays back any bytes as a record file: the header is checked, every whole
// record is fed to the dispatcher at its frame, and a record can never set
// off what a shared record file may not do: no file written or deleted, no
// end of the program, no host administration, no debug or node-editor
// switch. The system commands answer through their neighbours'
// placeholders, whose calls are watched as they are made.
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fakes/fake_log.h"
#include "fakes/session_fake.h"
#include "fuzz_support.h"
#include "mission/demo.h"
#include "render/render.h"
#include "runtime/game/gameloop.h"
#include "runtime/game/input_bind.h"
#include "runtime/game/input_cmd.h"
#include "runtime/game/replay.h"
#include "session/session.h"
#include "world/world.h"

namespace {

constexpr const char* kFileName = "played.rcf";
constexpr uint32_t kFrames = 64;

// What only a refused code leads to.
constexpr const char* kForbidden[] = {
    "save_DeleteAll",
    "save_SaveGame",
    "game_SaveScreenshot",
    "server_KickClient",
    "server_BanClientAddress",
    "server_ReportCheckWords",
    "server_ResetGame",
    "server_SetUpdateDelay",
    "server_ToggleLastGame",
    "server_ToggleLocked",
    "client_SendReceiveToggle",
    "nodeed_",
    "model_Toggle",
    "particle_ToggleDebug",
    "fe_OpenInGameMenu(kuvdbgov",
};

void call_Watch(const char* call) {
    for (const char* f : kForbidden) fuzz_Check(std::strncmp(call, f, std::strlen(f)) != 0);
}

// Process lifetime: the bindings as start-up sorts them, sorted once (the
// sort is slow for a fuzz input).
std::array<KeyBinding, kKeyBindingSlots> s_sorted;

// The process as it starts, with the bindings sorted as start-up leaves
// them.
void process_Start() {
    fake_ResetProcess();
    key_Bindings = s_sorted;
}

// Process lifetime: the folder the record file is written in, removed at
// exit.
char s_folder[] = "/tmp/kestrel_journal_XXXXXX";

void folder_Remove() {
    unlink(kFileName);
    rmdir(s_folder);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_Check(mkdtemp(s_folder) != nullptr && chdir(s_folder) == 0);
    std::atexit(folder_Remove);
    key_SortBindings();
    s_sorted = key_Bindings;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x100000) return 0;
    process_Start();
    std::FILE* f = std::fopen(kFileName, "wb");
    fuzz_Check(f != nullptr);
    fuzz_Check(std::fwrite(data, 1, size, f) == size);
    std::fclose(f);
    // A host in a multiplayer game with the node editor on: every refused
    // code would have something to do.
    mp_IsMultiplayer = 1;
    mp_IsHost = 1;
    nodeed_Mode = 1;
    fake_Log.observer = call_Watch;
    const int32_t opened = replay_OpenPlayback(kFileName);
    fuzz_Check(opened == (replay_PlaybackFile != nullptr ? 1 : 0));
    if (opened) {
        demo_PlaybackActive = 1;
        for (uint32_t frame = 1; frame <= kFrames; ++frame) {
            gameloop_FrameCount = static_cast<int32_t>(frame);
            replay_PlaybackStep(frame);
            input_Queue.count = 0;
        }
        replay_PlaybackStep(0x7FFFFFFFu);
        // Every whole record was read: the rest of the file is shorter than one.
        fuzz_Check(replay_PlaybackEnded == 1);
    }
    fuzz_Check(mission_EndStatus != kEndStatusLeaveGame);
    fuzz_Check(session_FakeCalls.writePuntLog == 0);
    fuzz_Check(world_NodeDisplay == 0 && optics_AnyView == 0 && score_SaveScores == 0);
    fake_Log.observer = nullptr;
    replay_ClosePlayback();
    fuzz_Check(replay_PlaybackFile == nullptr && demo_PlaybackActive == 0);
    fake_ResetProcess();
    return 0;
}
