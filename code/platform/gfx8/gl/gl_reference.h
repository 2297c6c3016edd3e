// Pictures of the benchmarks drawn with plain GL calls, as a careful GL
// program would draw them: the yardsticks of what the device layer and the
// graphics layer cost over GL itself. Each ends its frame by copying it
// into a front texture, as Present does with the identity gamma ramp.
//   GlReferenceQuads: the device layer's benchmark. Small textured quads,
//     one draw each, a texture change every 8 and a blend change every 4.
//   GlReference2D: the graphics layer's 2D benchmark. A menu's quads and
//     fans, each draw with one of a set of materials (a texture, how it
//     combines with the vertex colour, how it blends), on a context of its
//     own beside the caller's.
//   GlReferenceLines: the canvas lines' yardstick. Lines already clipped,
//     one draw of two vertices each in their colour, blended over.
//   GlReferenceText: the text benchmark. Glyph quads cut from one font
//     page, drawn as triangle lists split as the caller says, texture times
//     colour doubled and blended over, on a context of its own.
//   GlReferenceSkinned: the shader benchmark's yardstick. An indexed mesh
//     skinned on four of 16 bones named by a colour's bytes and lit by a
//     hemisphere and the sun, as the skinned model shaders do it, written
//     as a GLSL program by hand.
//   GlReferenceRigid: the rigid models' yardstick. One indexed mesh drawn
//     in runs, each with its world matrix and one of a few textures, lit by
//     a hemisphere and the sun per vertex, depth tested.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gfx8::gl {

struct ReferenceQuad {
    float x0, y0, x1, y1;  // screen pixels
    uint32_t color;        // 0xAARRGGBB
};

class GlReferenceQuads {
public:
    // On the current context: a width x height target and `textures`
    // textures of side x side texels (0xAARRGGBB, top row first) each.
    static std::unique_ptr<GlReferenceQuads> Create(uint32_t width, uint32_t height,
                                                    const std::vector<std::vector<uint32_t>>& textures,
                                                    uint32_t side);
    ~GlReferenceQuads();
    GlReferenceQuads(const GlReferenceQuads&) = delete;
    GlReferenceQuads& operator=(const GlReferenceQuads&) = delete;

    // Quad i uses texture (i / 8) % textures and, from i % 4 == 0 on, the
    // blend (i / 4) % 2 == 0 ? source alpha over : additive. Waits for GL.
    void DrawFrame(const ReferenceQuad* quads, uint32_t count, uint32_t clearColor);
    // The front texture, 0xAARRGGBB top row first.
    void ReadFront(std::vector<uint32_t>* argb);

private:
    GlReferenceQuads() = default;
    struct Objects;
    std::unique_ptr<Objects> gl_;
};

// How a material's colour and alpha come from its texture t and the vertex
// colour d.
enum class ReferenceCombine : uint8_t {
    Modulate2X,         // colour 2 t d, alpha t d
    Modulate2XDiffuse,  // colour 2 t d, alpha d
    Diffuse,            // colour and alpha d; no texture read
};
enum class ReferenceBlend : uint8_t {
    Over,  // source alpha, one minus source alpha
    Add,   // one, one
};

struct ReferenceTexture {
    uint32_t width, height;
    std::vector<uint32_t> argb;  // 0xAARRGGBB, top row first
    bool point;                  // nearest texel, else bilinear
    bool clamp;                  // clamped to the edge, else repeated
};

struct ReferenceMaterial {
    uint32_t texture;  // index into the textures
    ReferenceCombine combine;
    ReferenceBlend blend;
};

struct ReferenceVertex {
    float x, y, z;   // screen pixels, depth 0 to 1
    uint32_t color;  // 0xAARRGGBB
    float u, v;
};

// `count` vertices from `first` as a strip or a fan, with one material.
struct ReferenceDraw {
    uint32_t material;
    bool fan;
    uint32_t first, count;
};

class GlReference2D {
public:
    // A width x height target with a depth and stencil buffer, and the
    // textures, on a context of its own; the EGL context current before
    // (if any) is current again when this and every call below return.
    // Null with the reason in *error.
    static std::unique_ptr<GlReference2D> Create(uint32_t width, uint32_t height,
                                                 const std::vector<ReferenceTexture>& textures,
                                                 const std::vector<ReferenceMaterial>& materials,
                                                 std::string* error);
    ~GlReference2D();
    GlReference2D(const GlReference2D&) = delete;
    GlReference2D& operator=(const GlReference2D&) = delete;

    // Clears colour, depth and stencil, then draws in order with the depth
    // test LESSEQUAL and depth writes on, sending a material's program,
    // texture and blend only where they differ from the draw before; each
    // draw's vertices are streamed through a ring of 1600. Waits for GL.
    void DrawFrame(const ReferenceVertex* vertices, const ReferenceDraw* draws, uint32_t count,
                   uint32_t clearColor, float clearDepth);
    // The front texture, 0xAARRGGBB top row first.
    void ReadFront(std::vector<uint32_t>* argb);

private:
    GlReference2D() = default;
    struct Objects;
    std::unique_ptr<Objects> gl_;
};

