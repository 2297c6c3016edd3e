// Traffic counters of a link.
#include "net/net_msg.h"

// Keeps running byte and datagram totals for both directions of a link. Rolling a period copies
// them without clearing, so per-period figures need the reset after the roll, not before.
void net_CountTraffic(TrafficRecord* r, uint32_t bytes) {
    r->bytesSent += bytes;
    r->datagramsSent += 1;
}

void net_RateAddSample(TrafficRecord* r, uint32_t bytes) {
    r->bytesReceived += bytes;
    r->datagramsReceived += 1;
}

void net_RateRollPeriod(TrafficRecord* r) {
    r->lastBytesSent = r->bytesSent;
    r->lastBytesReceived = r->bytesReceived;
    r->lastDatagramsSent = r->datagramsSent;
    r->lastDatagramsReceived = r->datagramsReceived;
}

void net_RateReset(TrafficRecord* r) {
    r->bytesSent = r->bytesReceived = 0;
    r->datagramsSent = r->datagramsReceived = 0;
}
