// Reads its input as a keyword file, plain and scrambled with the program's
// key, and as one tokenizer line; the handler reads every token it is given.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "runtime/defread.h"
#include "runtime/keys.h"

namespace {

int32_t g_lastLine;

int32_t readTokens(TokenList* tokens, int32_t line) {
    fuzz_Check(line > g_lastLine);
    g_lastLine = line;
    if (!tokens) return 0;
    fuzz_Check(tokens->count > 0 && tokens->count <= kTokenMax);
    for (char* t : tokens->token) fuzz_Check(std::strlen(t) <= static_cast<size_t>(kTokenLineMax));
    return 0;
}

void readAs(const uint8_t* data, size_t size, uint32_t key) {
    std::vector<char> copy(data, data + size);
    copy.push_back(0);  // the byte after the data that a last line may use
    g_lastLine = 0;
    fuzz_Check(def_ReadKeywordBuffer(copy.data(), static_cast<uint32_t>(size), readTokens, key) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x100000) return 0;
    readAs(data, size, 0);
    readAs(data, size, kDefReadKey);
    std::vector<char> line(data, data + size);
    line.push_back(0);
    TokenList tokens;
    text_Tokenize(&tokens, line.data());
    fuzz_Check(tokens.count >= 0 && tokens.count <= kTokenMax);
    return 0;
}
