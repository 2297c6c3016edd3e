// A faulty network between NetSock peers for the tests: a relay on
// 127.0.0.1 between a client-facing socket and, for each client endpoint
// it hears, a host-facing socket of its own, so the host sees each client
// as a distinct endpoint and each client sees the host at the shim's port.
// What it passes on is lost, duplicated, reordered or delayed as its
// seeded generator draws, the same way in every run with the same seed.
//
//   udp_shim --host-port P [--seed S] [--loss PERCENT] [--burst N]
//            [--duplicate PERCENT] [--reorder PERCENT] [--delay MS]
//            [--drop-type TYPE --drop-count K]
//
// --burst: a loss drops that many datagrams in a row of its direction.
// --reorder: a datagram held back behind the next few (10 to 30 ms more).
// --drop-type: the first K datagrams whose control packet has that type are
// dropped, each reported as "dropped <type>".
// It prints "port <client-facing port>" and relays until its standard input
// closes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "net/net_socket.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    uint16_t hostPort = 0;
    uint64_t seed = 1;
    uint32_t loss = 0, burst = 1, duplicate = 0, reorder = 0, delayMs = 0;
    uint32_t dropType = 0, dropCount = 0;
};

// splitmix64: the shim's own seeded generator.
struct Random {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    bool percent(uint32_t p) { return next() % 100 < p; }
    uint32_t below(uint32_t n) { return n ? static_cast<uint32_t>(next() % n) : 0; }
};

int openSocket() {
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        std::perror("udp_shim: socket");
        std::exit(2);
    }
    const int size = 1 << 20;
    ::setsockopt(s, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    ::setsockopt(s, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    return s;
}

uint16_t portOf(int s) {
    sockaddr_in a{};
    socklen_t n = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    return ntohs(a.sin_port);
}

struct Pending {
    Clock::time_point due;
    int socket;
    sockaddr_in to;
    std::vector<uint8_t> bytes;
};

// The control packet type inside a datagram, 0 when it is none.
uint32_t typeOf(const std::vector<uint8_t>& datagram) {
    std::vector<uint8_t> payload(datagram.size());
    SocketDecoded out{};
    if (socket_Decode(datagram.data(), static_cast<uint32_t>(datagram.size()), payload.data(),
                      static_cast<uint32_t>(payload.size()), &out) != 0 ||
        out.length < 2 || out.compressed)
        return 0;
    return payload[0] | payload[1] << 8;
}

struct Shim {
    Options o;
    Random random;
    int client = -1;
    std::map<std::pair<uint32_t, uint16_t>, int> upstream;  // client endpoint -> its host-facing socket
    std::map<int, sockaddr_in> clientOf;
    std::vector<Pending> pending;
    uint32_t burstLeft[2] = {0, 0};
    uint32_t dropped = 0;

    void pass(int direction, int socket, const sockaddr_in& to, std::vector<uint8_t> bytes) {
        if (o.dropType && dropped < o.dropCount && typeOf(bytes) == o.dropType) {
            ++dropped;
            std::printf("dropped %u\n", o.dropType);
            std::fflush(stdout);
            return;
        }
        if (burstLeft[direction]) {
            --burstLeft[direction];
            return;
        }
        if (random.percent(o.loss)) {
            burstLeft[direction] = o.burst ? o.burst - 1 : 0;
            return;
        }
        const Clock::time_point now = Clock::now();
        uint32_t delay = random.below(o.delayMs + 1);
        if (random.percent(o.reorder)) delay += 10 + random.below(21);
        const bool twice = random.percent(o.duplicate);
        pending.push_back({now + std::chrono::milliseconds(delay), socket, to, bytes});
        if (twice) pending.push_back({now + std::chrono::milliseconds(delay + 1), socket, to, std::move(bytes)});
    }

    void deliverDue() {
        const Clock::time_point now = Clock::now();
        for (auto it = pending.begin(); it != pending.end();) {
            if (it->due > now) {
                ++it;
                continue;
            }
            ::sendto(it->socket, it->bytes.data(), it->bytes.size(), 0, reinterpret_cast<const sockaddr*>(&it->to),
                     sizeof it->to);
            it = pending.erase(it);
        }
    }

    int waitMs() const {
        if (pending.empty()) return 20;
        Clock::time_point first = pending.front().due;
        for (const Pending& p : pending) first = std::min(first, p.due);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(first - Clock::now()).count();
        return ms < 0 ? 0 : static_cast<int>(std::min<long long>(ms, 20));
    }

    void receiveFrom(int s) {
        for (;;) {
            std::vector<uint8_t> bytes(65536);
            sockaddr_in from{};
            socklen_t n = sizeof from;
            const ssize_t got = ::recvfrom(s, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&from), &n);
            if (got < 0) return;
            bytes.resize(static_cast<size_t>(got));
            if (s == client) {
                const auto key = std::make_pair(from.sin_addr.s_addr, from.sin_port);
                auto it = upstream.find(key);
                if (it == upstream.end()) {
                    it = upstream.emplace(key, openSocket()).first;
                    clientOf[it->second] = from;
                }
                sockaddr_in host{};
                host.sin_family = AF_INET;
                host.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                host.sin_port = htons(o.hostPort);
                pass(0, it->second, host, std::move(bytes));
            } else {
                pass(1, client, clientOf[s], std::move(bytes));
            }
        }
    }

    void run() {
        client = openSocket();
        std::printf("port %u\n", portOf(client));
        std::fflush(stdout);
        for (;;) {
            std::vector<pollfd> fds{{0, POLLIN, 0}, {client, POLLIN, 0}};
            for (const auto& [key, s] : upstream) fds.push_back({s, POLLIN, 0});
            ::poll(fds.data(), fds.size(), waitMs());
            if (fds[0].revents) {
                char chunk[256];
                if (::read(0, chunk, sizeof chunk) <= 0) return;
            }
            for (size_t i = 1; i < fds.size(); ++i)
                if (fds[i].revents & POLLIN) receiveFrom(fds[i].fd);
            deliverDue();
        }
    }
};

uint32_t number(const char* text) { return static_cast<uint32_t>(std::strtoul(text, nullptr, 10)); }

}  // namespace

int main(int argc, char** argv) {
    Shim shim;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--host-port") shim.o.hostPort = static_cast<uint16_t>(number(value));
        else if (name == "--seed") shim.o.seed = std::strtoull(value, nullptr, 10);
        else if (name == "--loss") shim.o.loss = number(value);
        else if (name == "--burst") shim.o.burst = number(value);
        else if (name == "--duplicate") shim.o.duplicate = number(value);
        else if (name == "--reorder") shim.o.reorder = number(value);
        else if (name == "--delay") shim.o.delayMs = number(value);
        else if (name == "--drop-type") shim.o.dropType = number(value);
        else if (name == "--drop-count") shim.o.dropCount = number(value);
        else {
            std::fprintf(stderr, "udp_shim: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    if (!shim.o.hostPort) {
        std::fprintf(stderr, "usage: udp_shim --host-port P [--seed S] [--loss %%] [--burst N] [--duplicate %%] "
                             "[--reorder %%] [--delay MS] [--drop-type T --drop-count K]\n");
        return 2;
    }
    shim.random.state = shim.o.seed;
    shim.run();
    for (const auto& [key, s] : shim.upstream) ::close(s);
    ::close(shim.client);
    return 0;
}
