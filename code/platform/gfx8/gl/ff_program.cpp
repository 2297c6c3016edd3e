/*
 * Turns a fixed-function key into a linked GL program and keeps that program's uniforms in step
 * with the device state. A lookup tries the previous key, then the map, and on a miss generates
 * both sources, links them and records the uniform locations. The caller then makes the program
 * current and uploads: values are derived from the state, compared byte for byte with the copy in
 * the program record, and sent when they differ. That copy holds only while nothing else sets the
 * program's uniforms. The GL context must be current for building, uploading and destruction.
 */
#include "platform/gfx8/gl/ff_program.h"

#include <cmath>
#include <cstring>

#include "platform/gfx8/gl/ff_glsl.h"
#include "platform/gfx8/gl/gl_shader.h"

namespace gfx8::gl {

namespace {

// Reorders 0xAARRGGBB into red, green, blue, alpha scaled to 0..1: 0x80FF0000 gives 1, 0, 0 and
// 128 / 255, about 0.502.
void color(uint32_t argb, float out[4]) {
    out[0] = static_cast<float>(argb >> 16 & 0xFF) / 255.0f;
    out[1] = static_cast<float>(argb >> 8 & 0xFF) / 255.0f;
    out[2] = static_cast<float>(argb & 0xFF) / 255.0f;
    out[3] = static_cast<float>(argb >> 24) / 255.0f;
}

// Render states are stored as 32-bit integers, and the float ones hold the float's bit pattern; a
// cast would convert the number instead of reinterpreting it.
float bitsFloat(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Row-vector convention: a is applied first, then b, so world times view takes a vertex to eye
// space. out must not overlap a or b, as it is written while they are still read.
void multiply(const Matrix& a, const Matrix& b, float out[16]) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r * 4 + c] =
                a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] + a.m[r][3] * b.m[3][c];
}

// The inverse transpose of the upper 3x3 of a row-major 4x4; the transform
// of normals. A singular matrix gives zeros.
void normalMatrix(const float m[16], float out[9]) {
    const float a = m[0], b = m[1], c = m[2], d = m[4], e = m[5], f = m[6], g = m[8], h = m[9], i = m[10];
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const float det = a * A + b * B + c * C;
    // Overflowing or NaN input is caught along with a flat matrix; otherwise 1 / det would put
    // infinities or NaN into the normals.
    if (det == 0.0f || !std::isfinite(det)) {
        std::memset(out, 0, 9 * sizeof(float));
        return;
    }
    const float s = 1.0f / det;
    // The inverse is the adjugate over det; its transpose is the cofactor
    // matrix over det.
    out[0] = A * s;
    out[1] = B * s;
    out[2] = C * s;
    out[3] = -(b * i - c * h) * s;
    out[4] = (a * i - c * g) * s;
    out[5] = -(a * h - b * g) * s;
    out[6] = (b * f - c * e) * s;
    out[7] = -(a * f - c * d) * s;
    out[8] = (a * e - b * d) * s;
}

