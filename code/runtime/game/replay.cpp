// The demo command journal: the record file, the playback file with its
// read-ahead record, and the refusal of the codes a shared record file must
// not run.
#include "runtime/game/replay.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "mission/demo.h"
#include "runtime/file.h"
#include "runtime/file_local.h"
#include "runtime/game/cmd_codes.h"
#include "runtime/game/gameloop.h"
#include "runtime/le32.h"

std::FILE* replay_RecordFile = nullptr;
std::FILE* replay_PlaybackFile = nullptr;
PlayerCommand replay_NextRecord;
int32_t replay_PlaybackEnded = 0;
int32_t replay_Dispatching = 0;

namespace {

constexpr uint32_t kCodeMask = 0x7FFFFFFF;
constexpr size_t kRecordNameSize = 32;

// What a played record may not run: codes that write or delete files (the
// screenshot, the capture of every frame) or end the program, the host's
// administration (the server category of the bindings), the debug and
// node-editor switches, and the repeat of the typed line, which would run
// the viewer's own last line (its commands were journaled on their own when
// the record was made).
struct RefusedCodes {
    uint32_t first, last;
};
constexpr RefusedCodes kRefused[] = {
    {CMD_PRINTSCREEN, CMD_PRINTSCREEN},
    {CMD_QUIT, CMD_QUIT},
    {CMD_NODES, CMD_NODES},
    {CMD_RESTART, CMD_RESTART},
    {CMD_OPTICS_ANY_VIEW, CMD_OPTICS_ANY_VIEW},
    {CMD_PUNT, CMD_BOZO},
    {CMD_SAVESCORES, CMD_SAVESCORES},
    {CMD_PUNTCRC, CMD_PUNTLOG},
    {CMD_NETDELAY, CMD_LASTGAME},  // talkred, talkblue, resetgames and Ban between
    {CMD_LOCKGAME, CMD_LOCKGAME},
    {CMD_REPEATCOMMAND, CMD_REPEATCOMMAND},
    {CMD_FIXED_STEP, CMD_FIXED_STEP},  // a screenshot file every drawn frame
    {CMD_NODE_EDITOR, CMD_NODE_NEXT},
    {CMD_SAVEGAME, CMD_SAVEGAME},
    {CMD_SKINNED_DRAW, CMD_COLOUR_EDITOR},
};

// A name of one part: no folder separators, not "." or "..".
bool name_IsBare(const char* name) {
    if (std::strchr(name, '/') != nullptr || std::strchr(name, '\\') != nullptr) return false;
    return std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

void field_Pack(uint8_t* out, const char* text, size_t size) {
    const size_t n = strnlen(text, size - 1);
    std::memcpy(out, text, n);
    std::memset(out + n, 0, size - n);
}

bool field_Unpack(const uint8_t* in, char* text, size_t size) {
    std::memcpy(text, in, size);
    return std::memchr(text, '\0', size) != nullptr && name_IsBare(text);
}

void record_Read() {
    uint8_t bytes[kPlayerCommandRecordSize];
    if (replay_PlaybackFile == nullptr ||
        std::fread(bytes, 1, sizeof bytes, replay_PlaybackFile) != sizeof bytes) {
        replay_PlaybackEnded = 1;
        return;
    }
    input_UnpackCommand(bytes, &replay_NextRecord);
}

void file_CloseQuietly(std::FILE** file) {
    if (*file == nullptr) return;
    std::fclose(*file);
    *file = nullptr;
}

}  // namespace

void replay_Reset() {
    file_CloseQuietly(&replay_RecordFile);
    file_CloseQuietly(&replay_PlaybackFile);
    replay_NextRecord = PlayerCommand{};
    replay_PlaybackEnded = 0;
    replay_Dispatching = 0;
}

void replay_PackHeader(const DemoHeader* h, uint8_t out[kDemoHeaderSize]) {
    field_Pack(out, h->playerName, kDemoPlayerNameSize);
    le32_Write(out + 16, h->playerWords[0]);
    le32_Write(out + 20, h->playerWords[1]);
    field_Pack(out + 24, h->missionName, kDemoMissionNameSize);
    le32_Write(out + 60, h->missionWords[0]);
    le32_Write(out + 64, h->missionWords[1]);
}

bool replay_UnpackHeader(const uint8_t in[kDemoHeaderSize], DemoHeader* h) {
    const bool player = field_Unpack(in, h->playerName, kDemoPlayerNameSize);
    h->playerWords[0] = le32_Read(in + 16);
    h->playerWords[1] = le32_Read(in + 20);
    const bool mission = field_Unpack(in + 24, h->missionName, kDemoMissionNameSize);
    h->missionWords[0] = le32_Read(in + 60);
    h->missionWords[1] = le32_Read(in + 64);
    return player && mission;
}

void replay_OpenRecord() {
    replay_CloseRecord();
    char name[kRecordNameSize];
    for (int32_t n = 0; n < kReplayRecordNames; ++n) {
        std::snprintf(name, sizeof name, "kuvrc%03d.rcf", static_cast<int>(n));
        if (file_ExistsOnDisk(name)) continue;
        const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            // Made meanwhile, or a name that only looked free: the next one.
            if (errno == EEXIST) continue;
            return;
        }
        replay_RecordFile = fdopen(fd, "wb");
        if (replay_RecordFile == nullptr) {
            close(fd);
            return;
        }
        replay_WriteHeader();
        return;
    }
}

