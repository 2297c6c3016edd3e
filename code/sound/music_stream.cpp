// The music bank and its stream. The bank is a loose file read with
// positioned reads, so a read that fails leaves the position where it was
// and the next update tries the same block again.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "runtime/file.h"
#include "runtime/le32.h"
#include "sound/audio.h"
#include "sound/mixer.h"
#include "sound/music_local.h"
#include "sound/music_script.h"

// The open file, the place in the current segment and the levels live in music_Stream.
// music_LoadedScript is set only once script and bank have both loaded.
MusicStream music_Stream;
MusicScript* music_LoadedScript = nullptr;

namespace {

constexpr uint32_t kMusicHeaderBytes = 24;
constexpr uint32_t kMusicSegmentBytes = 32;
constexpr uint32_t kMusicFormat8 = 1;
constexpr uint32_t kMusic8HeaderBytes = 8;
constexpr uint32_t kMusicPathBytes = 1024;

// Bytes read at pos, up to count: what came (fewer at the file's end), or -1.
int64_t music_ReadAt(int fd, void* buffer, uint32_t count, uint64_t pos) {
    auto* out = static_cast<uint8_t*>(buffer);
    uint32_t got = 0;
    while (got < count) {
        const ssize_t r = pread(fd, out + got, count - got, static_cast<off_t>(pos + got));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        if (r == 0) break;
        got += static_cast<uint32_t>(r);
    }
    return got;
}

void music_CloseFile() {
    if (music_Stream.fd >= 0) close(music_Stream.fd);
    music_Stream.fd = -1;
}

// The header and the segment table, checked against the file's size.
bool music_ReadBank(int fd) {
    MusicStream& m = music_Stream;
    struct stat st {};
    if (fstat(fd, &st) != 0) return false;
    const uint64_t fileSize = static_cast<uint64_t>(st.st_size);
    uint8_t header[kMusicHeaderBytes];
    if (music_ReadAt(fd, header, kMusicHeaderBytes, 0) != kMusicHeaderBytes) return false;
    if (std::memcmp(header, "SBF0", 4) != 0) return false;
    const uint32_t tableOffset = le32_Read(header + 16);
    const uint32_t count = le32_Read(header + 20);
    if (count > kMusicMaxSegments) return false;
    // Summed in 64 bits: offset 4294967280 with one segment gives 4294967312, where 32 bits would
    // wrap to 16 and pass.
    if (uint64_t{tableOffset} + uint64_t{count} * kMusicSegmentBytes > fileSize) return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t record[kMusicSegmentBytes];
        if (music_ReadAt(fd, record, kMusicSegmentBytes, uint64_t{tableOffset} + i * kMusicSegmentBytes) !=
            kMusicSegmentBytes) {
            return false;
        }
        // The record's first 16 bytes are not used. Offsets and sizes go unchecked here;
        // music_StreamStep ends a segment where the file gives out.
        m.segments[i] = MusicSegment{le32_Read(record + 16), le32_Read(record + 20), le32_Read(record + 24),
                                     le32_Read(record + 28)};
    }
    m.format = le32_Read(header + 8);
    m.segmentCount = count;
    return true;
}

int32_t music_ClampLevel(int64_t level) {
    return static_cast<int32_t>(level < 0 ? 0 : (level > kMusicFullLevel ? kMusicFullLevel : level));
}

void music_SelectSegment(uint32_t i) {
    MusicStream& m = music_Stream;
    // Cleared first, so each early return below leaves an empty segment and the next step runs the
    // script again.
    m.bytesLeft = m.framesLeft = 0;
    m.framesPerBlock = kMusicFramesPerBlock;
    if (m.segmentCount == 0) return;
    if (i >= m.segmentCount) i = 0;
    m.current = m.segments[i];
    // Block sizes the buffer cannot hold, and 0, skip the segment at once.
    if (m.current.blockSize == 0 || m.current.blockSize > kMusicBlockBytes) return;
    m.bytesLeft = m.current.bytes;
    m.framesLeft = m.current.frames;
    const int64_t blocks = m.bytesLeft / m.current.blockSize;
    // Spreads the way to the target over the blocks: from 1000000 to 0 in ten blocks is -100000 a
    // block. The divisor is at least 1, so a segment shorter than a block does not divide by zero.
    m.levelStep = static_cast<int32_t>((int64_t{m.target} - m.level) / (blocks > 1 ? blocks : 1));
    m.filePos = m.current.offset;
}

}  // namespace