// Fills the first *count entries of the light arrays, in eye space, and leaves the rest of *v
// unset, so callers must compare and send no more than that many. ff_ProgramLights puts the
// directional lights first, which is why an index below `directional` is enough to tell the kind.
void lightValues(const DeviceState& s, FfUniformValues* v, uint32_t* count) {
    const Light* lights[kFfLights];
    uint32_t directional = 0;
    *count = ff_ProgramLights(s, lights, &directional);
    const Matrix& view = s.transform[TS_VIEW];
    for (uint32_t i = 0; i < *count; ++i) {
        const Light& l = *lights[i];
        std::memcpy(v->lightDiffuse[i], &l.Diffuse, 16);
        std::memcpy(v->lightSpecular[i], &l.Specular, 16);
        std::memcpy(v->lightAmbient[i], &l.Ambient, 16);
        float* p = v->lightPosition[i];
        if (i < directional) {
            // A direction takes the upper 3x3 of the view alone, as translation must not move it.
            const Vector3 d = l.Direction;
            float x = d.x * view.m[0][0] + d.y * view.m[1][0] + d.z * view.m[2][0];
            float y = d.x * view.m[0][1] + d.y * view.m[1][1] + d.z * view.m[2][1];
            float z = d.x * view.m[0][2] + d.y * view.m[1][2] + d.z * view.m[2][2];
            const float len = std::sqrt(x * x + y * y + z * z);
            // Dividing by -len normalises and flips in one step, so the program gets the vector
            // towards the light: a direction (0, 0, 2) under an identity view becomes (0, 0, -1).
            // A zero direction stays zero instead of dividing by zero.
            if (len > 0.0f) x /= -len, y /= -len, z /= -len;
            p[0] = x, p[1] = y, p[2] = z, p[3] = 0.0f;
        } else {
            const Vector3 q = l.Position;
            for (int c = 0; c < 3; ++c)
                p[c] = q.x * view.m[0][c] + q.y * view.m[1][c] + q.z * view.m[2][c] + view.m[3][c];
            // w tells the kinds apart: 1 for a position, 0 for a direction.
            p[3] = 1.0f;
        }
        float* a = v->lightAttenuation[i];
        a[0] = l.Attenuation0, a[1] = l.Attenuation1, a[2] = l.Attenuation2, a[3] = l.Range;
    }
}

// Sends one group when it differs from what the program holds.
template <class T>
bool changed(bool uploaded, T* last, const T& now) {
    // Bytes are compared, not numbers: 0.0 and -0.0 count as a change, and a NaN with the same
    // bits does not. Until the first upload the copy means nothing, so the comparison is skipped.
    if (uploaded && std::memcmp(last, &now, sizeof now) == 0) return false;
    std::memcpy(last, &now, sizeof now);
    return true;
}

// The form for groups whose used length varies, such as n matrices of kFfMatrices; bytes past
// `bytes` in the copy stay as they were.
bool changedBytes(bool uploaded, void* last, const void* now, size_t bytes) {
    if (uploaded && std::memcmp(last, now, bytes) == 0) return false;
    std::memcpy(last, now, bytes);
    return true;
}

}  // namespace

FfProgramCache::~FfProgramCache() { Clear(); }

void FfProgramCache::Clear() {
    for (auto& [key, p] : programs_)
        if (p->program) glDeleteProgram(p->program);
    programs_.clear();
    // last_ points into the map's records, so it has to go with them, or the next Find with the
    // same key would return a freed program.
    last_ = nullptr;
}

FfProgram* FfProgramCache::Find(const FfKey& key) {
    ++stats_.lookups;
    // Consecutive draws often share a key, and this comparison saves them the hash and the map
    // lookup.
    if (last_ && ff_KeyEqual(key, lastKey_)) {
        ++stats_.hits;
        return last_;
    }
    auto it = programs_.find(key);
    if (it != programs_.end()) {
        ++stats_.hits;
    } else {
        // A program that failed to build is stored as well, with program 0, so its key is not
        // compiled again on each draw. The records are held by pointer, so a returned FfProgram
        // stays put when the map grows, until Clear.
        it = programs_.emplace(key, build(key)).first;
        ++stats_.programs;
    }
    lastKey_ = key;
    last_ = it->second.get();
    return last_;
}

std::unique_ptr<FfProgram> FfProgramCache::build(const FfKey& key) {
    auto p = std::make_unique<FfProgram>();
    ff_VertexSource(key, &vs_);
    ff_FragmentSource(key, &fs_);
    const GLuint prog = gl_BuildProgram(vs_.c_str(), fs_.c_str(), "fixed-function");
    if (prog) ff_LocateUniforms(p.get(), prog, key);
    return p;
}

