// The session join block the multiplayer menus hand to the transport's join.
#include <cstring>

#include "net/net_msg.h"
#include "runtime/le32.h"

void net_SetSessionJoinData(const uint8_t description[32], uint32_t options) {
    for (int i = 0; i < 8; ++i) net_JoinBlock.description[i] = description ? le32_Read(description + 4 * i) : 0;
    net_JoinBlock.blobLength = 0;
    if ((options & kNetJoinOptionBlob) && !(options & kNetJoinOptionNoBlob)) {
        const NetLoginBlob& blob = net_LoginBlobs[options & 1 ? 0 : 1];
        // A blob longer than 2,048 bytes is left out whole, not cut.
        const uint16_t length = blob.length <= kNetJoinBlobMax ? blob.length : 0;
        std::memcpy(net_JoinBlock.blob, blob.bytes, length);
        net_JoinBlock.blobLength = length;
    }
    // 34 is the 32-byte description and the 2-byte length word, so a blob of 100 bytes gives 134
    // and no blob gives 34.
    net_JoinBlockLength = 34 + net_JoinBlock.blobLength;
}
