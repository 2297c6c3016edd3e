#include "runtime/defread.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "runtime/file.h"
#include "runtime/file_local.h"
#include "runtime/keys.h"
#include "runtime/mem.h"

namespace {

constexpr uint32_t kPrefixBytes = sizeof kDefScramblePrefix;
constexpr int kPlainLineBytes = 1024;

// The tokens of one line; the handler's result, or 0 for a line it is not
// shown.
int32_t offerLine(char* line, int32_t number, DefLineHandler handler) {
    TokenList tokens;
    text_Tokenize(&tokens, line);
    if (tokens.count == 0 || tokens.token[0][0] == '/') return 0;
    return handler(&tokens, number);
}

// A line of the plain reader without its line end.
void cutLineEnd(char* line, size_t* length) {
    if (*length > 0 && line[*length - 1] == '\n') line[--*length] = 0;
    if (*length > 0 && line[*length - 1] == '\r') line[--*length] = 0;
}

}  // namespace

int32_t def_ReadKeywordBuffer(char* data, uint32_t size, DefLineHandler handler, uint32_t key) {
    char* p = data;
    char* end = data + size;
    if (key != 0) {
        p = size > kPrefixBytes ? data + kPrefixBytes : end;
        data_Unscramble(p, static_cast<int32_t>(end - p), key);
    }
    int32_t number = 0;
    while (p < end) {
        char* feed = static_cast<char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        char* lineEnd = feed ? feed : end;
        if (lineEnd > p && lineEnd[-1] == '\r') lineEnd[-1] = 0;
        *lineEnd = 0;  // past the data for a last line without a line end: the spare byte
        if (const int32_t r = offerLine(p, ++number, handler)) return r;
        p = feed ? feed + 1 : end;
    }
    return handler(nullptr, number + 1);
}

int32_t def_ReadKeywordFile(const char* name, DefLineHandler handler, uint32_t key) {
    if (!file_Exists(name)) return 1;
    const int32_t size = file_FileSizeEx(name);
    if (size < 0) return 1;
    // One byte more for the zero after a last line without a line end.
    void* block = mem_GetMem(static_cast<uint32_t>(size) + 1, 16, 0);
    if (!block) return 2;
    std::memset(block, 0, static_cast<size_t>(size) + 1);
    int32_t result = 1;
    if (file_RawLoaderEx(name, block, size) == size)
        result = def_ReadKeywordBuffer(static_cast<char*>(block), static_cast<uint32_t>(size), handler, key);
    mem_FreeMem(block);
    return result;
}

int32_t def_ReadPlainFile(const char* name, DefLineHandler handler) {
    const int fd = file_OpenLooseRead(name);
    if (fd < 0) return 1;
    std::FILE* f = fdopen(fd, "r");
    if (!f) {
        close(fd);
        return 1;
    }
    char line[kPlainLineBytes];
    int32_t number = 0;
    int32_t result = 0;
    while (std::fgets(line, sizeof line, f)) {
        size_t length = std::strlen(line);
        cutLineEnd(line, &length);
        if ((result = offerLine(line, ++number, handler)) != 0) break;
    }
    if (result == 0) result = handler(nullptr, number + 1);
    std::fclose(f);
    return result;
}