void ff_LocateUniforms(FfProgram* p, GLuint prog, const FfKey& key) {
    p->program = prog;
    // A uniform the linked program does not use gives -1, and the upload takes that as a sign to
    // skip the work of deriving it.
    auto at = [&](const char* name) { return glGetUniformLocation(prog, name); };
    p->viewport = at("uViewport");
    p->worldView = at("uWorldView");
    p->normalMatrix = at("uNormalMatrix");
    p->projection = at("uProjection");
    p->material = at("uMaterial");
    p->ambient = at("uAmbient");
    p->lightDiffuse = at("uLightDiffuse");
    p->lightSpecular = at("uLightSpecular");
    p->lightAmbient = at("uLightAmbient");
    p->lightPosition = at("uLightPosition");
    p->lightAttenuation = at("uLightAttenuation");
    p->texMatrix = at("uTexMatrix");
    p->fog = at("uFog");
    p->tfactor = at("uTFactor");
    p->fogColor = at("uFogColor");
    p->fogTable = at("uFogTable");
    p->alphaRef = at("uAlphaRef");
    p->lights = key.directional + key.point;
    p->matrices = ff_MatrixCount(key);
    // glUniform1i acts on the current program, so prog is bound here and left bound; a caller that
    // caches the binding must bind its own choice afterwards.
    glUseProgram(prog);
    static const char* kStages[kFfStages] = {"uStage0", "uStage1", "uStage2", "uStage3"};
    for (uint32_t i = 0; i < kFfStages; ++i) {
        const GLint loc = at(kStages[i]);
        // Sampler i reads texture unit i, which is the unit the draw binds stage i's texture to.
        // This never changes, so it is set once.
        if (loc >= 0) glUniform1i(loc, static_cast<GLint>(i));
    }
}

