// NetSock's switch files in the working folder: the player time-out, the
// host's invisibility and refusal of joins, the test loss mask and the
// client's customer id.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "net/net_msg.h"
#include "net/netsock.h"
#include "runtime/errlog.h"
#include "runtime/file.h"
#include "runtime/numparse.h"
#include "runtime/sys_clock.h"

namespace {

// Turns small files in the working folder into settings. A file is loaded whole into an allocator
// block, copied into a bounded, terminated buffer and freed again; for two of the switches its
// mere existence is enough. A missing or empty file leaves the time-out as it was and the customer
// id empty. The loss mask goes into the thread passed in, the other switches into the shared
// state.
constexpr uint32_t kTimeoutTextMax = 511;

// The file's first line (at most size - 1 characters, its line end
// removed); "" without the file.
void firstLine(const char* name, char* out, uint32_t size) {
    out[0] = 0;
    uint32_t length = 0;
    uint8_t* text = netsock_FileExists(name) ? netsock_LoadFile(name, &length) : nullptr;
    if (!text) return;
    // Stops at the first line end, at the file's end or one short of size, which leaves room for
    // the terminator; the loaded text has none of its own.
    uint32_t n = 0;
    while (n < length && n < size - 1 && text[n] != '\n' && text[n] != '\r') ++n;
    std::memcpy(out, text, n);
    out[n] = 0;
    netsock_Free(text);
}

}  // namespace

// A linear congruential step that wraps at 32 bits. The result is bits 16 to 30, from 0 to 32767:
// a word of 1 becomes 1103527590 and gives 16838.
uint32_t netsock_Random(NetSockRandom* r) {
    r->word = r->word * 1103515245u + 12345u;
    return (r->word >> 16) & 0x7FFFu;
}

// Null with size 0 on any failure, and for an empty file too. The caller frees the block with
// netsock_Free and must not expect a terminator after the bytes.
uint8_t* netsock_LoadFile(const char* name, uint32_t* size) {
    *size = 0;
    char path[1024];
    if (!file_ResolveLooseName(name, path, sizeof path)) return nullptr;
    // O_NONBLOCK keeps the open from hanging on a named pipe; the S_ISREG test below then turns
    // away whatever is not a regular file.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat st;
    uint8_t* data = nullptr;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= UINT32_MAX) {
        const uint32_t length = static_cast<uint32_t>(st.st_size);
        data = static_cast<uint8_t*>(netsock_Alloc(length, 0, "file buffer (NetFile::Load)"));
        uint32_t got = 0;
        // A read may return less than asked, so it goes on until the size from fstat is reached.
        // An interrupted read is repeated; an error or an early end discards the whole block
        // rather than returning part of a file.
        while (data && got < length) {
            const ssize_t n = read(fd, data + got, length - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<uint32_t>(n);
        }
        if (data && got < length) {
            netsock_Free(data);
            data = nullptr;
        }
        if (data) *size = length;
    }
    close(fd);
    return data;
}

int32_t netsock_FileExists(const char* name) { return file_IsSingleFile(name); }

void netsock_ReadTimeout() {
    uint32_t length = 0;
    uint8_t* text = netsock_FileExists("_nstmout.txt") ? netsock_LoadFile("_nstmout.txt", &length) : nullptr;
    if (!text) return;
    char head[kTimeoutTextMax + 1];
    const uint32_t n = length < kTimeoutTextMax ? length : kTimeoutTextMax;
    std::memcpy(head, text, n);
    head[n] = 0;
    netsock_Free(text);
    if (net_StrEqualNoCase(head, "0") || net_StrEqualNoCase(head, "NEVER") || net_StrEqualNoCase(head, "NONE")) {
        // Zero switches the time-out off: netsock_ServerSecondTick then drops no one for silence.
        netsock_State.timeoutSeconds = 0;
        return;
    }
    const int32_t seconds = num_ParseInt(head);
    // A negative number is ignored and the earlier value stays.
    if (seconds >= 0) netsock_State.timeoutSeconds = static_cast<uint32_t>(seconds);
}

void netsock_ReadInvisible() {
    if (netsock_FileExists("_nsinv.txt")) netsock_State.invisible = 1;
}

void netsock_ReadNoJoin() {
    if (netsock_FileExists("_nsnoj.txt")) netsock_State.joinAllowed = 0;
}

void netsock_ReadLossMask(NetSockThread* t) {
    // Seeds this thread's own netsock_Random sequence, so threads share no generator state.
    t->random.word = sys_GetTickCount();
    char line[32];
    firstLine("LOSEPCKT.NFO", line, sizeof line);
    t->lossMask = static_cast<uint32_t>(num_ParseInt(line));
    if (t->lossMask) {
        char text[96];
        std::snprintf(text, sizeof text, "NetSock: LOSEPCKT.NFO drops received datagrams, loss mask %u",
                      t->lossMask);
        errlog_Write(text);
    }
}

// An empty id is allowed: for a description with no idText, netsock_CreatePlayer writes the
// connection's address and port instead.
void netsock_ReadCustomerId(char idText[kNetSockIdTextSize]) { firstLine("CUST_ID.DAT", idText, kNetSockIdTextSize); }
