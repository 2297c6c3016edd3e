// Face models drawn: their textures and materials, the gestures a face
// blends, the morph of a vertex, and the picture, the warped mesh and the
// eyes drawn into the current target.
#include <cstring>

#include "gfx/glib2/ghw.h"
#include "gfx/glib2/gmaterial.h"
#include "gfx/glib2/gtexture.h"
#include "gfx/grm.h"
#include "gfx/texload.h"
#include "runtime/ascii.h"
#include "runtime/file_extension.h"
#include "runtime/math_fixed.h"

// Draws a face model into the current target and manages the textures and materials it needs. A
// caller loads the textures, picks two gestures, and sets the eye offset and the shared draw
// rectangle before grm_Draw. That call lays down the whole picture, then the triangles with each
// corner passed through grm_MorphVertex, then the two quads from grm_BuildEye. Positions stay in
// face units until the last step, where the rectangle's width and height scale them to whole
// pixels.
GrmDrawRect grm_DrawRect;

void grm_ResetProcess() { grm_DrawRect = GrmDrawRect{}; }

namespace {

constexpr uint32_t kTextureFlags = 0x100000;
constexpr uint32_t kFaceMaterialFlags = 0x430;
constexpr uint32_t kEyeMaterialFlags = 0x431;
constexpr uint32_t kEyeMaterialMode = 2;
// No depth writes, no depth test, no back-face culling.
constexpr uint32_t kDrawStateFlags = 0x700000;
constexpr uint32_t kVertexColour = 0xFF808080;
constexpr uint32_t kPictureColour = 0xE0808080;
constexpr float kDepth = 0.5f;

// The bare file name of a stored path with another extension; null for an
// empty path.
const char* textureName(const char* path, const char* extension, char* out, size_t size) {
    // A path that ends in a separator has an empty bare name too, so "faces/" also gives null. A
    // longer name than out can hold is cut to size - 1 characters before the extension is set.
    const char* bare = grm_BareName(path);
    if (*bare == '\0') return nullptr;
    size_t n = std::strlen(bare);
    if (n >= size) n = size - 1;
    std::memcpy(out, bare, n);
    out[n] = '\0';
    file_SetExtension(out, static_cast<uint32_t>(size), extension);
    return out;
}

GTexture* loadTexture(const char* path, const char* extension) {
    // Eight bytes more than a stored path can take, so even a full-length name keeps room for its
    // new extension.
    char name[kGrmPathSize + 8];
    const char* n = textureName(path, extension, name, sizeof name);
    return n != nullptr ? tex_LoadByName(n, 0, kTextureFlags) : nullptr;
}

template <typename T>
void releaseInto(T** field, int32_t (*release)(T*)) {
    // Clearing the field afterwards makes a second release of the same model do nothing.
    if (*field != nullptr) release(*field);
    *field = nullptr;
}

// Searches from the end, so of two gestures with the same name the later one wins. The array is
// tested as well as the count because grm_FreeData leaves the counts standing.
int32_t lastGesture(const FaceModel* m, const char* name) {
    if (m->gestures == nullptr || name == nullptr) return -1;
    for (int32_t i = m->gestureCount - 1; i >= 0; --i)
        if (ascii_SameIgnoringCase(m->gestures[i].name, name)) return i;
    return -1;
}

const GrmGesture* gestureAt(const FaceModel* m, int32_t index) {
    if (m->gestures == nullptr || index < 0 || index >= m->gestureCount) return nullptr;
    return &m->gestures[index];
}

// The first match wins. The count is capped at the array's size, so a gesture that claims 40
// parameters has only its 32 slots searched.
const GrmParameter* parameterFor(const GrmGesture* g, uint8_t parameter) {
    if (g == nullptr) return nullptr;
    const int32_t count = g->parameterCount < kGrmGestureParameters ? g->parameterCount : kGrmGestureParameters;
    for (int32_t i = 0; i < count; ++i)
        if (g->parameters[i].parameter == parameter) return &g->parameters[i];
    return nullptr;
}

float pixel(float extent, float unit) { return static_cast<float>(math_TruncToInt(static_cast<double>(extent * unit))); }

TLVertex meshVertex(float x, float y, float u, float v) {
    return TLVertex{x, y, kDepth, 1.0f, kVertexColour, 0, u, v, 0.0f, 0.0f};
}

}  // namespace

