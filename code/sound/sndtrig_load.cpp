// Loading a sound-set bank: the whole file read once, then every record
// taken from it through one bounded cursor; the records are the bank's own.
#include <cstring>
#include <strings.h>

#include "runtime/file.h"
#include "runtime/le32.h"
#include "runtime/mem.h"
#include "sound/lwf_layout.h"
#include "sound/sndtrig.h"
#include "sound/sound_load.h"

namespace {

// Volumes and maximums in the bank are stored as 32-bit words but used as levels from 0 to 255, so
// larger values are cut to this.
constexpr uint32_t kMaxLevel = 255;
constexpr uint32_t kRecordAlign = 4;

// Reads little-endian words at offsets of a byte range; a read past the end
// (sums in 64 bits) fails and leaves the cursor failed.
struct BankCursor {
    // Borrowed: the cursor neither copies nor frees the bytes, which must outlive it.
    const uint8_t* bytes;
    uint64_t size;
    // Once false it is never set back to true, so a caller can read several fields in a row and
    // test it once at the end.
    bool ok;

    bool has(uint64_t at, uint64_t count) {
        // The start is tested first so that size - at cannot wrap below zero. With size 100, four
        // bytes at 98 fail because 4 > 2, while four bytes at 96 pass. The result is ok itself, so
        // after one failure every later read fails too and gives 0.
        if (at > size || count > size - at) ok = false;
        return ok;
    }
    uint32_t u32(uint64_t at) { return has(at, 4) ? le32_Read(bytes + at) : 0; }
    // The low byte comes first: bytes 34 12 in hex read as 0x1234.
    uint16_t u16(uint64_t at) { return has(at, 2) ? static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8) : 0; }
    uint8_t u8(uint64_t at) { return has(at, 1) ? bytes[at] : 0; }
    // A zero-terminated name of at most capacity - 1 characters.
    void name(uint64_t at, uint64_t field, char* out, uint64_t capacity) {
        // Clearing the whole buffer supplies the terminator, since the loop stops at capacity - 1
        // characters even when the stored field has no zero byte.
        std::memset(out, 0, capacity);
        if (!has(at, field)) return;
        for (uint64_t i = 0; i + 1 < capacity && i < field && bytes[at + i] != 0; ++i)
            out[i] = static_cast<char>(bytes[at + i]);
    }
};

// Picks the allocator by whether the bank carries a memory id. Sizes of zero or beyond 32 bits
// give null, so callers skip empty arrays beforehand. The zero fill is relied on by freeRecords:
// in a half-read bank, pointers not yet set are null and are passed over.
void* allocRecords(const SoundBank* bank, uint64_t bytes, const char* name) {
    if (bytes == 0 || bytes > UINT32_MAX) return nullptr;
    void* p = bank->hasMemId ? mem_GetMemId(static_cast<uint32_t>(bytes), kRecordAlign, 0, name, bank->memId)
                             : mem_GetMemEx(static_cast<uint32_t>(bytes), kRecordAlign, 0, name);
    if (p) std::memset(p, 0, bytes);
    return p;
}

uint32_t capLevel(uint32_t v) { return v > kMaxLevel ? kMaxLevel : v; }

// A file name from the bank stays inside the game folder: not empty, not
// absolute, no ".." part.
bool nameStaysInside(const char* name) {
    if (name[0] == 0 || name[0] == '/' || name[0] == '\\') return false;
    for (const char* p = name; *p;) {
        const char* end = p;
        while (*end && *end != '/' && *end != '\\') ++end;
        // Only a part of exactly two dots is refused: "fx/../a.wav" fails, while "fx/a..b.wav"
        // passes.
        if (end - p == 2 && p[0] == '.' && p[1] == '.') return false;
        p = *end ? end + 1 : end;
    }
    return true;
}

bool readMember(BankCursor* c, uint64_t at, SoundBank* bank, SoundMember* m) {
    if (!c->has(at, kLwfMemberBytes)) return false;
    uint32_t index = c->u32(at);
    // An index past the data records falls back to record 0, so with 5 records an index of 9
    // becomes 0. With no records at all the member gets a null data pointer, which readLayer tests
    // for.
    if (index >= bank->dataCount) index = 0;
    m->data = bank->dataCount ? &bank->data[index] : nullptr;
    m->pitchBase = static_cast<int32_t>(c->u32(at + 4));
    m->pitchSpread = static_cast<int32_t>(c->u32(at + 8));
    m->volume = capLevel(c->u32(at + 12));
    m->maximum = capLevel(c->u32(at + 16));
    return true;
}

