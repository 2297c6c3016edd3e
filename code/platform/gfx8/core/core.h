// The device core: the state store, the resource records and the checks
// behind the objects of gfx8.h. Executors read the state and the shadows
// through DeviceState and CoreAccess.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <new>
#include <vector>

#include "platform/gfx8/core/executor.h"
#include "platform/gfx8/core/profile.h"
#include "platform/gfx8/core/vertex_format.h"
#include "platform/gfx8/gfx8.h"

namespace gfx8 {

inline constexpr uint32_t kTransformCount =
    512;  // VIEW 2, PROJECTION 3, TEXTUREn 16 + n, WORLDMATRIX(n) 256 + n
inline constexpr uint32_t kPixelConstantCount = 8;
inline constexpr uint32_t kMaxLights = 8192;
inline constexpr uint32_t kMaxShaders = 4096;
inline constexpr uint32_t kMaxShaderCodeBytes = 1u << 20;

struct LightEntry {
    uint32_t index;
    Light light;
    bool enabled;
};

// Everything a draw depends on, as the calls left it.
struct DeviceState {
    uint32_t renderState[kRenderStateCount];
    uint32_t stageState[kStageCount][kStageStateCount];
    Matrix transform[kTransformCount];
    Viewport viewport;
    Material material;
    std::vector<LightEntry> lights;       // every light set, by index
    std::vector<uint32_t> enabledLights;  // indices of the enabled ones, ascending
    float vertexConstants[kVertexConstantCount][4];
    float pixelConstants[kPixelConstantCount][4];
    VertexBuffer* stream;
    uint32_t streamStride;
    IndexBuffer* indices;
    uint32_t baseVertexIndex;
    BaseTexture* textures[kStageCount];
    uint32_t vertexShader;  // FVF code (even) or handle (odd), 0 none
    uint32_t pixelShader;   // 0 fixed function
    Surface* renderTarget;
    Surface* depthStencil;  // null: none
    GammaRamp gammaRamp;
    bool inScene;
};

struct VertexShaderRecord {
    bool live;
    uint32_t usage;
    VertexDeclaration declaration;
    std::vector<uint32_t> code;  // empty: fixed function through the declaration
};

struct PixelShaderRecord {
    bool live;
    std::vector<uint32_t> code;
};

bool transform_IsValid(uint32_t state);
void state_SetDefaults(DeviceState* s, bool softwareVertexProcessing, bool autoDepth);
const LightEntry* state_FindLight(const DeviceState& s, uint32_t index);

enum class LossState : uint8_t { Operational, Lost, NotReset };

struct DeviceCore {
    explicit DeviceCore(const Profile& p) : api(this), profile(p) {}
    DeviceCore(const DeviceCore&) = delete;
    DeviceCore& operator=(const DeviceCore&) = delete;

    Device api;
    uint32_t refs = 1;
    Profile profile;
    Caps caps{};
    CreationParameters creation{};
    PresentParameters pp{};
    DisplayMode mode{};
    Executor* exec = nullptr;
    DeviceState state{};
    Resource* resources = nullptr;  // every live resource of this device
    uint32_t nextId = 1;
    Surface* backBuffer = nullptr;
    Surface* autoDepth = nullptr;
    std::vector<VertexShaderRecord> vertexShaders;
    std::vector<PixelShaderRecord> pixelShaders;
    LossState loss = LossState::Operational;
    uint32_t presentsToLoss = 0;  // 0: no loss scripted
    uint32_t lostCallsLeft = 0;
    uint32_t lostCalls = 0;
    uint32_t frame = 0;
    bool strict = true;

    // Calls reach the executor's Note() in this form.
    void note(Method m, std::initializer_list<uint32_t> args, const void* data = nullptr, uint32_t bytes = 0);

    // OK for null or a live resource of this device; a released one is
    // reported.
    int32_t check(const Resource* r) const;
    bool owns(const Resource* r) const { return r && check(r) == OK; }

    void link(Resource* r);
    void unlink(Resource* r);
    // References the device itself holds (bindings); not noted.
    static void hold(Resource* r);
    static void drop(Resource* r);
    template <class T>
    static void rebind(T*& slot, T* r) {
        if (r) hold(r);
        T* old = slot;
        slot = r;
        if (old) drop(old);
    }

    // Resources (resource.cpp).
    // A shadow left uncleared is for a caller that writes all of it next.
    Surface* newSurface(uint32_t w, uint32_t h, Format f, uint32_t usage, uint32_t pool, uint32_t ms,
                        bool lockable, bool cleared = true);
    int32_t createSurface(uint32_t w, uint32_t h, Format f, uint32_t usage, uint32_t pool, uint32_t ms,
                          bool lockable, Surface** out);
    int32_t createTextureObject(BaseTexture* t, uint32_t type, uint32_t w, uint32_t h, uint32_t faces,
                                uint32_t levels, uint32_t usage, Format f, uint32_t pool, bool cleared);
    void freeShadows(Resource* r);
    void destroy(Resource* r);  // the count reached zero
    void orphanAll();           // the device goes away

