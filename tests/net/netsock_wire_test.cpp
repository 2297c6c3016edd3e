// NetSock's records and control packets as bytes: every packet against its
// golden, the server config and the player description through their
// codecs, and the check every received packet passes first.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "net/net_socket.h"
#include "netsock_support.h"

namespace {

// Bytes written little-endian, as a golden is spelled out.
struct Spell {
    Bytes b;
    // Each writer returns the object itself, so a packet reads as one chain of its fields in wire
    // order.
    Spell& u8(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    // Low byte first: 260 is 0x0104 and becomes 04 01. u32 does the same with its two halves.
    Spell& u16(uint16_t v) { return u8(static_cast<uint8_t>(v)).u8(static_cast<uint8_t>(v >> 8)); }
    Spell& u32(uint32_t v) { return u16(static_cast<uint16_t>(v)).u16(static_cast<uint16_t>(v >> 16)); }
    // The text is filled up with zeros to the field's width. It must not be longer than the field,
    // since field - n is unsigned and would wrap. A text as long as its field, such as "loadout"
    // in 7, gets no zero behind it.
    Spell& text(const char* t, size_t field) {
        const size_t n = std::strlen(t);
        b.insert(b.end(), t, t + n);
        b.insert(b.end(), field - n, 0);
        return *this;
    }
    Spell& raw(const uint8_t* p, size_t n) {
        b.insert(b.end(), p, p + n);
        return *this;
    }
    Spell& zeros(size_t n) {
        b.insert(b.end(), n, 0);
        return *this;
    }
};

const uint8_t kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// The fields hold different values, so two that change places on the wire show up in the
// comparison.
NetSockServerConfig sampleConfig() {
    NetSockServerConfig c = test_Config(8, "Night raid", "secret");
    c.flags = 7 | kNetSockFlagPassword;
    c.currentPlayers = 3;
    std::memcpy(c.key, kKey, 16);
    c.user[0] = 0x11111111;
    c.user[1] = 0x22;
    c.user[2] = 0x333;
    c.user[3] = 0xFFFFFFFF;
    return c;
}

// The password is passed apart from the config, because an answer can carry an empty one where the
// config has its own. The fields start at 0 for the four words, 16 for the name, 144 for the
// password, 208 for the key, 224 for the GUID and 240 for the user words, 256 bytes in all.
Spell configBytes(const NetSockServerConfig& c, const char* password) {
    Spell s;
    s.u32(c.size).u32(c.flags).u32(c.maxPlayers).u32(c.currentPlayers).text(c.name, 128).text(password, 64);
    s.raw(c.key, 16).raw(c.appGuid, 16);
    for (uint32_t v : c.user) s.u32(v);
    return s;
}

struct Golden {
    const char* name;
    Bytes built;
    Bytes expected;
};

Bytes build(uint32_t room, uint32_t (*fn)(uint8_t*)) {
    // The buffer starts as 0xEE and not zero, so a byte the builder leaves unwritten differs from
    // the golden.
    Bytes b(room, 0xEE);
    b.resize(fn(b.data()));
    return b;
}

TEST(NetSockWire, EveryPacketIsItsGolden) {
    const NetSockServerConfig config = sampleConfig();
    NetSockPlayerDesc d{};
    std::strcpy(d.name, "Ranger");
    std::strcpy(d.idText, "CUST-7");
    const std::string data = "loadout";
    d.userData = data.data();
    d.userSize = static_cast<uint32_t>(data.size());
    Bytes add(200);
    // The length is 4 of header, 4 for the number, 152 of description and 7 of data: 167, as the
    // golden has it.
    add.resize(netsock_BuildAddPlayer(add.data(), 200, 9, &d));
    Bytes answer(kNetSockAnswerSize), connect(kNetSockConnectSize), probe(48), announce(48);
    netsock_BuildAnswer(answer.data(), &config);
    netsock_BuildConnect(connect.data(), kTestGuid, "pass word");
    netsock_BuildRelayProbe(probe.data(), 0x0100007F, 3874, 123456);
    netsock_BuildRelayAnnounce(announce.data(), 4000, 0x0201A8C0, 777);
    const Bytes payload = {1, 2, 3, 4, 5};

    // Types and lengths stand as plain numbers, so a constant changed by mistake fails here
    // instead of changing both sides alike. The data packet is 17 long: 4 of header, a word of 1,
    // 5 bytes of payload and a word of 0. The relay announcement alone has no type and length in
    // front; it starts with a zero word.
    const Golden goldens[] = {
        {"query", packet_Query(), Spell().u16(4112).u16(20).raw(kTestGuid, 16).b},
        {"answer", answer, Spell().u16(4113).u16(260).raw(configBytes(config, "").b.data(), 256).b},
        {"connect", connect, Spell().u16(4128).u16(84).raw(kTestGuid, 16).text("pass word", 64).b},
        {"connect reply", build(12, [](uint8_t* o) { return netsock_BuildConnectReply(o, 1, 0, 0x10002); }),
         Spell().u16(4129).u16(12).u16(1).u16(0).u32(0x10002).b},
        {"add player", add,
         Spell().u16(4144).u16(167).u32(9).text("Ranger", 128).u32(0).u32(7).text("CUST-7", 16).text("loadout", 7).b},
        {"add reply", build(12, [](uint8_t* o) { return netsock_BuildTwoWords(o, 4145, 0, 0x10003); }),
         Spell().u16(4145).u16(12).u32(0).u32(0x10003).b},
        {"remove", packet_Word(4146, 0x10003), Spell().u16(4146).u16(8).u32(0x10003).b},
        {"remove reply", packet_Word(4147, 1), Spell().u16(4147).u16(8).u32(1).b},
        {"disconnect", packet_Empty(4160), Spell().u16(4160).u16(4).b},
        {"disconnect reply", packet_Word(4161, 0), Spell().u16(4161).u16(8).u32(0).b},
        {"joined", packet_Word(4176, 0x10001), Spell().u16(4176).u16(8).u32(0x10001).b},
        {"removed", packet_Word(4177, 0x10001), Spell().u16(4177).u16(8).u32(0x10001).b},
        {"session lost", packet_Empty(4178), Spell().u16(4178).u16(4).b},
        {"silence", packet_Word(4179, 30), Spell().u16(4179).u16(8).u32(30).b},
        {"relay probe", probe, Spell().u16(4209).u16(48).u32(0x0100007F).u16(3874).u16(0).u32(123456).zeros(32).b},
        {"relay answer", packet_Empty(4210), Spell().u16(4210).u16(4).b},
        {"data", packet_Data(payload), Spell().u16(4224).u16(17).u32(1).raw(payload.data(), 5).u32(0).b},
        {"relay announcement", announce, Spell().u32(0).u16(64).u16(4000).u32(0x0201A8C0).u32(777).zeros(32).b},
    };
    for (const Golden& g : goldens) {
        SCOPED_TRACE(g.name);
        EXPECT_EQ(g.built, g.expected);
    }
}

TEST(NetSockWire, TheAnswerHidesOnlyARequiredPassword) {
    NetSockServerConfig c = sampleConfig();
    Bytes out(kNetSockAnswerSize);
    netsock_BuildAnswer(out.data(), &c);
    // The 4 skips the packet's header, and 144 to 208 is the password field within the config.
    EXPECT_EQ(Bytes(out.begin() + 4 + 144, out.begin() + 4 + 208), Bytes(64, 0));
    // Without the flag the field travels as the config holds it.
    c.flags = 7;
    netsock_BuildAnswer(out.data(), &c);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data() + 4 + 144)), "secret");
}

