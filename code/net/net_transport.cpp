// What both transport tables share: the send retry, the receive loop that
// turns system messages into reports, and the reports' rules.
#include "net/net.h"

// Retries busy sends, fetches the next player datagram and passes joins, leaves and losses to the
// net_Front callbacks that are set. Player reports update the shared id and count before their
// callback, so it can read them.
int32_t transport_SendRetry(int32_t (*attempt)(void* context), void* context) {
    transportSendAttempts = 0;
    for (;;) {
        const int32_t result = attempt(context);
        if (result != kTransportBusy) return result == kTransportSent ? kTransportSent : kTransportFailed;
        ++transportSendAttempts;
        if (net_Front.pump) net_Front.pump();
        if (transportSendAttempts >= kTransportSendAttempts) return kTransportBusy;
    }
}

const uint8_t* transport_ReceiveNext(int32_t (*take)(const uint8_t** data, uint32_t* length, uint32_t* from),
                                     void (*system)(const uint8_t* data, uint32_t length)) {
    for (;;) {
        const uint8_t* data = nullptr;
        uint32_t length = 0;
        uint32_t from = 0;
        const int32_t result = take(&data, &length, &from);
        // Stored before the result is checked, so a failed take also replaces the previous
        // datagram's values.
        transportFromId = from;
        transportLastData = data;
        transportLastLength = length;
        if (result != 0) return nullptr;
        ++transportDatagramsReceived;
        // Sender 0 marks a system message, which is consumed here; one call may go through several
        // before it returns a player's datagram.
        if (from != 0) return data;
        ++transportSystemMessages;
        if (system) system(data, length);
    }
}

// Keeps the pointer, not a copy, so data must outlive the reads of transportPlayerData.
void transport_PlayerAdded(uint32_t player, const void* data, uint32_t size) {
    transportFromId = player;
    transportPlayerData = data;
    transportPlayerDataSize = size;
    ++transportPlayerCount;
    ++transportJoinCount;
    if (net_Front.onPlayerAdded) net_Front.onPlayerAdded();
}

// Leaves transportJoinCount alone: from zero, two joins and one leave give 1 player and 2 joins.
void transport_PlayerRemoved(uint32_t player) {
    if (!transportIsHost) return;
    transportFromId = player;
    --transportPlayerCount;
    if (net_Front.onPlayerRemoved) net_Front.onPlayerRemoved();
}

void transport_HostLost() {
    if (net_Front.onHostLost) net_Front.onHostLost();
}

void transport_SessionLost() {
    if (net_Front.onSessionLost) net_Front.onSessionLost();
}

void transport_Silence(uint32_t seconds) {
    if (net_Front.onSilence) net_Front.onSilence(seconds);
}