bool readLayer(BankCursor* c, uint64_t at, SoundBank* bank, SoundLayer* layer) {
    if (!c->has(at, kLwfLayerBytes)) return false;
    const uint32_t stored = c->u16(at);
    // Capped to the size of the members array in the layer; stored members beyond that are
    // ignored.
    layer->memberCount = stored > kSoundMaxMembers ? kSoundMaxMembers : stored;
    layer->range = c->u16(at + 4);
    layer->fadeIn = c->u16(at + 6);
    // The rotating bit is dropped, so every layer starts without it whatever the file holds.
    layer->flags = c->u32(at + 8) & ~kLayerRotating;
    if (layer->memberCount == 0) return true;
    // One block holds all members of the layer, and members[0] is its start. freeRecords frees
    // through that pointer, so the members must stay in this order and must not be freed singly.
    auto* members = static_cast<SoundMember*>(
        allocRecords(bank, layer->memberCount * sizeof(SoundMember), "LAYER MEMBERS"));
    if (!members) return false;
    for (uint32_t i = 0; i < layer->memberCount; ++i) {
        layer->members[i] = &members[i];
        if (!readMember(c, c->u32(at + 16 + 4 * i), bank, &members[i])) return false;
        SoundData* d = members[i].data;
        // Only marks the record; loadFrom loads marked samples once the whole bank has been read.
        // The mark goes to the first record findData returns for the name, which is also the one a
        // later lookup by name gets, so records sharing a name do not each load a copy.
        if ((layer->flags & kLayerPreload) && d && !d->loaded) {
            SoundData* first = sndtrig_FindData(d->name, bank);
            if (first) first->preload = 1;
        }
    }
    return c->ok;
}

bool readEntry(BankCursor* c, uint64_t at, SoundBank* bank, SoundEntry* e) {
    c->name(at + 4, kSoundNameBytes, e->name, kSoundNameBytes);
    e->pitchBase = static_cast<int32_t>(c->u32(at + 28));
    e->pitchSpread = static_cast<int32_t>(c->u32(at + 32));
    const uint32_t stored = c->u32(at + 36);
    e->layerCount = stored > kSoundMaxLayers ? kSoundMaxLayers : stored;
    e->range = c->u32(at + 72);
    e->flags = c->u32(at + 76);
    if (!c->ok || e->layerCount == 0) return c->ok;
    // As with members, all layers of an entry share one block that starts at layers[0].
    auto* layers =
        static_cast<SoundLayer*>(allocRecords(bank, e->layerCount * sizeof(SoundLayer), "SET LAYERS"));
    if (!layers) return false;
    for (uint32_t i = 0; i < e->layerCount; ++i) {
        e->layers[i] = &layers[i];
        if (!readLayer(c, c->u32(at + 40 + 4 * i), bank, &layers[i])) return false;
    }
    return true;
}

bool readSets(BankCursor* c, SoundBank* bank) {
    const uint64_t at = bank->setsOffset;
    const uint32_t size = c->u32(at);
    if (!c->ok || size < kLwfSetsHeaderMin || size > kLwfSetsHeaderMax || !c->has(at, size)) return false;
    const uint32_t count = c->u32(at + 4);
    const uint64_t entries = c->u32(at + 8);
    // The product is taken in 64 bits so a large count cannot wrap. Testing it against the file
    // before allocating also limits the entry count to what the file can really hold.
    if (!c->has(entries, count * uint64_t{kLwfEntryBytes})) return false;
    if (count == 0) return true;
    bank->entries = static_cast<SoundEntry*>(allocRecords(bank, count * sizeof(SoundEntry), "SNDTRIG SETS"));
    if (!bank->entries) return false;
    // Set only once the array exists. If an entry then fails to read, those after it are still
    // zeroed, and freeRecords skips them because their layers[0] is null.
    bank->entryCount = count;
    for (uint32_t i = 0; i < count; ++i)
        if (!readEntry(c, entries + i * uint64_t{kLwfEntryBytes}, bank, &bank->entries[i])) return false;
    return true;
}

