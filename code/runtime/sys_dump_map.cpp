// The symbol map beside the program and the dump's symbol section.
#include <strings.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "runtime/sys_dump.h"

int32_t sys_StackTraceOn = 1;

void sys_ResetStackTrace() { sys_StackTraceOn = 1; }

// The new block is filled before the old one is freed, so a failed allocation leaves the field
// with its former string. The field must hold null or a malloc block, because it is measured and
// freed here.
int32_t sys_SetString(char** field, const char* text) {
    if (text == nullptr) {
        std::free(*field);
        *field = nullptr;
        return 0;
    }
    const size_t length = std::strlen(text);
    // With equal lengths the terminator fits too: "main" is overwritten by "exit" in place, while
    // "_exit" needs a new block.
    if (*field != nullptr && std::strlen(*field) == length) {
        std::memcpy(*field, text, length + 1);
        return 0;
    }
    char* block = static_cast<char*>(std::malloc(length + 1));
    if (block == nullptr) return -1;
    std::memcpy(block, text, length + 1);
    std::free(*field);
    *field = block;
    return 0;
}

int32_t sys_SetTableName(MapSymbolTable* table, const char* text) {
    return sys_SetString(&table->name, text);
}
int32_t sys_SetTableModule(MapSymbolTable* table, const char* text) {
    return sys_SetString(&table->moduleName, text);
}
int32_t sys_SetSymbolName(MapSymbol* symbol, const char* text) { return sys_SetString(&symbol->name, text); }
int32_t sys_SetSymbolObject(MapSymbol* symbol, const char* text) {
    return sys_SetString(&symbol->objectFile, text);
}

// Returns a malloc block that the caller frees, or null with size 0 on any failure. The added
// terminator lets the text go straight to sys_ParseMapText, which takes no length.
char* sys_LoadTextFile(const char* path, int32_t* size) {
    if (size != nullptr) *size = 0;
    if (path == nullptr) return nullptr;
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return nullptr;
    char* text = nullptr;
    long length = -1;
    // A failed seek leaves -1 and ftell reports its own failure as -1, so the range test below
    // covers both.
    if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
    // The upper bound keeps the length within the int32_t result. An empty file passes and yields
    // an empty string, not null.
    if (length >= 0 && length < INT32_MAX && std::fseek(f, 0, SEEK_SET) == 0) {
        text = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
        if (text != nullptr &&
            std::fread(text, 1, static_cast<size_t>(length), f) != static_cast<size_t>(length)) {
            std::free(text);
            text = nullptr;
        }
    }
    std::fclose(f);
    if (text == nullptr) return nullptr;
    text[length] = '\0';
    if (size != nullptr) *size = static_cast<int32_t>(length);
    return text;
}

// A blank line returns 0, so callers must loop until -1 and not until 0. At the end next stays on
// the terminator, and further calls return -1 again.
int32_t sys_ReadTextLine(const char* text, const char** next, char* buffer, int32_t size) {
    if (text == nullptr || *text == '\0') {
        if (next != nullptr) *next = text;
        if (buffer != nullptr && size > 0) buffer[0] = '\0';
        return -1;
    }
    int32_t kept = 0;
    const char* p = text;
    for (; *p != '\0' && *p != '\n' && *p != '\r'; ++p) {
        // Characters past the limit are skipped, not left for the next call: with size 4,
        // "abcdef\nx" gives "abc", returns 3 and leaves next at the x.
        if (kept < size - 1) buffer[kept++] = *p;
    }
    if (size > 0) buffer[kept] = '\0';
    // A CR takes the LF behind it with it.
    if (*p == '\r') {
        ++p;
        if (*p == '\n') ++p;
    } else if (*p == '\n') {
        ++p;
    }
    if (next != nullptr) *next = p;
    return kept;
}

// Only spaces separate words; a tab belongs to its word. Each terminator written stands for a
// blank passed or for the line's own end, which is why a buffer of the line's size is enough.
int32_t sys_SplitLine(const char* line, char* words, char** pointers, int32_t maxWords) {
    int32_t count = 0;
    char* out = words;
    const char* p = line;
    for (;;) {
        while (*p == ' ') ++p;
        if (*p == '\0') break;
        // Words past maxWords are still copied and counted, only without a pointer, so the caller
        // can tell an overlong line by its count.
        if (count < maxWords) pointers[count] = out;
        ++count;
        bool quoted = false;
        for (; *p != '\0' && (quoted || *p != ' '); ++p) {
            if (*p == '"') {
                // A quote switches the mode wherever it stands: a"b c"d becomes the single word ab
                // cd, and an unclosed quote runs to the end of the line.
                quoted = !quoted;
                continue;
            }
            *out++ = *p;
        }
        *out++ = '\0';
    }
    return count;
}

// The first character that is no digit ends the number: "1aG" gives 0x1a, and "0x10" gives 0
// because the x stops it.
uint64_t sys_ParseHex(const char* text) {
    uint64_t v = 0;
    if (text == nullptr) return 0;
    for (const char* p = text;; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9')
            v = (v << 4) | static_cast<uint64_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            v = (v << 4) | static_cast<uint64_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            v = (v << 4) | static_cast<uint64_t>(c - 'A' + 10);
        else
            break;
    }
    return v;
}

