// The header every object of the graphics layer begins with (its kind and
// a creation serial), and the registry's counts of live objects by kind.
// Each kind keeps its own list of live objects; the registry only counts.
#pragma once

#include <cstdint>

enum : uint32_t {
    kGTexture = 1,
    kGMaterial = 2,
    kGImage = 3,
    kGEnvCube = 4,
    kGTarget = 5,
    kGFont = 6,
    kGMesh = 7,  // a name only: the layer makes no such object
};
constexpr uint32_t kGObjectKinds = 16;  // counted by kind 0 to 15

// The first member of every layer object; no virtual operations.
struct GObject {
    uint32_t kind;
    uint32_t serial;  // headers made before this one in the process; never reused

    explicit GObject(uint32_t kind);
    ~GObject();
    GObject(const GObject&) = delete;
    GObject& operator=(const GObject&) = delete;

    static uint32_t LiveCount(uint32_t kind);  // 0 for kinds past the counted ones
    static uint32_t TotalLive();
};

// What a holder keeps of an object it does not own. An address alone may
// come back for a newer object once the old one is freed; the serial tells
// the two apart.
struct GObjectRef {
    const void* object;
    uint32_t serial;
};

inline GObjectRef gobject_Ref(const GObject* header) {
    return GObjectRef{header, header != nullptr ? header->serial : 0};
}
// True when the live object at that address is the one the ref was taken of.
inline bool gobject_Same(const GObjectRef& ref, const GObject* live) {
    return live != nullptr && ref.object == live && ref.serial == live->serial;
}