bool readFileNames(BankCursor* c, SoundBank* bank) {
    const uint64_t count = bank->dataCount;
    if (count == 0) return true;
    if (!c->has(bank->namesOffset, count * kSoundFileNameBytes)) return false;
    bank->fileNames = static_cast<char(*)[kSoundFileNameBytes]>(
        allocRecords(bank, count * kSoundFileNameBytes, "ENTRY_FNAMES"));
    if (!bank->fileNames) return false;
    for (uint64_t i = 0; i < count; ++i) {
        c->name(bank->namesOffset + i * kSoundFileNameBytes, kSoundFileNameBytes, bank->fileNames[i],
                kSoundFileNameBytes);
        // A refused name does not fail the bank: the record stays, but its null file name makes
        // loadSample leave it without a sample.
        bank->data[i].fileName = nameStaysInside(bank->fileNames[i]) ? bank->fileNames[i] : nullptr;
    }
    return true;
}

bool readBank(BankCursor* c, SoundBank* bank) {
    const uint32_t header = c->u32(0);
    if (!c->ok || header < kLwfHeaderMin || header > kLwfHeaderMax || !c->has(0, header)) return false;
    bank->headerSize = header;
    std::memcpy(bank->magic, c->bytes + 4, 4);
    // This magic means the samples are separate WAV files named in the bank's name table; with any
    // other, they are read from the bank at each record's offset and size.
    bank->separate = std::memcmp(bank->magic, "1FWL", 4) == 0;
    bank->dataCount = c->u32(8);
    bank->triggerCount = c->u32(12);
    bank->setsOffset = c->u32(16);
    bank->namesOffset = c->u32(20);
    const uint64_t dataAt = header;
    // The data records follow the header directly and the trigger records follow them. Both counts
    // come from the file, so the offsets are kept in 64 bits and checked before anything is
    // allocated.
    const uint64_t triggersAt = dataAt + bank->dataCount * uint64_t{kLwfDataBytes};
    if (!c->has(dataAt, bank->dataCount * uint64_t{kLwfDataBytes}) ||
        !c->has(triggersAt, bank->triggerCount * uint64_t{kLwfTriggerBytes}))
        return false;
    if (bank->dataCount) {
        bank->data = static_cast<SoundData*>(
            allocRecords(bank, uint64_t{bank->dataCount} * sizeof(SoundData), "SNDTRIG DATA"));
        if (!bank->data) return false;
    }
    for (uint32_t i = 0; i < bank->dataCount; ++i) {
        const uint64_t at = dataAt + i * uint64_t{kLwfDataBytes};
        SoundData* d = &bank->data[i];
        c->name(at, kSoundNameBytes, d->name, kSoundNameBytes);
        d->offset = c->u32(at + 24);
        d->size = c->u32(at + 28);
        d->volume = c->u8(at + 33);
    }
    if (bank->triggerCount) {
        bank->triggers = static_cast<uint8_t*>(
            allocRecords(bank, uint64_t{bank->triggerCount} * uint64_t{kLwfTriggerBytes}, "SNDTRIG TRIGGERS"));
        if (!bank->triggers) return false;
        std::memcpy(bank->triggers, c->bytes + triggersAt, uint64_t{bank->triggerCount} * uint64_t{kLwfTriggerBytes});
    }
    if (bank->separate && !readFileNames(c, bank)) return false;
    // The sets come after the data records because readMember stores pointers into bank->data and
    // readLayer looks names up there. An offset of 0 means the bank has no sets, which is no
    // error.
    if (bank->setsOffset != 0 && !readSets(c, bank)) return false;
    return c->ok;
}

