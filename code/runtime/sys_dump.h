// The crash dump: when the program faults, a plain-text context dump (by
// default "SYSDUMP.TXT"): the fault's kind and address (for a signal a
// process sent, the signal and the sender's process id), the registers, the
// code bytes around the faulting instruction, the raw stack of the faulting
// thread and, when the program's symbol map lies beside it, every stack word
// resolved to the nearest function symbol.
//
// The map is the text the build writes beside the program (from `nm -n`):
// a one-word line that names the module, a header line whose first word is
// "Address", then one line per symbol: section:offset, the name (in double
// quotes when it holds blanks), the link-time address in hexadecimal, an
// optional function marker, and the object that defines it.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/fault/plat_fault.h"

struct MapSymbolTable;

// One symbol of a parsed map; owns its strings.
struct MapSymbol {
    MapSymbol* prev;
    MapSymbol* next;
    MapSymbolTable* table;
    char* name;
    uint64_t address;  // link-time address
    char* objectFile;
};

// One parse of a map file, heap-allocated and freed as a whole.
struct MapSymbolTable {
    char* name;        // the map file's path
    char* moduleName;  // the last one-word line before the symbols
    MapSymbol* first;
    MapSymbol* last;
    int32_t count;
};

// Process lifetime: the stack listing of the symbol section, on by default
// ("/STACKTRACE", "/NOSTACKTRACE").
extern int32_t sys_StackTraceOn;
void sys_ResetStackTrace();  // on again

// Symbols farther below an address than this are not taken for it.
constexpr uint64_t kSysSymbolReach = 0x4000;
constexpr int32_t kSysMapLineMax = 2048;  // a map line holds at most 2047 characters

// Writes the dump of the fault (a PlatFaultInfo) to the file; none means
// "SYSDUMP.TXT". The file is readable by its owner only: memory may hold
// secrets.
void sys_DumpException(const void* faultInfo, const char* fileName);
// The symbol section: the instruction address and count stack words from
// stack on, each with its symbol when one is near. Addresses are those of
// the running program; the map's are shifted by the load bias.
void sys_SymbolizeStack(std::FILE* out, const uintptr_t* stack, int32_t count, uintptr_t eip);
// One line of the symbol section: the address and, when there is one, its
// symbol with the distance; the symbol's map address is shifted by bias.
void sys_WriteSymbolLine(std::FILE* out, const char* lead, uintptr_t value, const MapSymbol* symbol,
                         uintptr_t bias);
// The dump's name of an exception code.
const char* sys_ExceptionName(uint32_t code, char* buffer, uint32_t size);
// The map file beside the program: its path without the extension, and ".map".
void sys_MapFilePath(const char* programPath, char* out, uint32_t size);
// Installs the fault handlers that end in the crash filter (sys_ExceptionFilter).
int sys_InstallFaultHandlers();

// The map reader.
char* sys_LoadTextFile(const char* path, int32_t* size);
MapSymbolTable* sys_ParseMapText(const char* path, const char* text);
MapSymbol* sys_AddMapSymbol(MapSymbolTable* table, const char* name, uint64_t address,
                            const char* objectFile);
void sys_RemoveMapSymbol(MapSymbol* symbol);
void sys_FreeMapTable(MapSymbolTable* table);
// The nearest symbol at or below address (the first in the file on a tie),
// or none when none lies within kSysSymbolReach.
const MapSymbol* sys_FindMapSymbol(const MapSymbolTable* table, uint64_t address);
// Copies the line at text into buffer (at most size - 1 characters) and sets
// next past its end (LF, CR, or CR LF); -1 at the end of the text, else the
// number of characters of the line that were kept.
int32_t sys_ReadTextLine(const char* text, const char** next, char* buffer, int32_t size);
// Splits a line at blanks; double quotes keep blanks inside a word and are
// dropped. The words go one after another into words, which must hold the
// line and its terminator; pointers takes the first maxWords of them. Returns
// the count of all words.
int32_t sys_SplitLine(const char* line, char* words, char** pointers, int32_t maxWords);
// Hexadecimal digits from the start; no prefix or sign; overflow wraps.
uint64_t sys_ParseHex(const char* text);
// Owned strings: none frees; the same length reuses the block. -1 only when
// no block can be had.
int32_t sys_SetString(char** field, const char* text);
int32_t sys_SetTableName(MapSymbolTable* table, const char* text);
int32_t sys_SetTableModule(MapSymbolTable* table, const char* text);
int32_t sys_SetSymbolName(MapSymbol* symbol, const char* text);
int32_t sys_SetSymbolObject(MapSymbol* symbol, const char* text);