TEST(NetSockWire, LongestTextsRoundTripAndUnterminatedOnesAreRefused) {
    NetSockServerConfig c = sampleConfig();
    const std::string name(127, 'n'), password(63, 'p');
    // 128 bytes take in the zero that c_str() puts behind the 127 letters, so the field is full
    // and still terminated. The password does the same with 63 and 64.
    std::memcpy(c.name, name.c_str(), 128);
    std::memcpy(c.password, password.c_str(), 64);
    uint8_t wire[kNetSockConfigSize];
    // With false the password is written as it stands, which the comparison below depends on.
    netsock_WriteConfig(&c, wire, false);
    NetSockServerConfig back{};
    ASSERT_TRUE(netsock_ReadConfig(wire, &back));
    EXPECT_EQ(std::string(back.name), name);
    EXPECT_EQ(std::string(back.password), password);
    EXPECT_EQ(std::memcmp(back.key, kKey, 16), 0);
    EXPECT_EQ(back.user[3], 0xFFFFFFFFu);
    EXPECT_EQ(back.currentPlayers, 3u);

    // These are the last bytes of the name, 143, and of the password, 207. Both fields are filled
    // to the end, so overwriting that byte leaves no zero in them.
    for (uint32_t at : {16u + 127u, 144u + 63u}) {
        SCOPED_TRACE(at);
        uint8_t bad[kNetSockConfigSize];
        std::memcpy(bad, wire, sizeof bad);
        bad[at] = 'x';
        NetSockServerConfig untouched{};
        // The 99 is a mark: a refused config must leave the target as it was, not half filled.
        untouched.size = 99;
        EXPECT_FALSE(netsock_ReadConfig(bad, &untouched));
        EXPECT_EQ(untouched.size, 99u);
    }
}

