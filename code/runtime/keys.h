// The program's own keys and seeds, shared with the tools that write the
// files they read.
#pragma once

#include <cstdint>

// The keystream seed of pack entries stored scrambled.
constexpr uint32_t kPffScrambleSeed = 0x4B37A1E5u;

// The key with which the program reads its scrambled definition files.
constexpr uint32_t kDefReadKey = 0x6D2F9C13u;

// The online service's gateway that a development build turns to when
// "_devvela.txt" lies in the game folder.
constexpr const char* kDevGatewayHost = "127.0.0.1";