// Works on a half-read bank as well as a full one. It goes from the inside out, members, then
// layers, then entries, because each block holds the pointers to the next one in.
void freeRecords(SoundBank* bank) {
    for (uint32_t i = 0; bank->entries && i < bank->entryCount; ++i) {
        SoundEntry* e = &bank->entries[i];
        if (!e->layers[0]) continue;
        for (uint32_t l = 0; l < e->layerCount; ++l)
            if (e->layers[l] && e->layers[l]->members[0]) mem_FreeMem(e->layers[l]->members[0]);
        mem_FreeMem(e->layers[0]);
    }
    mem_FreeMem(bank->entries);
    mem_FreeMem(bank->data);
    mem_FreeMem(bank->triggers);
    mem_FreeMem(bank->fileNames);
}

void loadSample(SoundBank* bank, SoundData* d);

// Shared end of both ways to load a bank. If any record fails to read, the whole bank is freed and
// zeroed, so no half-filled bank is left behind. A preloaded sample that cannot be loaded does not
// fail the bank.
int32_t loadFrom(const uint8_t* bytes, uint64_t size, SoundBank* bank) {
    BankCursor c{bytes, size, true};
    // Kept for readImage, which checks each sample's offset and size against it, possibly long
    // after the file image is gone.
    bank->fileBytes = size;
    if (!readBank(&c, bank)) {
        sndtrig_FreeBank(bank);
        return 0;
    }
    for (uint32_t i = 0; i < bank->dataCount; ++i)
        if (bank->data[i].preload) loadSample(bank, &bank->data[i]);
    bank->loaded = 1;
    return 1;
}

void startBank(SoundBank* bank, const char* name, uint32_t memId, bool hasMemId) {
    // Overwrites without freeing, so it is meant for a bank that holds nothing. The zero fill also
    // terminates fileName, as strncpy copies one byte less than the field.
    std::memset(bank, 0, sizeof(*bank));
    std::strncpy(bank->fileName, name, kSoundFileNameBytes - 1);
    bank->memId = memId;
    bank->hasMemId = hasMemId;
}

int32_t loadFile(const char* fileName, SoundBank* bank, uint32_t memId, bool hasMemId) {
    if (!bank || !fileName) return 0;
    // A loaded bank is kept as it is, even if fileName differs; call sndtrig_FreeBank first to
    // load another file into it.
    if (bank->loaded) return 1;
    startBank(bank, fileName, memId, hasMemId);
    // Error boxes are off just for this read, so an absent bank gives a quiet 0; the caller's
    // setting is put back before any return.
    const int32_t showBoxes = file_ShowErrorBoxes;
    file_ShowErrorBoxes = 0;
    void* image = file_Exists(fileName) ? file_LoadFileEx(fileName) : nullptr;
    file_ShowErrorBoxes = showBoxes;
    if (!image) return 0;
    const int32_t loaded = loadFrom(static_cast<const uint8_t*>(image), mem_BlockSize(image), bank);
    // The records are copies, so the image can go now. Samples inside the bank are read again
    // later from the file by name, which is why the file must remain in place while the bank is in
    // use.
    mem_FreeMem(image);
    return loaded;
}

// The image of a sample inside the bank: from its bytes, or read again from
// its file.
void* readImage(const SoundBank* bank, const SoundData* d, uint32_t memId) {
    // Subtracting avoids an overflowing sum: with 1000 bytes in the bank, offset 900 and size 200
    // fail because 200 > 100.
    if (d->size == 0 || d->offset > bank->fileBytes || d->size > bank->fileBytes - d->offset) return nullptr;
    void* block = bank->hasMemId ? mem_GetMemId(d->size, kRecordAlign, 0, "SNDTRIG SOUND", memId)
                                 : mem_GetMemEx(d->size, kRecordAlign, 0, "SNDTRIG SOUND");
    if (!block) return nullptr;
    bool read = false;
    if (bank->bytes) {
        std::memcpy(block, bank->bytes + d->offset, d->size);
        read = true;
    } else if (d->offset <= INT32_MAX && d->size <= INT32_MAX) {
        read = file_RawLoadBlockEx(bank->fileName, block, static_cast<int32_t>(d->offset),
                                   static_cast<int32_t>(d->size)) == static_cast<int32_t>(d->size);
    }
    if (!read) {
        mem_FreeMem(block);
        return nullptr;
    }
    return block;
}

