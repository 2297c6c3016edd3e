// The log in which every placeholder of the program, in any subsystem,
// records its calls for the tests; and how the graphics entry points that a
// running mission calls answer until the graphics layer provides them.
#pragma once

#include <cstdint>

// The calls of every placeholder, in order, as formatted names
// ("itemdef_Load(items.def,6D2F9C13)"); an observer sees each as it is
// made, so a test can look at the program's state at that point.
constexpr int kPlaceholderLogSize = 512;
constexpr int kPlaceholderCallSize = 64;
struct PlaceholderLog {
    int count;  // calls made; only the first kPlaceholderLogSize are kept
    char call[kPlaceholderLogSize][kPlaceholderCallSize];
    void (*observer)(const char* call);
};
extern PlaceholderLog placeholder_Log;
void placeholder_Record(const char* format, ...) __attribute__((format(printf, 1, 2)));
void placeholder_ResetLog();  // also removes the observer

// Every neighbour's placeholder answers and words back to their values at
// program start, for the tests and the fuzz targets.
void placeholder_ResetNeighbours();