TEST(NetSockWire, TheDescriptionsPointerTravelsAsZero) {
    NetSockPlayerDesc d{};
    std::strcpy(d.name, "Ranger");
    std::strcpy(d.idText, "7f000001:0f22");
    // Any pointer that is not null will do, as it is never followed. It only has to be missing
    // from the wire at offset 128, where the word must be 0.
    d.userData = &d;
    d.userSize = 40;
    uint8_t wire[kNetSockDescriptionSize];
    netsock_WriteDescription(&d, wire);
    EXPECT_EQ(netsock_PacketWord(wire, 128), 0u);
    NetSockPlayerDesc back{};
    ASSERT_TRUE(netsock_ReadDescription(wire, &back));
    EXPECT_STREQ(back.name, "Ranger");
    EXPECT_STREQ(back.idText, "7f000001:0f22");
    EXPECT_EQ(back.userData, nullptr);
    EXPECT_EQ(back.userSize, 40u);
    // The id text fills 136 to 152, so this leaves it without a terminating zero and the
    // description must be refused.
    std::memset(wire + 136, 'x', 16);
    EXPECT_FALSE(netsock_ReadDescription(wire, &back));
}

TEST(NetSockWire, APasswordIsCutTo63AndZerosFollowIt) {
    const std::string longer(80, 'q');
    Bytes b = packet_Connect(longer.c_str());
    // The password starts at 20, behind 4 bytes of header and 16 of GUID. Reading it as a string
    // also shows that a zero follows the 63rd letter.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 20)), std::string(63, 'q'));
    b = packet_Connect("ab");
    // Two letters end at 22, and the remaining 62 bytes up to the packet's end at 84 must be zero,
    // not leftovers.
    EXPECT_EQ(Bytes(b.begin() + 22, b.end()), Bytes(62, 0));
}

// A datagram whose first 32 payload bytes are even travels with a check
// word of 0, which most receivers drop; the data packet's leading word
// keeps a payload of zeros from being one.
TEST(NetSockWire, ADataPacketOfZerosStillFramesToOneAReceiverTakes) {
    // True only if the datagram decodes and gives back the same bytes. The 4 extra bytes are room
    // for the short header.
    auto arrives = [](const Bytes& packet) {
        Bytes datagram(packet.size() + 4), out(packet.size());
        const uint32_t n = socket_FrameShort(packet.data(), static_cast<uint32_t>(packet.size()), datagram.data());
        SocketDecoded d{};
        return socket_Decode(datagram.data(), n, out.data(), static_cast<uint32_t>(out.size()), &d) == 0 &&
               out == packet;
    };
    // Twenty zeros make a packet of exactly 32 bytes. Its type, 80 10, and its length, 20 00, are
    // even, so the 1 in the leading word is the only odd byte.
    Bytes data = packet_Data(Bytes(20, 0));
    EXPECT_TRUE(arrives(data));
    // This clears that 1, the low byte of the leading word, and the same packet is no longer
    // taken.
    data[4] = 0;
    EXPECT_FALSE(arrives(data));
    // The letters B and D are even (0x42 and 0x44), and so are the type and length. Here the
    // request number 1 is the odd byte that gets the packet through.
    EXPECT_TRUE(arrives(packet_AddPlayer("BD", "", 1)));
}

