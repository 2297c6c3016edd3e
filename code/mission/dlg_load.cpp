// The dialog file's load into the manager's records, and their release.
#include <cstdio>
#include <cstring>

#include "mission/dlg.h"
#include "runtime/file.h"
#include "runtime/le32.h"
#include "runtime/mem.h"

namespace {

constexpr size_t kBankNameBytes = 260;

// The whole file in memory, every access within it checked first.
struct DlgCursor {
    const uint8_t* data;
    uint64_t size;
    bool has(uint64_t at, uint64_t count) const { return at <= size && count <= size - at; }
    uint32_t u32(uint64_t at) const { return le32_Read(data + at); }
};

// A name field of 24 bytes, terminated inside it or filling it.
void copyName(char* out, const uint8_t* field) {
    const size_t n = strnlen(reinterpret_cast<const char*>(field), kDlgNameBytes);
    std::memcpy(out, field, n);
    std::memset(out + n, 0, kDlgNameBytes + 1 - n);
}

void readLine(const uint8_t* p, DlgLine* line) {
    copyName(line->sound, p + kDlgLineSoundAt);
    copyName(line->textId, p + kDlgLineTextAt);
    line->playByte = p[kDlgLinePlayByteAt];
    line->pause = p[kDlgLinePauseAt];
    for (uint32_t w = 0; w < kDlgLinePlayWords; ++w) line->playWords[w] = le32_Read(p + kDlgLinePlayWordsAt + 4 * w);
}

void* allocate(uint64_t bytes, const char* name) {
    return bytes == 0 || bytes > UINT32_MAX ? nullptr : mem_GetMemEx(static_cast<uint32_t>(bytes), 8, 0, name);
}

// One dialog at `at` into the list's end; false when memory runs out.
bool readDialog(const DlgCursor& c, uint64_t at, uint32_t lines, DlgNode*** tail) {
    auto* node = static_cast<DlgNode*>(allocate(sizeof(DlgNode), "_DLGPTR"));
    if (node == nullptr) return false;
    *node = DlgNode{};
    **tail = node;
    *tail = &node->next;
    auto* d = static_cast<DlgDialog*>(allocate(sizeof(DlgDialog) + uint64_t{lines} * sizeof(DlgLine), "MEMORY DIALOG"));
    if (d == nullptr) return false;
    node->dialog = d;
    copyName(d->name, c.data + at + kDlgDialogNameAt);
    d->lineCount = lines;
    d->lines = reinterpret_cast<DlgLine*>(d + 1);
    for (uint32_t i = 0; i < lines; ++i)
        readLine(c.data + at + kDlgDialogHeaderBytes + uint64_t{i} * kDlgLineBytes, &d->lines[i]);
    return true;
}

// False for a file the manager cannot take (its header or ID table bad,
// memory short); a dialog that leaves the file ends the list.
bool readFile(const DlgCursor& c) {
    if (!c.has(0, kDlgHeaderBytes) || std::memcmp(c.data, kDlgMagic, sizeof kDlgMagic) != 0) return false;
    DlgManager& m = dlg_Manager;
    const uint32_t idCount = c.u32(kDlgIdCountAt), idOffset = c.u32(kDlgIdOffsetAt);
    if (!c.has(idOffset, uint64_t{idCount} * kDlgIdDefBytes)) return false;
    if (idCount != 0) {
        m.idDefs = static_cast<uint8_t*>(allocate(uint64_t{idCount} * kDlgIdDefBytes, "DlgMgr IDDEFS"));
        if (m.idDefs == nullptr) return false;
        std::memcpy(m.idDefs, c.data + idOffset, uint64_t{idCount} * kDlgIdDefBytes);
        m.idDefCount = idCount;
    }
    const uint32_t dialogs = c.u32(kDlgDialogCountAt);
    uint64_t at = c.u32(kDlgDialogOffsetAt);
    DlgNode** tail = &m.dialogs;
    for (uint32_t i = 0; i < dialogs; ++i) {
        if (!c.has(at, kDlgDialogHeaderBytes)) break;
        const uint32_t lines = c.u32(at + kDlgLineCountAt);
        const uint64_t bytes = kDlgDialogHeaderBytes + uint64_t{lines} * kDlgLineBytes;
        if (!c.has(at, bytes)) break;
        if (!readDialog(c, at, lines, &tail)) return false;
        at += bytes;
    }
    return true;
}

// The voice bank: the file's name up to its first '.', as ".lwf", else ".pwf".
void loadBank(const char* fileName) {
    DlgManager& m = dlg_Manager;
    const int base = static_cast<int>(strcspn(fileName, "."));
    char name[kBankNameBytes];
    std::snprintf(name, sizeof name, "%.*s.lwf", base, fileName);
    if (!file_Exists(name)) std::snprintf(name, sizeof name, "%.*s.pwf", base, fileName);
    m.bankLoaded = sndtrig_LoadBankDefault(name, &m.bank);
}

}  // namespace

int32_t dlg_LoadDefs(const char* fileName) {
    dlg_Unload();
    if (fileName == nullptr) return 0;
    const int32_t size = file_FileSizeEx(fileName);
    if (size < static_cast<int32_t>(kDlgHeaderBytes)) return 0;
    void* file = allocate(static_cast<uint64_t>(size), "DlgMgr FILE");
    if (file == nullptr) return 0;
    const bool read = file_RawLoaderEx(fileName, file, size) == size;
    const bool taken = read && readFile(DlgCursor{static_cast<const uint8_t*>(file), static_cast<uint64_t>(size)});
    mem_FreeMem(file);
    if (!taken) {
        dlg_Unload();
        return 0;
    }
    loadBank(fileName);
    return 1;
}

void dlg_Unload() {
    DlgManager& m = dlg_Manager;
    // The voices stop before their samples go.
    for (uint32_t i = 0; i < m.startedCount; ++i) audio_StopChannel(m.started[i].handle);
    if (m.voice != 0) audio_StopChannel(m.voice);
    if (m.idDefs != nullptr) mem_FreeMem(m.idDefs);
    for (DlgNode* n = m.dialogs; n != nullptr;) {
        DlgNode* next = n->next;
        if (n->dialog != nullptr) mem_FreeMem(n->dialog);
        mem_FreeMem(n);
        n = next;
    }
    sndtrig_FreeBank(&m.bank);
    dlg_Reset();
}
