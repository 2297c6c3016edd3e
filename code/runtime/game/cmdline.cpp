// Typed command lines: "STAT" text for the host, the session's console and
// coded commands, then the name of a binding (or the "%8x" form of its
// CRC-32) with up to three numbers, queued as the binding's command.
#include <cstdio>
#include <cstring>

#include "runtime/ascii.h"
#include "runtime/crc32.h"
#include "runtime/game/cmd_codes.h"
#include "runtime/game/gameloop.h"
#include "runtime/game/input_bind.h"
#include "runtime/game/input_cmd.h"
#include "runtime/game/syscmd.h"
#include "runtime/numparse.h"
#include "runtime/tokenize.h"
#include "session/session.h"

namespace {

constexpr uint32_t kMessageStat = 30;
constexpr const char* kStatWord = "STAT";
constexpr int32_t kStatChars = 4;
constexpr int32_t kMostTokens = 4;  // the name and three numbers

bool line_IsStat(const char* line) {
    for (int32_t i = 0; i < kStatChars; ++i) {
        if (ascii_Lower(line[i]) != ascii_Lower(kStatWord[i])) return false;
    }
    return true;
}

// Names are compared within their field, ignoring case.
const KeyBinding* binding_Named(const char* name) {
    if (name[0] == '\0' || strnlen(name, kKeyNameSize) >= static_cast<size_t>(kKeyNameSize)) return nullptr;
    for (const KeyBinding& b : key_Bindings) {
        char field[kKeyNameSize + 1];
        std::memcpy(field, b.name, kKeyNameSize);
        field[kKeyNameSize] = '\0';
        if (ascii_SameIgnoringCase(field, name)) return &b;
    }
    return nullptr;
}

}  // namespace

void cmd_ExecuteLine(const char* line) {
    if (line == nullptr) return;
    if (line_IsStat(line)) {
        const uint32_t length =
            net_WriteString(client_MessageBuffer, kClientMessageBufferSize, line + kStatChars);
        client_QueueMessage(kMessageStat, 1, -1, client_MessageBuffer, length);
        return;
    }
    if (mp_LocalOutput) {
        if (client_HandleConsoleCommand(line)) return;
    } else if (server_HandleConsoleCommand(server_ConsoleBuffer, line)) {
        return;
    }
    TokenList tokens;
    text_Tokenize(&tokens, line);
    if (tokens.count == 0) return;
    // What the lookup needs, kept before anyone else may tokenize a line.
    const int32_t count = tokens.count;
    char name[kKeyNameSize + 1];
    std::snprintf(name, sizeof name, "%.*s", kKeyNameSize, tokens.token[0]);
    const bool nameFits = std::strlen(tokens.token[0]) <= static_cast<size_t>(kKeyNameSize);
    char crcName[16];
    std::snprintf(
        crcName, sizeof crcName, "%8x",
        crc32_Compute(tokens.token[0], static_cast<int32_t>(strnlen(tokens.token[0], kTokenLineMax))));
    int32_t arg[3] = {0, 0, 0};
    for (int32_t i = 1; i < count && i <= 3; ++i) arg[i - 1] = num_ParseInt(tokens.token[i]);
    if (client_SendCodedCommand(line)) return;
    const KeyBinding* b = nameFits ? binding_Named(name) : nullptr;
    if (b == nullptr) b = binding_Named(crcName);
    if (b == nullptr || count > kMostTokens) return;
    const int32_t command = key_CommandOf(*b);
    // A line that names the repeat would repeat itself, within one frame,
    // for ever.
    if (command == CMD_REPEATCOMMAND) return;
    input_QueueCommand(static_cast<uint32_t>(command), static_cast<uint32_t>(gameloop_FrameCount), arg[0],
                       arg[1], arg[2]);
}