// Appends at the tail, which keeps the list in file order; the tie rule of the lookups depends on
// that. Linking comes after both strings are copied, so a failure leaves the table unchanged.
MapSymbol* sys_AddMapSymbol(MapSymbolTable* table, const char* name, uint64_t address,
                            const char* objectFile) {
    MapSymbol* s = static_cast<MapSymbol*>(std::calloc(1, sizeof(MapSymbol)));
    if (s == nullptr) return nullptr;
    // The zeroed record matters here: sys_SetString looks at the old pointer, and the cleanup may
    // free a field that was never set.
    if (sys_SetSymbolName(s, name) != 0 || sys_SetSymbolObject(s, objectFile) != 0) {
        std::free(s->name);
        std::free(s->objectFile);
        std::free(s);
        return nullptr;
    }
    s->address = address;
    s->table = table;
    s->prev = table->last;
    if (table->last != nullptr)
        table->last->next = s;
    else
        table->first = s;
    table->last = s;
    ++table->count;
    return s;
}

// A symbol at either end moves the table's first or last pointer, so removing the sole symbol
// leaves both null.
void sys_RemoveMapSymbol(MapSymbol* symbol) {
    if (symbol == nullptr) return;
    MapSymbolTable* t = symbol->table;
    if (t != nullptr) {
        if (symbol->prev != nullptr)
            symbol->prev->next = symbol->next;
        else
            t->first = symbol->next;
        if (symbol->next != nullptr)
            symbol->next->prev = symbol->prev;
        else
            t->last = symbol->prev;
        --t->count;
    }
    std::free(symbol->name);
    std::free(symbol->objectFile);
    std::free(symbol);
}

// Also takes a half-built table, as the parser's failure paths need. Each removal advances
// table->first, which ends the loop.
void sys_FreeMapTable(MapSymbolTable* table) {
    if (table == nullptr) return;
    while (table->first != nullptr) sys_RemoveMapSymbol(table->first);
    std::free(table->name);
    std::free(table->moduleName);
    std::free(table);
}

// The table copies what it keeps, so the caller may free the text afterwards. A null text gives an
// empty table; null comes back only for a null path or failed memory.
MapSymbolTable* sys_ParseMapText(const char* path, const char* text) {
    if (path == nullptr) return nullptr;
    MapSymbolTable* t = static_cast<MapSymbolTable*>(std::calloc(1, sizeof(MapSymbolTable)));
    if (t == nullptr) return nullptr;
    if (sys_SetTableName(t, path) != 0 || sys_SetTableModule(t, "") != 0) {
        sys_FreeMapTable(t);
        return nullptr;
    }
    if (text == nullptr) return t;
    char line[kSysMapLineMax];
    char words[kSysMapLineMax];
    char* w[6];
    bool symbols = false;
    const char* p = text;
    while (sys_ReadTextLine(p, &p, line, sizeof line) >= 0) {
        if (line[0] == '\0') continue;
        const int32_t n = sys_SplitLine(line, words, w, 6);
        if (n == 1) {
            if (sys_SetTableModule(t, w[0]) != 0) {
                sys_FreeMapTable(t);
                return nullptr;
            }
        } else if (n >= 2 && strcasecmp(w[0], "Address") == 0) {
            // Until this header has been seen, lines shaped like symbols are ignored.
            symbols = true;
        } else if (symbols && (n == 4 || n == 5) && std::strchr(w[0], ':') != nullptr) {
            // The optional marker moves the object: in "0001:00000010 main 401010 f main.o" it is
            // w[4], and without the f it is w[3]. Lines with other word counts are skipped.
            if (sys_AddMapSymbol(t, w[1], sys_ParseHex(w[2]), n == 4 ? w[3] : w[4]) == nullptr) {
                sys_FreeMapTable(t);
                return nullptr;
            }
        }
    }
    return t;
}

// The strict comparison keeps the earlier symbol on a tie. With symbols at 0x1000 and 0x2000,
// address 0x5fff still finds the second (distance 0x3fff), but 0x6000 is exactly 0x4000 away and
// finds none.
const MapSymbol* sys_FindMapSymbol(const MapSymbolTable* table, uint64_t address) {
    if (table == nullptr) return nullptr;
    const MapSymbol* best = nullptr;
    for (const MapSymbol* s = table->first; s != nullptr; s = s->next) {
        if (s->address > address) continue;
        if (best == nullptr || address - s->address < address - best->address) best = s;
    }
    if (best == nullptr || address - best->address >= kSysSymbolReach) return nullptr;
    return best;
}

