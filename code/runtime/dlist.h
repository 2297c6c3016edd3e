// Doubly linked lists of records that carry their own next and prev links,
// held as a head, a tail and a count (the joystick and force-feedback device
// lists).
#pragma once

#include <cstdint>

template <typename T>
struct DList {
    T*& head;
    T*& tail;
    int32_t& count;
};

template <typename T>
void dlist_Append(DList<T> list, T* r) {
    r->next = nullptr;
    r->prev = list.tail;
    if (list.tail != nullptr)
        list.tail->next = r;
    else
        list.head = r;
    list.tail = r;
    ++list.count;
}

template <typename T>
void dlist_Unlink(DList<T> list, T* r) {
    if (r->prev != nullptr)
        r->prev->next = r->next;
    else
        list.head = r->next;
    if (r->next != nullptr)
        r->next->prev = r->prev;
    else
        list.tail = r->prev;
    r->next = r->prev = nullptr;
    --list.count;
}
