// The front object's selection of a transport, its shutdown, the
// application GUID and the host-id message.
#include <cstring>

#include "net/net.h"
#include "runtime/le32.h"

namespace {

void front_CopyGuid(NetFront* front, const uint8_t* guid) {
    if (guid)
        std::memcpy(front->appId, guid, sizeof front->appId);
    else
        std::memset(front->appId, 0, sizeof front->appId);
}

}  // namespace

void net_ShutdownTransport() {
    if (net_Front.initialised && transportTable && transportTable->shutdown) transportTable->shutdown();
    net_Front.initialised = 0;
}

int32_t net_SelectTransport(int32_t type) {
    net_ShutdownTransport();
    // The GUID and the idle hook are start-up's, stored once before any
    // selection: hosts and searchers must keep comparing the same GUID, and
    // a busy send must keep the window alive.
    NetFront kept{};
    front_CopyGuid(&kept, net_Front.appId);
    kept.pump = net_Front.pump;
    net_Front = kept;
    const TransportTable* chosen = type >= 0 && type < kTransportTypes ? net_TransportTables[type] : nullptr;
    transportPreviousTable = transportTable;
    transportTable = chosen;
    // Both tables answer 1 for a failed start: anything but 0 is failure.
    if (chosen && (!chosen->init || chosen->init() != 0)) return 1;
    net_Front.initialised = 1;
    return 0;
}

void net_SetAppGuid(const uint8_t* guid) { front_CopyGuid(&net_Front, guid); }

void net_GetAppGuid(uint8_t* guid) {
    if (guid) std::memcpy(guid, net_Front.appId, sizeof net_Front.appId);
}

int32_t net_AnnounceHostId(uint32_t player) {
    if (!net_Front.initialised) return 1;
    uint8_t message[kNetHostIdSize] = {};
    message[0] = static_cast<uint8_t>(kNetHostIdMessage);
    message[1] = static_cast<uint8_t>(kNetHostIdMessage >> 8);
    le32_Write(message + 4, transportHostPlayerId);
    return net_SendToPlayerGuaranteed(message, sizeof message, player);
}
