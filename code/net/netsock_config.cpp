// The server config and the player description, field by field.
#include <cstring>

#include "net/net_msg.h"
#include "net/netsock.h"

namespace {

// A text field: the text cut to size - 1, its terminator, zeros after it.
void putText(MsgWriter* w, const char* text, uint32_t size) {
    // The buffer has kNetSockNameSize bytes, so no field written through here may be longer. A
    // null text gives a field of zeros; "abc" in a 16-byte field gives 3 letters and 13 zeros.
    uint8_t field[kNetSockNameSize] = {};
    const size_t n = text ? strnlen(text, size - 1) : 0;
    if (n) std::memcpy(field, text, n);
    msg_PutBytes(w, field, size);
}

// False when the field has no terminator.
bool getText(MsgReader* r, char* out, uint32_t size) {
    const uint8_t* field = msg_GetBytes(r, size);
    if (!field || !std::memchr(field, 0, size)) return false;
    // Copies the whole field, so out must hold size bytes; the check above ensures that it ends
    // within them.
    std::memcpy(out, field, size);
    return true;
}

}  // namespace

// Fields have no tags, so their order is the format: a change here needs the same change in
// netsock_ReadConfig and in kNetSockConfigSize.
void netsock_WriteConfig(const NetSockServerConfig* c, uint8_t out[kNetSockConfigSize], bool hidePassword) {
    MsgWriter w = msg_Writer(out, kNetSockConfigSize);
    msg_PutU32(&w, c->size);
    msg_PutU32(&w, c->flags);
    msg_PutU32(&w, c->maxPlayers);
    msg_PutU32(&w, c->currentPlayers);
    putText(&w, c->name, kNetSockNameSize);
    // A hidden password still takes up its full field, and the password flag stays set, so a
    // reader can tell that one is required.
    putText(&w, hidePassword && (c->flags & kNetSockFlagPassword) ? "" : c->password, kNetSockPasswordSize);
    msg_PutBytes(&w, c->key, sizeof c->key);
    msg_PutBytes(&w, c->appGuid, sizeof c->appGuid);
    for (uint32_t v : c->user) msg_PutU32(&w, v);
}

bool netsock_ReadConfig(const uint8_t in[kNetSockConfigSize], NetSockServerConfig* config) {
    MsgReader r = msg_Reader(in, kNetSockConfigSize);
    // Filled in a local copy, so a text without terminator leaves the caller's config untouched.
    NetSockServerConfig c{};
    c.size = msg_GetU32(&r);
    c.flags = msg_GetU32(&r);
    c.maxPlayers = msg_GetU32(&r);
    c.currentPlayers = msg_GetU32(&r);
    if (!getText(&r, c.name, kNetSockNameSize) || !getText(&r, c.password, kNetSockPasswordSize)) return false;
    std::memcpy(c.key, msg_GetBytes(&r, sizeof c.key), sizeof c.key);
    std::memcpy(c.appGuid, msg_GetBytes(&r, sizeof c.appGuid), sizeof c.appGuid);
    for (uint32_t& v : c.user) v = msg_GetU32(&r);
    *config = c;
    return true;
}

void netsock_WriteDescription(const NetSockPlayerDesc* d, uint8_t out[kNetSockDescriptionSize]) {
    MsgWriter w = msg_Writer(out, kNetSockDescriptionSize);
    putText(&w, d->name, kNetSockNameSize);
    // The word between name and userSize is written as 0 and skipped by the reader; it only keeps
    // the offsets.
    msg_PutU32(&w, 0);
    // Only the size of the user data is written; the userData pointer means nothing to another
    // machine.
    msg_PutU32(&w, d->userSize);
    putText(&w, d->idText, kNetSockIdTextSize);
}

bool netsock_ReadDescription(const uint8_t in[kNetSockDescriptionSize], NetSockPlayerDesc* d) {
    MsgReader r = msg_Reader(in, kNetSockDescriptionSize);
    NetSockPlayerDesc out{};
    if (!getText(&r, out.name, kNetSockNameSize)) return false;
    msg_GetU32(&r);
    out.userSize = msg_GetU32(&r);
    if (!getText(&r, out.idText, kNetSockIdTextSize)) return false;
    *d = out;
    return true;
}