const char* grm_BareName(const char* path) {
    const char* bare = path;
    for (const char* p = path; *p != '\0'; ++p)
        if (*p == '/' || *p == '\\') bare = p + 1;
    return bare;
}

// Overwrites the fields without releasing what they held, so grm_ReleaseTextures must come first
// on a model already loaded. The textures come before the materials built from them.
void grm_LoadTextures(FaceModel* m) {
    m->baseTexture = loadTexture(m->baseTexturePath, "TGA");
    m->normalTexture = loadTexture(m->baseTexturePath, "MDT");
    m->eyeTexture = loadTexture(m->eyeTexturePath, "TGA");
    m->eyeMaskTexture = loadTexture(m->eyeMaskPath, "TGA");
    m->baseMaterial = GMaterial::Create(m->baseTexture, kFaceMaterialFlags);
    m->normalMaterial = GMaterial::Create(m->normalTexture, kFaceMaterialFlags);
    m->eyeMaterial = GMaterial::Create2(m->eyeTexture, m->eyeMaskTexture, kEyeMaterialFlags, kEyeMaterialMode);
}

void grm_ReleaseTextures(FaceModel* m) {
    releaseInto(&m->baseTexture, &GTexture::Release);
    releaseInto(&m->baseMaterial, &GMaterial::Release);
    releaseInto(&m->normalTexture, &GTexture::Release);
    releaseInto(&m->normalMaterial, &GMaterial::Release);
    releaseInto(&m->eyeMaterial, &GMaterial::Release);
    releaseInto(&m->eyeTexture, &GTexture::Release);
    releaseInto(&m->eyeMaskTexture, &GTexture::Release);
}

void grm_SelectGestures(FaceModel* m, const char* fromName, const char* toName) {
    m->gestureA = lastGesture(m, fromName);
    m->gestureB = lastGesture(m, toName);
    // With only one name found, both ends are that gesture; the two weights then add up to 1 and
    // the face holds the expression at every blend. With neither found both stay -1 and the mesh
    // rests.
    if (m->gestureA == -1) m->gestureA = m->gestureB;
    if (m->gestureB == -1) m->gestureB = m->gestureA;
}

void grm_SetEyeOffset(FaceModel* m, float x, float y) {
    // Stored in face units as given; eyeLimitX and eyeLimitY are not applied here.
    m->eyeOffsetX = x;
    m->eyeOffsetY = y;
}

void grm_SetDrawRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    grm_DrawRect = GrmDrawRect{x, y, width, height};
}

void grm_MorphVertex(const FaceModel* m, const GrmVertex* v, float* outX, float* outY, float blend) {
    float x = v->x, y = v->y;
    // Gesture parameters that were never linked carry 0 as well, so without this test an unlinked
    // vertex would match one of them and move.
    if (v->parameter != 0) {
        // A gesture without this parameter adds nothing, which pulls the vertex towards rest. For
        // example, dx 0.2 in A and 0.1 in B at blend 0.25 give 0.15 + 0.025 = 0.175.
        if (const GrmParameter* p = parameterFor(gestureAt(m, m->gestureA), v->parameter); p != nullptr) {
            x += (1.0f - blend) * p->dx;
            y += (1.0f - blend) * p->dy;
        }
        if (const GrmParameter* p = parameterFor(gestureAt(m, m->gestureB), v->parameter); p != nullptr) {
            x += blend * p->dx;
            y += blend * p->dy;
        }
    }
    *outX = x;
    *outY = y;
}