struct CheckCase {
    const char* name;
    Bytes bytes;
    NetSockCheck result;
};

// The length field and the real size are given apart, so a case can make them disagree. The bytes
// behind the header are zero.
Bytes header(uint16_t type, uint16_t length, size_t size) {
    Bytes b = Spell().u16(type).u16(length).b;
    b.resize(size, 0);
    return b;
}

// The length field must cover the type's smallest size and stay within the bytes received; bytes
// beyond it are allowed, as the query of 20 in 40 shows. The last case claims 9 bytes but has 8,
// and is Malformed although its type is unknown, so the length is held against the bytes before
// the type decides.
TEST(NetSockWire, EveryPacketIsCheckedBeforeItsFields) {
    const CheckCase cases[] = {
        {"nothing", {}, NetSockCheck::Malformed},
        {"three bytes", {0x10, 0x10, 20}, NetSockCheck::Malformed},
        {"query", header(4112, 20, 20), NetSockCheck::Ok},
        {"query with bytes behind it", header(4112, 20, 40), NetSockCheck::Ok},
        {"query length below its size", header(4112, 19, 20), NetSockCheck::Malformed},
        {"query length above the bytes", header(4112, 21, 20), NetSockCheck::Malformed},
        {"connect below", header(4128, 83, 84), NetSockCheck::Malformed},
        {"connect reply below", header(4129, 11, 12), NetSockCheck::Malformed},
        {"add player below", header(4144, 159, 160), NetSockCheck::Malformed},
        {"add reply below", header(4145, 11, 12), NetSockCheck::Malformed},
        {"remove below", header(4146, 7, 8), NetSockCheck::Malformed},
        {"disconnect reply below", header(4161, 4, 8), NetSockCheck::Malformed},
        {"probe below", header(4209, 47, 48), NetSockCheck::Malformed},
        {"data below", header(4224, 11, 12), NetSockCheck::Malformed},
        {"data empty", header(4224, 12, 12), NetSockCheck::Ok},
        {"disconnect", header(4160, 4, 4), NetSockCheck::Ok},
        {"length field 0", header(4160, 0, 4), NetSockCheck::Malformed},
        {"unknown type", header(4100, 4, 4), NetSockCheck::Unknown},
        {"unknown type longer than the bytes", header(4100, 9, 8), NetSockCheck::Malformed},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        NetSockPacket p{};
        // For the empty case data() may be null, so the check has to refuse it by its size without
        // reading.
        EXPECT_EQ(netsock_CheckPacket(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), &p), c.result);
    }
}

TEST(NetSockWire, AddPlayerDataPastTheLengthIsRefused) {
    Bytes add = packet_AddPlayer("Ranger", "0123456789");
    NetSockPacket p{};
    ASSERT_EQ(netsock_CheckPacket(add.data(), static_cast<uint32_t>(add.size()), &p), NetSockCheck::Ok);
    NetSockPlayerDesc d{};
    const uint8_t* data = nullptr;
    ASSERT_TRUE(netsock_ReadAddPlayer(add.data(), p, &d, &data));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), d.userSize), "0123456789");
    // The size word claims one byte more than the packet holds.
    add[4 + 4 + 132] = 11;
    EXPECT_FALSE(netsock_ReadAddPlayer(add.data(), p, &d, &data));
    // The pointer was set by the successful read above, so null here shows that a refusal clears
    // it.
    EXPECT_EQ(data, nullptr);
}

}  // namespace
