// The one list of found sessions both transport tables keep.
#include <cstdint>
#include <cstring>

#include "net/net.h"
#include "runtime/mem.h"

// Keeps found sessions in one doubly linked list, appended at the tail and searched by key or
// index. A record and its name share one block, so a single free releases both. Every addition or
// removal renumbers the list from 0, so an index kept across a change may mean another session.
// Creation does not look for a duplicate key, and returns null with the list untouched if the size
// or the allocation fails. Nothing here takes a lock.
SessionRecord* sessionlist_Create(const char* blockName, const char* name, const uint8_t key[16],
                                  const uint8_t appGuid[16], uint32_t password, uint32_t players,
                                  uint32_t maxPlayers, uint32_t user1, uint32_t user2, uint32_t user3,
                                  uint32_t user4) {
    if (!name) name = "";
    const size_t nameSize = std::strlen(name) + 1;
    if (nameSize > UINT32_MAX - sizeof(SessionRecord)) return nullptr;
    const uint32_t size = static_cast<uint32_t>(sizeof(SessionRecord) + nameSize);
    auto* r = static_cast<SessionRecord*>(mem_GetMemEx(size, alignof(SessionRecord), 0, blockName));
    if (!r) return nullptr;
    // Also supplies the null next pointer a new tail needs, and zeros for a key or GUID not given.
    std::memset(static_cast<void*>(r), 0, size);
    r->name = reinterpret_cast<char*>(r + 1);
    std::memcpy(r->name, name, nameSize);
    if (key) std::memcpy(r->key, key, sizeof r->key);
    if (appGuid) std::memcpy(r->appGuid, appGuid, sizeof r->appGuid);
    r->passwordRequired = password;
    r->currentPlayers = players;
    r->maxPlayers = maxPlayers;
    r->user[0] = user1;
    r->user[1] = user2;
    r->user[2] = user3;
    r->user[3] = user4;
    r->previous = sessionlist_List.tail;
    if (sessionlist_List.tail)
        sessionlist_List.tail->next = r;
    else
        sessionlist_List.head = r;
    sessionlist_List.tail = r;
    ++sessionlist_List.count;
    sessionlist_Renumber();
    return r;
}

// The neighbours or the list ends are relinked before the block is freed. Removing index 1 of
// three turns the old index 2 into 1.
void sessionlist_Destroy(SessionRecord* record) {
    if (!record) return;
    if (record->previous)
        record->previous->next = record->next;
    else
        sessionlist_List.head = record->next;
    if (record->next)
        record->next->previous = record->previous;
    else
        sessionlist_List.tail = record->previous;
    --sessionlist_List.count;
    mem_FreeMem(record);
    sessionlist_Renumber();
}

void sessionlist_DestroyAll() {
    while (sessionlist_List.head) sessionlist_Destroy(sessionlist_List.head);
}

// With duplicate keys the oldest record wins, being nearest the head.
SessionRecord* sessionlist_Find(const uint8_t key[16]) {
    if (!key) return nullptr;
    for (SessionRecord* r = sessionlist_List.head; r; r = r->next)
        if (std::memcmp(r->key, key, sizeof r->key) == 0) return r;
    return nullptr;
}

SessionRecord* sessionlist_ByIndex(uint32_t index) {
    for (SessionRecord* r = sessionlist_List.head; r; r = r->next)
        if (r->index == index) return r;
    return nullptr;
}

void sessionlist_Renumber() {
    uint32_t i = 0;
    for (SessionRecord* r = sessionlist_List.head; r; r = r->next) r->index = i++;
}
