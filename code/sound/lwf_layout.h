// The byte sizes of a sound-set bank's file records, shared by the loader
// and the bank writer in tools/.
#pragma once

#include <cstdint>

constexpr uint32_t kLwfHeaderMin = 24;
constexpr uint32_t kLwfHeaderMax = 28;
constexpr uint32_t kLwfSetsHeaderMin = 12;
constexpr uint32_t kLwfSetsHeaderMax = 20;
constexpr uint32_t kLwfDataBytes = 52;
constexpr uint32_t kLwfTriggerBytes = 12;
constexpr uint32_t kLwfEntryBytes = 80;
constexpr uint32_t kLwfLayerBytes = 48;
constexpr uint32_t kLwfMemberBytes = 28;
constexpr uint32_t kLwfFileNameBytes = 256;