    // Implicit surfaces and state (device.cpp).
    int32_t resolvePresentParameters(PresentParameters* pp) const;
    int32_t createImplicitSurfaces();
    void releaseImplicitSurfaces();
    void unbindAll();
    void resetState();  // defaults, with the implicit surfaces bound
    uint32_t liveDefaultResources() const;

    int32_t checkDrawState(uint32_t* vertexSize);
};

struct RootCore {
    explicit RootCore(const Profile& p) : api(this), profile(p) {}
    Root api;
    uint32_t refs = 1;
    Profile profile;
};

// Root checks shared with Reset (root.cpp).
int32_t root_CheckDeviceType(const Profile& p, Format display, Format backBuffer, bool windowed);
int32_t root_CheckDepthStencilMatch(const Profile& p, Format renderTarget, Format depth);
int32_t root_CheckMultiSample(const Profile& p, Format surface, uint32_t type);
Format root_DesktopFormat(const Profile& p);
bool profile_Has(const FormatList& list, Format f);
// Whether a texture of this usage and pool may take the format.
bool profile_TextureFormatOk(const Profile& p, uint32_t usage, uint32_t pool, Format f);

// Reading the records of gfx8.h objects from the core and the executors.
struct CoreAccess {
    static DeviceCore* Core(Device* d) { return d->core_; }
    static Device* Api(DeviceCore* c) { return &c->api; }
    static DeviceCore* Core(const Resource* r) { return r->dev_; }
    static uint32_t Id(const Resource* r) { return r ? r->id_ : 0; }
    static uint32_t Refs(const Resource* r) { return r->refs_; }
    // The object whose count and life a resource shares: a texture's
    // surfaces belong to the texture.
    static Resource* Owner(Resource* r) {
        if (r->type_ == RTYPE_SURFACE) {
            Surface* s = static_cast<Surface*>(r);
            if (s->container_) return s->container_;
        }
        return r;
    }
    static uint32_t& RefsOf(Resource* r) { return Owner(r)->refs_; }
    static uint64_t& ExecutorHandle(Resource* r) { return r->exec_; }
    static uint32_t Pool(const Resource* r) { return r->pool_; }
    static uint32_t Usage(const Resource* r) { return r->usage_; }
    static Format ResourceFormat(const Resource* r) { return r->format_; }
    static bool IsLive(const Resource* r) { return r->life_ == 0; }
    static bool IsReleased(const Resource* r) { return r->life_ == 1; }
    static bool IsImplicit(const Resource* r) { return r->implicit_; }

    static const SurfaceDesc& Desc(const Surface* s) { return s->desc_; }
    static uint8_t* Bits(Surface* s) { return s->bits_.get(); }
    static uint32_t Pitch(const Surface* s) { return s->pitch_; }
    static BaseTexture* Container(const Surface* s) { return s->container_; }
    static uint32_t Face(const Surface* s) { return s->face_; }
    static uint32_t Level(const Surface* s) { return s->level_; }

    static uint32_t Levels(const BaseTexture* t) { return t->levels_; }
    static uint32_t Faces(const BaseTexture* t) { return t->faces_; }
    static Surface* LevelSurface(const BaseTexture* t, uint32_t face, uint32_t level) {
        return t->surfaces_[face * t->levels_ + level];
    }

    static uint8_t* Bits(Buffer* b) { return b->bits_.get(); }
    static uint32_t Length(const Buffer* b) { return b->length_; }
    static uint32_t Fvf(const Buffer* b) { return b->fvf_; }

    static bool IsLocked(const Surface* s) { return s->locked_; }

    template <class T>
    static T* New() {
        return new (std::nothrow) T;
    }
    static void Destroy(Resource* r) { delete r; }
    // Fills a new buffer's record; its shadow stays null when out of memory.
    static void InitBuffer(Buffer* b, uint32_t type, uint32_t length, uint32_t usage, Format f, uint32_t fvf,
                           uint32_t pool, uint32_t id) {
        b->type_ = type;
        b->length_ = length;
        b->usage_ = usage;
        b->format_ = f;
        b->fvf_ = fvf;
        b->pool_ = pool;
        b->id_ = id;
        b->bits_.reset(new (std::nothrow) uint8_t[length]());
    }
};

// A rectangle inside a surface (whole blocks for DXT), and the address of
// texel (x, y) of its shadow.
bool surface_RectFits(const Rect& r, const SurfaceDesc& d);
uint8_t* surface_Address(Surface* s, int32_t x, int32_t y);

// Device::CreateTexture for a caller that writes every level whole before
// the texture is used or handed on: the levels' shadows are not cleared
// first.
int32_t core_CreateTextureToFill(Device* d, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                 Format format, uint32_t pool, Texture** texture);

// The state of a device, for executors and tests.
inline const DeviceState& core_State(Device* d) { return CoreAccess::Core(d)->state; }
const VertexShaderRecord* core_VertexShader(Device* d, uint32_t handle);
const PixelShaderRecord* core_PixelShader(Device* d, uint32_t handle);

// Primitive count to vertex count; 0 for an unknown type.
uint32_t draw_VertexCount(uint32_t type, uint32_t primitives);

}  // namespace gfx8