void sys_MapFilePath(const char* programPath, char* out, uint32_t size) {
    if (size == 0) return;
    out[0] = '\0';
    if (programPath == nullptr || programPath[0] == '\0') return;
    // The dot is searched for after the last slash only, so "/opt/app.v1/game" becomes
    // "/opt/app.v1/game.map". A leading dot is part of the name: ".game" gives ".game.map".
    const char* slash = std::strrchr(programPath, '/');
    const char* base = slash != nullptr ? slash + 1 : programPath;
    const char* dot = std::strrchr(base, '.');
    const size_t keep =
        dot != nullptr && dot != base ? static_cast<size_t>(dot - programPath) : std::strlen(programPath);
    std::snprintf(out, size, "%.*s.map", static_cast<int>(keep), programPath);
}

namespace {

// The symbols ordered by address (file order among equals), so that a deep
// stack is looked up by halving rather than by walking the whole list.
struct MapIndex {
    // The index owns this array but not the symbols in it, so the table must outlive every lookup.
    const MapSymbol** sorted;
    int32_t count;
};

bool index_Build(const MapSymbolTable* t, MapIndex* out) {
    out->count = 0;
    // An empty table still asks for one slot, because malloc(0) may return null and would look
    // like a failure.
    out->sorted =
        static_cast<const MapSymbol**>(std::malloc(sizeof(MapSymbol*) * (t->count > 0 ? t->count : 1)));
    if (out->sorted == nullptr) return false;
    for (const MapSymbol* s = t->first; s != nullptr && out->count < t->count; s = s->next) {
        out->sorted[out->count++] = s;
    }
    std::stable_sort(out->sorted, out->sorted + out->count,
                     [](const MapSymbol* a, const MapSymbol* b) { return a->address < b->address; });
    return true;
}

// The same answer as sys_FindMapSymbol.
const MapSymbol* index_Find(const MapIndex& ix, uint64_t address) {
    const MapSymbol** end = ix.sorted + ix.count;
    // Finds the first symbol above the address, so the one before it is the nearest at or below.
    const MapSymbol** above = std::upper_bound(ix.sorted, end, address,
                                               [](uint64_t a, const MapSymbol* s) { return a < s->address; });
    if (above == ix.sorted) return nullptr;
    const uint64_t nearest = above[-1]->address;
    if (address - nearest >= kSysSymbolReach) return nullptr;
    // Among equal addresses above[-1] is the last in the file, so this steps back to the first.
    // For 0x1000, 0x2000, 0x2000, 0x3000 and address 0x2004, above is index 3 and the result is
    // index 1.
    return *std::lower_bound(ix.sorted, above, nearest,
                             [](const MapSymbol* s, uint64_t a) { return s->address < a; });
}

}  // namespace

void sys_WriteSymbolLine(std::FILE* out, const char* lead, uintptr_t value, const MapSymbol* symbol,
                         uintptr_t bias) {
    if (symbol == nullptr) {
        std::fprintf(out, "%s$%16.16lx :\n", lead, static_cast<unsigned long>(value));
        return;
    }
    // The symbol is moved into the running program's addresses: map address 0x1000 with bias
    // 0x555500000000 and value 0x555500001010 gives a distance of 16 bytes, $10.
    const uint64_t at = symbol->address + bias;
    const uint64_t distance = value - at;
    std::fprintf(out, "%s$%16.16lx : $%16.16lx %s (%s) (%ld bytes [$%lx])\n", lead,
                 static_cast<unsigned long>(value), static_cast<unsigned long>(at), symbol->name,
                 symbol->objectFile, static_cast<long>(distance), static_cast<unsigned long>(distance));
}

// Writes nothing when the map cannot be loaded, parsed or indexed.
void sys_SymbolizeStack(std::FILE* out, const uintptr_t* stack, int32_t count, uintptr_t eip) {
    char path[4096];
    sys_MapFilePath(plat_ProgramPath(), path, sizeof path);
    char* text = sys_LoadTextFile(path, nullptr);
    if (text == nullptr) return;
    MapSymbolTable* table = sys_ParseMapText(path, text);
    std::free(text);
    if (table == nullptr) return;
    MapIndex ix{};
    if (!index_Build(table, &ix)) {
        sys_FreeMapTable(table);
        return;
    }
    const uintptr_t bias = plat_ProgramLoadBias();
    // A value below the bias would wrap in the subtraction and might match an unrelated symbol, so
    // it is written without a lookup.
    const auto line = [&](const char* lead, uintptr_t value) {
        sys_WriteSymbolLine(out, lead, value, value >= bias ? index_Find(ix, value - bias) : nullptr, bias);
    };
    line("EIP = ", eip);
    std::fputs("\n", out);
    std::fputs("Stack:\n", out);
    for (int32_t i = 0; i < count; ++i) {
        uintptr_t word = 0;
        // The word is fetched through plat_ReadMemory and not by a dereference, so that an
        // unreadable stack ends the listing with a marker.
        if (plat_ReadMemory(reinterpret_cast<uintptr_t>(stack + i), &word, sizeof word, nullptr) != 0) {
            std::fputs("\nSTACK ERROR\n", out);
            break;
        }
        line("", word);
    }
    std::free(ix.sorted);
    sys_FreeMapTable(table);
}