// On failure the record is left unchanged with loaded at 0, so the next request for it tries
// again.
void loadSample(SoundBank* bank, SoundData* d) {
    if (d->loaded) return;
    Aud1Sample* sample = nullptr;
    if (bank->separate) {
        if (d->fileName) sample = audio_LoadWav(d->fileName);
    } else if (void* image = readImage(bank, d, bank->memId)) {
        // An image that is no sound file is a sample that cannot be
        // loaded: the bank is data, and its fault silences one sound.
        const char* fatal = nullptr;
        sample = audio_ConvertSoundImage(image, d->size, bank->fileName, &fatal);
        if (!sample && fatal) mem_FreeMem(image);
    }
    if (!sample) return;
    if (bank->hasMemId) mem_SetBlockId(sample, bank->memId);
    d->sample = sample;
    d->loaded = 1;
}

SoundData* findData(const char* name, SoundBank* bank) {
    if (!name || !bank || !bank->data) return nullptr;
    for (uint32_t i = 0; i < bank->dataCount; ++i) {
        SoundData* d = &bank->data[i];
        // In a bank that holds its own samples, a record of size 0 has nothing to play, so the
        // search goes on to a later record of the same name. Banks with separate files skip this
        // test, as their data is not in the bank.
        if (!bank->separate && d->size == 0) continue;
        if (strcasecmp(d->name, name) == 0) return d;
    }
    return nullptr;
}

}  // namespace

int32_t sndtrig_LoadBank(const char* fileName, SoundBank* bank, uint32_t memId) {
    return loadFile(fileName, bank, memId, true);
}

int32_t sndtrig_LoadBankDefault(const char* fileName, SoundBank* bank) { return loadFile(fileName, bank, 0, false); }

// Keeps the pointer to bytes without copying, because samples are later taken straight from it.
// The caller must leave that memory in place for as long as the bank may load samples.
int32_t sndtrig_LoadBankBytes(const uint8_t* bytes, uint64_t size, const char* name, SoundBank* bank) {
    if (!bank || !bytes || !name) return 0;
    if (bank->loaded) return 1;
    startBank(bank, name, 0, false);
    bank->bytes = bytes;
    return loadFrom(bytes, size, bank);
}

// Frees the samples but keeps the records and the bank's own loaded word, so sndtrig_GetSample can
// load each one again. Clearing the pointers makes a second call harmless.
void sndtrig_FreeSamples(SoundBank* bank) {
    if (!bank) return;
    for (uint32_t i = 0; bank->data && i < bank->dataCount; ++i) {
        SoundData* d = &bank->data[i];
        if (d->sample) mem_FreeMem(d->sample);
        d->sample = nullptr;
        d->loaded = 0;
    }
}

void sndtrig_FreeBank(SoundBank* bank) {
    if (!bank) return;
    // Samples go first because they are reached through bank->data, which freeRecords frees. The
    // final zero fill clears loaded, so the bank can be loaded anew.
    sndtrig_FreeSamples(bank);
    freeRecords(bank);
    std::memset(bank, 0, sizeof(*bank));
}

// Case is ignored and the first match wins. The result points into the bank and ends with it.
SoundEntry* sndtrig_FindEntry(const char* name, SoundBank* bank) {
    if (!name || !bank) return nullptr;
    for (uint32_t i = 0; bank->entries && i < bank->entryCount; ++i)
        if (strcasecmp(bank->entries[i].name, name) == 0) return &bank->entries[i];
    return nullptr;
}

SoundData* sndtrig_FindData(const char* name, SoundBank* bank) { return findData(name, bank); }

// Loads the sample on first use and afterwards returns the same one, which the bank still owns.
// Null means that the name is unknown or the load failed.
Aud1Sample* sndtrig_GetSample(const char* name, SoundBank* bank) {
    SoundData* d = findData(name, bank);
    if (!d) return nullptr;
    loadSample(bank, d);
    return d->sample;
}

int32_t sndtrig_GetVolume(const char* name, SoundBank* bank) {
    const SoundData* d = findData(name, bank);
    // Stored volumes are 0 to 255, so -1 can only mean that the name was not found.
    return d ? d->volume : -1;
}

void sndtrig_LoadDataSample(SoundBank* bank, SoundData* d) { loadSample(bank, d); }
