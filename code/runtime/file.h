// The file manager. A file is named by a path relative to the game folder
// and lives either as a loose file or as an entry of one of 16 mounted
// packs; the search order decides where it is looked for. There is one
// current file for streaming reads, seeks and writes; whole-file operations
// open, read and close on their own.
//
// Loose names: "\\" counts as "/"; when the exact name is missing each part
// is matched ignoring case; absolute names and names with a ".." part are
// refused, so no name read from data leaves the game folder.
#pragma once

#include <cstddef>
#include <cstdint>

struct PffArchive;

constexpr int32_t kFilePackSlots = 16;

// Process lifetime, cleared by file_ResetHandles.
extern int32_t file_CurrentHandle;   // OS handle of the current file or of its pack; -1 for none
extern int32_t file_LooseFirst;      // 0: packs instead of the disk; 1: the disk first
extern int32_t file_ShowErrorBoxes;  // a failed lookup shows "Cannot open file %s"
extern PffArchive* file_PackSlots[kFilePackSlots];
extern int32_t file_PackCount;

// Process lifetime, reset by file_ResetLoadLog.
extern int32_t file_LoadLogOn;  // "/FRISK": every load is logged to "_filelog.txt"

int32_t file_ResetHandles();
void file_ResetLoadLog();  // log off; the next logged load starts the file afresh; nothing reported
void file_SetPackSlot(int32_t slot, PffArchive* pack);  // slots 0..15; others are ignored
PffArchive* file_GetPackSlot(int32_t slot);
int32_t file_SetLooseFirst(int32_t flag);  // returns the previous value
void file_EnableLoadLog(int32_t flag);

// The path on disk of a loose file by the name rules ("\\" as "/", each
// part matched ignoring case, no absolute name and no ".." part); false when
// nothing fits or the path does not fit in size bytes with its terminator.
bool file_ResolveLooseName(const char* name, char* path, size_t size);

// By the search order, except file_ExistsOnDisk, which asks the disk only.
int32_t file_Exists(const char* name);
int32_t file_ExistsOnDisk(const char* name);
int32_t file_FileSizeEx(const char* name);  // -1 when found nowhere
// A main-heap block aligned to 4, named "LOADED FILE" or "PFF LOADED FILE";
// the caller releases it with mem_FreeMem.
void* file_LoadFileEx(const char* name);
// With no buffer the size; with one, the whole file read into it. A loose
// file can grow after its size was asked: with a capacity (bytes the buffer
// holds, -1 for unknown) no more than that is read, and the result is still
// the file's size, so the caller sees the mismatch.
int32_t file_RawLoaderEx(const char* name, void* buffer, int32_t capacity = -1);
// Bytes read from offset on (never past the end of a pack entry); -1 when
// found nowhere.
int32_t file_RawLoadBlockEx(const char* name, void* buffer, int32_t offset, int32_t length);

// The current file.
int32_t file_OpenEx(const char* name);     // -1, or another value when the file is current
int32_t file_OpenLoose(const char* name);  // a loose file only; its handle, or -1 with errno set
uint32_t file_Read(void* buffer, uint32_t count);
int32_t file_Seek(int32_t offset, int32_t origin);  // 0 start, 1 current, 2 end
int32_t file_Close();                               // a pack entry closes nothing and gives 0
int32_t file_Create(const char* name);              // created or truncated; its handle or -1
uint32_t file_WriteRaw(const void* buffer, uint32_t count);
// Directly on file_CurrentHandle, whatever the current file is.
uint32_t file_ReadRaw(void* buffer, uint32_t count);
int32_t file_SeekRaw(int32_t offset, int32_t origin);
int32_t file_Close0();

void file_LogLoad(const char* name, int32_t fromPack);
// A log the program keeps in the game folder could not be written (errno
// says why): said once a process on stderr, with the folder.
void file_ReportUnwritable(const char* name);