// The program must already be current, since glUniform calls go to whichever one is. The key must
// be the one the record was located with, as p->matrices and p->lights come from it.
uint32_t ff_UploadUniforms(FfProgram* p, const FfKey& key, const DeviceState& s) {
    uint32_t sent = 0;
    auto send = [&sent](auto upload, auto... args) {
        upload(args...);
        ++sent;
    };
    FfUniformValues& last = p->last;
    const bool up = p->uploaded;
    const uint32_t* rs = s.renderState;
    if (p->viewport >= 0) {
        const Viewport& vp = s.viewport;
        const float v[4] = {static_cast<float>(vp.X), static_cast<float>(vp.Y), static_cast<float>(vp.Width),
                            static_cast<float>(vp.Height)};
        if (changedBytes(up, last.viewport, v, sizeof v)) send(glUniform4fv, p->viewport, 1, v);
    }
    if (p->worldView >= 0) {
        // Only the first n matrices are computed, compared and sent: 1 without blending, weights +
        // 1 with it, and kFfMatrices when indexed.
        float wv[kFfMatrices][16];
        const uint32_t n = p->matrices;
        for (uint32_t i = 0; i < n; ++i)
            multiply(s.transform[TS_WORLDMATRIX(i)], s.transform[TS_VIEW], wv[i]);
        if (changedBytes(up, last.worldView, wv, n * sizeof wv[0]))
            send(glUniformMatrix4fv, p->worldView, static_cast<GLsizei>(n), GL_FALSE, &wv[0][0]);
        // Derived from the world-view matrices just computed, so it is nested here; it has its own
        // comparison because a pure translation changes wv but not the normals' matrix.
        if (p->normalMatrix >= 0) {
            float nm[kFfMatrices][9];
            for (uint32_t i = 0; i < n; ++i) normalMatrix(wv[i], nm[i]);
            if (changedBytes(up, last.normalMatrix, nm, n * sizeof nm[0]))
                send(glUniformMatrix3fv, p->normalMatrix, static_cast<GLsizei>(n), GL_FALSE, &nm[0][0]);
        }
    }
    if (p->projection >= 0 && changedBytes(up, last.projection, &s.transform[TS_PROJECTION], 64))
        send(glUniformMatrix4fv, p->projection, 1, GL_FALSE, last.projection);
    if (p->material >= 0) {
        float m[5][4];
        // Four colours of four floats lead the material, and Power follows in a fifth vector
        // padded with zeros so that the comparison sees defined bytes.
        std::memcpy(m, &s.material, 16 * sizeof(float));
        m[4][0] = s.material.Power, m[4][1] = m[4][2] = m[4][3] = 0.0f;
        if (changed(up, &last.material, m)) send(glUniform4fv, p->material, 5, &m[0][0]);
    }
    if (p->ambient >= 0) {
        float a[4];
        color(rs[RS_AMBIENT], a);
        if (changedBytes(up, last.ambient, a, sizeof a)) send(glUniform4fv, p->ambient, 1, a);
    }
    if (p->lights && p->lightDiffuse >= 0) {
        FfUniformValues v;
        uint32_t n = 0;
        lightValues(s, &v, &n);
        // Keeps the upload within the light count the program was generated for.
        if (n > p->lights) n = p->lights;
        const GLsizei count = static_cast<GLsizei>(n);
        const size_t bytes = n * sizeof v.lightDiffuse[0];
        if (changedBytes(up, last.lightDiffuse, v.lightDiffuse, bytes))
            send(glUniform4fv, p->lightDiffuse, count, &v.lightDiffuse[0][0]);
        if (p->lightSpecular >= 0 && changedBytes(up, last.lightSpecular, v.lightSpecular, bytes))
            send(glUniform4fv, p->lightSpecular, count, &v.lightSpecular[0][0]);
        if (p->lightAmbient >= 0 && changedBytes(up, last.lightAmbient, v.lightAmbient, bytes))
            send(glUniform4fv, p->lightAmbient, count, &v.lightAmbient[0][0]);
        if (p->lightPosition >= 0 && changedBytes(up, last.lightPosition, v.lightPosition, bytes))
            send(glUniform4fv, p->lightPosition, count, &v.lightPosition[0][0]);
        if (p->lightAttenuation >= 0 && changedBytes(up, last.lightAttenuation, v.lightAttenuation, bytes))
            send(glUniform4fv, p->lightAttenuation, count, &v.lightAttenuation[0][0]);
    }
    if (p->texMatrix >= 0 &&
        changedBytes(up, last.texMatrix, &s.transform[TS_TEXTURE0], sizeof last.texMatrix))
        send(glUniformMatrix4fv, p->texMatrix, kFfStages, GL_FALSE, &last.texMatrix[0][0]);
    if (p->fog >= 0 || p->fogTable >= 0) {
        const float start = bitsFloat(rs[RS_FOGSTART]), end = bitsFloat(rs[RS_FOGEND]);
        // The reciprocal is taken here so the shader only multiplies: start 10 and end 60 give 1 /
        // 50 = 0.02. Equal start and end give 0, not a division by zero.
        const float f[4] = {end, end != start ? 1.0f / (end - start) : 0.0f, bitsFloat(rs[RS_FOGDENSITY]),
                            0.0f};
        // Vertex and table fog share one saved copy, so a change has to go to both locations
        // before the next comparison reports them equal.
        if (changedBytes(up, last.fog, f, sizeof f)) {
            if (p->fog >= 0) send(glUniform4fv, p->fog, 1, f);
            if (p->fogTable >= 0) send(glUniform4fv, p->fogTable, 1, f);
        }
    }
    if (p->tfactor >= 0) {
        float t[4];
        color(rs[RS_TEXTUREFACTOR], t);
        if (changedBytes(up, last.tfactor, t, sizeof t)) send(glUniform4fv, p->tfactor, 1, t);
    }
    if (p->fogColor >= 0) {
        float c[4];
        color(rs[RS_FOGCOLOR], c);
        // The comparison covers red, green and blue only; a change of the fog colour's alpha sends
        // nothing.
        if (changedBytes(up, last.fogColor, c, sizeof last.fogColor)) send(glUniform3fv, p->fogColor, 1, c);
    }
    if (p->alphaRef >= 0) {
        // Kept as an integer of 0 to 255; bits above the low byte are ignored.
        const int32_t ref = static_cast<int32_t>(rs[RS_ALPHAREF] & 0xFF);
        if (!up || last.alphaRef != ref) send(glUniform1i, p->alphaRef, ref);
        last.alphaRef = ref;
    }
    (void)key;
    p->uploaded = true;
    return sent;
}

}  // namespace gfx8::gl