// Runs the script when the segment is used up, else reads and queues one block. Only a full queue
// returns 1, which ends music_Update's loop; a failed read returns 0 and may be retried in the
// same update.
int32_t music_StreamStep() {
    MusicStream& m = music_Stream;
    if (!m.playing) return 0;
    if (m.bytesLeft <= 0) {
        music_RunScript();
        return 0;
    }
    if (audio_StreamQueueDepth() >= kMusicMaxQueued) return 1;
    const uint32_t size = m.current.blockSize;
    const int64_t got = music_ReadAt(m.fd, m.block, size, m.filePos);
    if (got < 0) return 0;
    if (got < size) {
        // The file ends inside the block: so does the segment.
        m.bytesLeft = m.framesLeft = 0;
        return 0;
    }
    m.filePos += size;
    // Both factors drop their 16 fraction bits: 200 times 128 is 25600, and >> 8 gives 100. Set
    // once per block, so a fade moves in block-long steps.
    audio_SetMusicVolume(static_cast<uint32_t>(((m.volume >> 16) * (m.level >> 16)) >> 8));
    if (m.format == kMusicFormat8) {
        const uint32_t count = size >= kMusic8HeaderBytes ? le32_Read(m.block) : UINT32_MAX;
        if (count <= size - kMusic8HeaderBytes) {
            audio_QueueStream8(m.block + kMusic8HeaderBytes, count, m.block[4], m.block[5]);
        }
    } else {
        // A short block decodes zeros past its end, never stale bytes.
        if (size < kMusicAdpcmBlockBytes) std::memset(m.block + size, 0, kMusicAdpcmBlockBytes - size);
        const int64_t frames = m.framesLeft < m.framesPerBlock ? m.framesLeft : m.framesPerBlock;
        if (frames > 0) audio_QueueStreamAdpcm(m.block, static_cast<uint32_t>(frames));
    }
    // Blocks count whole: 1000 bytes in blocks of 300 take four steps and end at -200, hence the
    // <= 0 test above.
    m.bytesLeft -= size;
    m.framesLeft -= m.framesPerBlock;
    m.level = music_ClampLevel(int64_t{m.level} + m.levelStep);
    return 0;
}

void music_Update() {
    // The limit matters when the script keeps choosing empty segments: those steps return 0 as
    // well.
    for (uint32_t i = 0; i < kMusicStepsPerUpdate; ++i) {
        if (music_StreamStep() != 0) break;
    }
}

// Closes the old bank first, so a failure leaves none open. Descriptor and script stay local until
// both are good and are released here otherwise, since music_Close frees only what bankOpen
// covers.
int32_t music_OpenBank(const char* bankName, const char* scriptName) {
    music_Close();
    if (audio_On.load(std::memory_order_acquire) == 0) return 0;
    char path[kMusicPathBytes];
    if (!file_ResolveLooseName(bankName, path, sizeof path)) return 0;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    music_RegisterFunctions(music_Functions, 9);
    MusicScript* script = music_LoadScript(scriptName);
    if (script == nullptr || !music_ReadBank(fd)) {
        music_FreeScript(script);
        close(fd);
        return 0;
    }
    music_Stream.fd = fd;
    music_LoadedScript = script;
    music_Stream.bankOpen = 1;
    return 1;
}

int32_t music_Open(const char* bankName, const char* scriptName, const char* entryName) {
    if (!music_OpenBank(bankName, scriptName)) return 0;
    MusicStream& m = music_Stream;
    music_StartScript(music_LoadedScript, entryName);
    m.playing = 1;
    // No bytes left makes the first step run the script instead of reading.
    m.bytesLeft = m.framesLeft = 0;
    m.volume = m.level = m.target = kMusicFullLevel;
    m.levelStep = 0;
    audio_StopMusicChannels();
    return 1;
}

int32_t music_Stop() {
    const int32_t was = music_Stream.playing;
    music_Stream.playing = 0;
    audio_StopMusicChannels();
    music_ResetScript();
    return was;
}

void music_Close() {
    music_Stop();
    // Stopping needs no bank; releasing does, and the flag keeps a second call from freeing the
    // script twice.
    if (!music_Stream.bankOpen) return;
    music_FreeScript(music_LoadedScript);
    music_LoadedScript = nullptr;
    music_CloseFile();
    music_Stream.bankOpen = 0;
}

void music_SetVolume(int32_t volume) {
    music_Stream.volume = (volume < 0 ? 0 : (volume > 255 ? 255 : volume)) << 16;
}

void music_PlaySegment(uint32_t segment) {
    music_SelectSegment(segment);
    music_Stream.segment = segment;
}

void music_Reset() {
    music_Close();
    // music_Close leaves the file alone when bankOpen is 0, and the assignment below would lose a
    // descriptor still held.
    music_CloseFile();
    music_Stream = MusicStream{};
    music_LoadedScript = nullptr;
    music_RegisterFunctions(music_Functions, 9);
    music_ResetRandom();
}

namespace {
// The initialiser is run for its side effect: it stores music_Reset in sound_ResetMusic during
// static initialisation, then yields 0.
[[maybe_unused]] const int music_Ready = (sound_ResetMusic = music_Reset, 0);
}  // namespace