void replay_CloseRecord() { file_CloseQuietly(&replay_RecordFile); }

int32_t replay_OpenPlayback(const char* fileName) {
    file_CloseQuietly(&replay_PlaybackFile);
    return replay_ReadHeader(fileName) != 0 && replay_PlaybackFile != nullptr ? 1 : 0;
}

void replay_ClosePlayback() {
    if (replay_PlaybackFile != nullptr) {
        file_CloseQuietly(&replay_PlaybackFile);
        mission_EndStatus = kEndStatusLeaveGame;
    }
    demo_PlaybackActive = 0;
}

void replay_AppendCommand(const PlayerCommand* command) {
    if (replay_RecordFile == nullptr) return;
    uint8_t bytes[kPlayerCommandRecordSize];
    input_PackCommand(command, bytes);
    std::fwrite(bytes, 1, sizeof bytes, replay_RecordFile);
}

bool replay_IsRefused(uint32_t code) {
    for (const RefusedCodes& r : kRefused) {
        if (code >= r.first && code <= r.last) return true;
    }
    return false;
}

void replay_PlaybackStep(uint32_t frame) {
    while (replay_PlaybackFile != nullptr && !replay_PlaybackEnded &&
           static_cast<int32_t>(frame) >= static_cast<int32_t>(replay_NextRecord.frame)) {
        const PlayerCommand c = replay_NextRecord;
        replay_AppendCommand(&c);
        // The dispatcher refuses what a played record may not run.
        ++replay_Dispatching;
        cmd_Dispatch(static_cast<int32_t>(c.command & kCodeMask), c.arg1, c.arg2, c.arg3, c.command >> 31);
        --replay_Dispatching;
        record_Read();
    }
}

int32_t replay_WriteHeaderRecord(const DemoHeader* header) {
    if (replay_RecordFile == nullptr) return 0;
    uint8_t bytes[kDemoHeaderSize];
    replay_PackHeader(header, bytes);
    return std::fwrite(bytes, 1, sizeof bytes, replay_RecordFile) == sizeof bytes ? 1 : 0;
}

int32_t replay_OpenPlaybackFile(const char* fileName, DemoHeader* header) {
    file_CloseQuietly(&replay_PlaybackFile);
    if (fileName == nullptr || !name_IsBare(fileName)) return 0;
    const int fd = file_OpenLooseRead(fileName);
    if (fd < 0) return 0;
    std::FILE* f = fdopen(fd, "rb");
    if (f == nullptr) {
        close(fd);
        return 0;
    }
    uint8_t bytes[kDemoHeaderSize];
    if (std::fread(bytes, 1, sizeof bytes, f) != sizeof bytes || !replay_UnpackHeader(bytes, header)) {
        std::fclose(f);
        return 0;
    }
    replay_PlaybackFile = f;
    return 1;
}

void replay_StartPlayback() {
    replay_PlaybackEnded = 0;
    record_Read();
}
