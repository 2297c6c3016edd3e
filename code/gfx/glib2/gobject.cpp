// The object registry: live counts by kind, the report of what was never
// freed, the default materials, the emptying of the material and texture
// lists between missions, and the names of kinds and formats.
#include "gfx/glib2/gobject.h"

#include <cstdio>

#include "gfx/glib2/ghw_local.h"
#include "gfx/glib2/gmaterial.h"
#include "gfx/glib2/gtexture.h"

namespace {

// Process lifetime, never reset: the counts follow the objects, which take
// themselves off as they go, and a serial must never come back, or a ref
// kept across a reset could take a newer object for its own.
struct Registry {
    uint32_t live[kGObjectKinds];
    uint32_t total;
    uint32_t nextSerial;
};
Registry s_registry;

constexpr uint32_t kDefaultFlags[kGhwDefaultMaterials] = {0x80200, 0x221, 0x226, 0x228, 0x200021, 0x222};

struct FormatNameRow {
    gfx8::Format format;
    const char* name;
};

constexpr FormatNameRow kFormatNames[] = {
    {gfx8::FMT_R8G8B8, "D3DFMT_R8G8B8"},
    {gfx8::FMT_A8R8G8B8, "D3DFMT_A8R8G8B8"},
    {gfx8::FMT_X8R8G8B8, "D3DFMT_X8R8G8B8"},
    {gfx8::FMT_R5G6B5, "D3DFMT_R5G6B5"},
    {gfx8::FMT_X1R5G5B5, "D3DFMT_X1R5G5B5"},
    {gfx8::FMT_A1R5G5B5, "D3DFMT_A1R5G5B5"},
    {gfx8::FMT_A4R4G4B4, "D3DFMT_A4R4G4B4"},
    {gfx8::FMT_R3G3B2, "D3DFMT_R3G3B2"},
    {gfx8::FMT_A8, "D3DFMT_A8"},
    {gfx8::FMT_A8R3G3B2, "D3DFMT_A8R3G3B2"},
    {gfx8::FMT_X4R4G4B4, "D3DFMT_X4R4G4B4"},
    {gfx8::FMT_A8P8, "D3DFMT_A8P8"},
    {gfx8::FMT_P8, "D3DFMT_P8"},
    {gfx8::FMT_L8, "D3DFMT_L8"},
    {gfx8::FMT_A8L8, "D3DFMT_A8L8"},
    {gfx8::FMT_A4L4, "D3DFMT_A4L4"},
    {gfx8::FMT_V8U8, "D3DFMT_V8U8"},
    {gfx8::FMT_L6V5U5, "D3DFMT_L6V5U5"},
    {gfx8::FMT_X8L8V8U8, "D3DFMT_X8L8V8U8"},
    {gfx8::FMT_Q8W8V8U8, "D3DFMT_Q8W8V8U8"},
    {gfx8::FMT_V16U16, "D3DFMT_V16U16"},
    {gfx8::FMT_W11V11U10, "D3DFMT_W11V11U10"},
    {gfx8::FMT_D16_LOCKABLE, "D3DFMT_D16_LOCKABLE"},
    {gfx8::FMT_D32, "D3DFMT_D32"},
    {gfx8::FMT_D15S1, "D3DFMT_D15S1"},
    {gfx8::FMT_D24S8, "D3DFMT_D24S8"},
    {gfx8::FMT_D24X8, "D3DFMT_D24X8"},
    {gfx8::FMT_D24X4S4, "D3DFMT_D24X4S4"},
    {gfx8::FMT_D16, "D3DFMT_D16"},
    {gfx8::FMT_VERTEXDATA, "D3DFMT_VERTEXDATA"},
    {gfx8::FMT_INDEX16, "D3DFMT_INDEX16"},
    {gfx8::FMT_INDEX32, "D3DFMT_INDEX32"},
    {gfx8::FMT_DXT1, "D3DFMT_DXT1"},
    {gfx8::FMT_DXT2, "D3DFMT_DXT2"},
    {gfx8::FMT_DXT3, "D3DFMT_DXT3"},
    {gfx8::FMT_DXT4, "D3DFMT_DXT4"},
    {gfx8::FMT_DXT5, "D3DFMT_DXT5"},
    {gfx8::FMT_YUY2, "D3DFMT_YUY2"},
    {gfx8::FMT_UYVY, "D3DFMT_UYVY"},
};

constexpr const char* kKindNames[] = {"GTexture", "GMaterial", "GImage", "GEnvCube",
                                      "GTarget",  "GFont",     "GMesh"};

}  // namespace

GObject::GObject(uint32_t k) : kind(k), serial(s_registry.nextSerial++) {
    // Kinds past the counted ones still count in the total.
    if (k < kGObjectKinds) ++s_registry.live[k];
    ++s_registry.total;
}

GObject::~GObject() {
    if (kind < kGObjectKinds) --s_registry.live[kind];
    --s_registry.total;
}

uint32_t GObject::LiveCount(uint32_t kind) { return kind < kGObjectKinds ? s_registry.live[kind] : 0; }

uint32_t GObject::TotalLive() { return s_registry.total; }

void ghw_CreateDefaultMaterials() {
    GhwModule& m = ghw_Module;
    for (int32_t i = 0; i < kGhwDefaultMaterials; ++i) {
        m.defaults[i] = GMaterial::Create(nullptr, kDefaultFlags[i]);
        m.defaultRefs[i] = gobject_Ref(m.defaults[i] != nullptr ? &m.defaults[i]->header : nullptr);
    }
}

namespace Ghw {

void ReportObjects() {
    bool any = false;
    for (uint32_t kind = 0; kind < kGObjectKinds; ++kind) {
        const uint32_t n = s_registry.live[kind];
        if (n == 0) continue;
        ghw_Logf("%ld %s objects remaining\n", static_cast<long>(n), ObjectTypeName(kind));
        any = true;
    }
    if (!any) WriteLog("All objects have been deallocated\n");
}

const char* ObjectTypeName(uint32_t kind) {
    if (kind >= kGTexture && kind <= kGMesh) return kKindNames[kind - 1];
    return "<Unknown>";
}

// A default is handed out only while it is still the material it was made
// as: once every material was destroyed (at shutdown, say) there is none,
// even where a newer material took the old one's address.
GMaterial* GetDefaultMaterial(int32_t index) {
    if (index < 1 || index > kGhwDefaultMaterials) return nullptr;
    const GhwModule& m = ghw_Module;
    if (!GMaterial::IsLive(m.defaultRefs[index - 1])) return nullptr;
    return m.defaults[index - 1];
}

int32_t DestroyAllObjects() {
    WriteLog("Call to: Ghw.DestroyAllObjects\n");
    ReportObjects();
    GMaterial::DestroyAll();
    GTexture::DestroyAll();
    ghw_CreateDefaultMaterials();
    return kGhwOk;
}

const char* FormatName(gfx8::Format format) {
    for (const FormatNameRow& row : kFormatNames)
        if (row.format == format) return row.name;
    return "<Unknown>";
}

}  // namespace Ghw