void grm_BuildEye(const FaceModel* m, int32_t eye, TLVertex out[4]) {
    const float cx = eye == 0 ? m->eye1CenterX : m->eye2CenterX;
    const float cy = eye == 0 ? m->eye1CenterY : m->eye2CenterY;
    // The sizes are half extents: centre 0.25, size 0.125 and no offset span 0.125 to 0.375, or
    // pixels 32 to 96 in a rectangle 256 wide.
    const float x0 = m->eyeOffsetX + cx - m->eyeSizeX, y0 = m->eyeOffsetY + cy - m->eyeSizeY;
    const float x1 = m->eyeOffsetX + cx + m->eyeSizeX, y1 = m->eyeOffsetY + cy + m->eyeSizeY;
    const float w = static_cast<float>(grm_DrawRect.width), h = static_cast<float>(grm_DrawRect.height);
    const float corner[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
    for (int32_t i = 0; i < 4; ++i) {
        // Bit 0 of i picks the right side and bit 1 the bottom, so corner 2 gets u 0 and v 1.
        out[i] = meshVertex(pixel(w, corner[i][0]), pixel(h, corner[i][1]), static_cast<float>(i & 1),
                            static_cast<float>(i >> 1));
        // The mask is sampled at the corner's place on the face, so it stays put while the eyeball
        // slides beneath it.
        out[i].tu1 = corner[i][0];
        out[i].tv1 = corner[i][1];
    }
}

void grm_Draw(const FaceModel* m, float blend, int32_t pass) {
    const float w = static_cast<float>(grm_DrawRect.width), h = static_cast<float>(grm_DrawRect.height);
    // Depth testing is off, so call order alone decides what covers what: picture, mesh, eyes.
    GMaterial::Apply(pass == 1 ? m->normalMaterial : m->baseMaterial, kDrawStateFlags);
    Ghw::SetDrawColor(kPictureColour);
    Ghw::SetDrawDepth(kDepth);
    const GhwRectF whole{0.0f, 0.0f, 1.0f, 1.0f};
    const GhwRectF screen{0.0f, 0.0f, w, h};
    Ghw::DrawQuad(&whole, &screen);
    Ghw::SetDrawColor(kVertexColour);
    if (m->triangles != nullptr && m->vertices != nullptr) {
        for (int32_t t = 0; t < m->triangleCount; ++t) {
            const uint32_t* index = m->triangles[t].index;
            // Two equal corners cover no pixel: so are the triangles a file
            // makes room for and never gives, however many it asks for.
            if (index[0] == index[1] || index[1] == index[2] || index[0] == index[2]) continue;
            TLVertex corner[3];
            bool inside = true;
            for (int32_t k = 0; k < 3; ++k) {
                // The vertex count can shrink after the triangle was read.
                if (index[k] >= static_cast<uint32_t>(m->vertexCount)) {
                    // One bad index drops the whole triangle.
                    inside = false;
                    break;
                }
                const GrmVertex& v = m->vertices[index[k]];
                float x = 0.0f, y = 0.0f;
                grm_MorphVertex(m, &v, &x, &y, blend);
                // A vertex at rest at 0.5 and moved to 0.625 lands on pixel 160 of 256 but still
                // samples the picture at 0.5, which is what warps it.
                corner[k] = meshVertex(pixel(w, x), pixel(h, y), v.x, v.y);
            }
            if (inside) Ghw::DrawPrimitive2D(gfx8::PT_TRIANGLELIST, corner, 3);
        }
    }
    if (pass != 0) return;
    GMaterial::Apply(m->eyeMaterial, kDrawStateFlags);
    for (int32_t eye = 0; eye < 2; ++eye) {
        TLVertex strip[4];
        grm_BuildEye(m, eye, strip);
        Ghw::DrawPrimitive2D(gfx8::PT_TRIANGLESTRIP, strip, 4);
    }
}
