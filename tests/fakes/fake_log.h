// The log in which every fake of a subsystem records the calls the program
// makes of it, for the program's tests.
#pragma once

#include <cstdint>

// The calls of every fake, in order, as formatted names
// ("item_LoadDefs(items.def,6D2F9C13)"); an observer sees each as it is
// made, so a test can look at the program's state at that point.
constexpr int kFakeLogSize = 512;
constexpr int kFakeCallSize = 64;
struct FakeLog {
    int count;  // calls made; only the first kFakeLogSize are kept
    char call[kFakeLogSize][kFakeCallSize];
    void (*observer)(const char* call);
};
extern FakeLog fake_Log;
void fake_Record(const char* format, ...) __attribute__((format(printf, 1, 2)));
void fake_ResetLog();  // also removes the observer

// Every fake's answers and what it recorded, and its subsystem's words,
// back to their values at program start, for the tests and the fuzz targets.
void fake_ResetNeighbours();
// A test's or an input's start: the process reset (process_Reset), then
// every fake's (fake_ResetNeighbours) and the log's (fake_ResetLog).
void fake_ResetProcess();
