// Shared by the file manager, its loose-name rules and the pack reader.
#pragma once

#include <cstdint>

struct PffArchive;

// Loose files by the name rules of file.h. Regular files only; -1 with
// errno ENOENT when the name is refused or nothing fits it, else with the
// errno of the file that is there (EISDIR for one that is not a regular file).
int file_OpenLooseRead(const char* name);
int file_CreateLooseFile(const char* name);
// Drops the cached folder listings (the working folder may have changed).
void file_ForgetFolders();

// The pack reader's side of the current file.
void file_SetCurrentPackEntry(PffArchive* pack);
void file_DetachCurrent();               // a pack keeps the handle file_OpenLoose made current
void file_ForgetPack(PffArchive* pack);  // a closed pack leaves its slots and the current file

// Reads or writes until count bytes are done or the file ends; the bytes done.
uint32_t file_ReadAt(int fd, void* buffer, uint32_t count, int64_t offset);