class GlReferenceLines {
public:
    // A width x height target on a context of its own, as GlReference2D
    // keeps them. Null with the reason in *error.
    static std::unique_ptr<GlReferenceLines> Create(uint32_t width, uint32_t height, std::string* error);
    ~GlReferenceLines();
    GlReferenceLines(const GlReferenceLines&) = delete;
    GlReferenceLines& operator=(const GlReferenceLines&) = delete;

    // Clears the colour, then draws line i from vertices[2 i] to
    // vertices[2 i + 1], one draw each, in the vertex colour blended over,
    // no depth. Waits for GL.
    void DrawFrame(const ReferenceVertex* vertices, uint32_t lines, uint32_t clearColor);
    // The front texture, 0xAARRGGBB top row first.
    void ReadFront(std::vector<uint32_t>* argb);

private:
    GlReferenceLines() = default;
    struct Objects;
    std::unique_ptr<Objects> gl_;
};

class GlReferenceText {
public:
    // A width x height target and the page's texture on a context of its
    // own, as GlReference2D keeps them. Null with the reason in *error.
    static std::unique_ptr<GlReferenceText> Create(uint32_t width, uint32_t height,
                                                   const ReferenceTexture& page, std::string* error);
    ~GlReferenceText();
    GlReferenceText(const GlReferenceText&) = delete;
    GlReferenceText& operator=(const GlReferenceText&) = delete;

    // Clears the colour, then draws the vertices in order as triangle
    // lists, draw i taking the next sizes[i] of them (sizes past 1600 are
    // skipped), colour 2 t d and alpha t d, blended over, no depth. Waits
    // for GL.
    void DrawFrame(const ReferenceVertex* vertices, const uint32_t* sizes, uint32_t draws,
                   uint32_t clearColor);
    // The front texture, 0xAARRGGBB top row first.
    void ReadFront(std::vector<uint32_t>* argb);

private:
    GlReferenceText() = default;
    struct Objects;
    std::unique_ptr<Objects> gl_;
};

// The skinned model vertex (60 bytes): position, three blend weights (the
// fourth is 1 minus their sum), four bone bytes as a colour (red: the bone
// of the third weight, green the second, blue the first, alpha the
// fourth), normal, colour, two coordinate sets.
struct ReferenceSkinVertex {
    float position[3], weights[3];
    uint32_t bones;
    float normal[3];
    uint32_t color;
    float t0[2], t1[2];
};

class GlReferenceSkinned {
public:
    // On the current context: a width x height target and the mesh.
    // constants: the 96 registers of the model shaders (c0..c3 view x
    // projection, c9 the bone-byte scale, c10..c18 the light).
    static std::unique_ptr<GlReferenceSkinned> Create(uint32_t width, uint32_t height,
                                                      const std::vector<ReferenceSkinVertex>& vertices,
                                                      const std::vector<uint16_t>& indices,
                                                      const float (*constants)[4]);
    ~GlReferenceSkinned();
    GlReferenceSkinned(const GlReferenceSkinned&) = delete;
    GlReferenceSkinned& operator=(const GlReferenceSkinned&) = delete;

    // `draws` draws of the mesh, the 16 bone matrices of draw i (64
    // registers, rows as the shaders read them) at bones + i * 256 floats.
    // Waits for GL.
    void DrawFrame(const float* bones, uint32_t draws, uint32_t clearColor);
    void ReadFront(std::vector<uint32_t>* argb);

private:
    GlReferenceSkinned() = default;
    struct Objects;
    std::unique_ptr<Objects> gl_;
};

// The rigid model vertex (44 bytes): position, normal, colour, two
// coordinate sets.
struct ReferenceRigidVertex {
    float position[3], normal[3];
    uint32_t color;
    float t0[2], t1[2];
};

// `count` indices from `first` as a triangle list, with texture `texture`
// and the world matrix `world` (row vectors, translation in the fourth
// row) of the frame's matrices.
struct ReferenceRigidDraw {
    uint32_t texture, world;
    uint32_t first, count;
};

class GlReferenceRigid {
public:
    // A width x height target with depth, the mesh and the textures (side
    // x side texels, 0xAARRGGBB, repeated) on a context of its own, as
    // GlReference2D keeps them. viewProj: view x projection, row vectors;
    // light: sky, ground and sun colours and the direction towards the sun.
    // Null with the reason in *error.
    static std::unique_ptr<GlReferenceRigid> Create(uint32_t width, uint32_t height,
                                                    const std::vector<ReferenceRigidVertex>& vertices,
                                                    const std::vector<uint16_t>& indices,
                                                    const std::vector<std::vector<uint32_t>>& textures,
                                                    uint32_t side, const float viewProj[16],
                                                    const float light[4][4], std::string* error);
    ~GlReferenceRigid();
    GlReferenceRigid(const GlReferenceRigid&) = delete;
    GlReferenceRigid& operator=(const GlReferenceRigid&) = delete;

    // The draws in order, a texture bound only when it changes; worlds
    // holds 16 floats per matrix. Waits for GL.
    void DrawFrame(const ReferenceRigidDraw* draws, uint32_t count, const float* worlds, uint32_t clearColor);
    void ReadFront(std::vector<uint32_t>* argb);

private:
    GlReferenceRigid() = default;
    struct Objects;
    std::unique_ptr<Objects> gl_;
};

}  // namespace gfx8::gl
