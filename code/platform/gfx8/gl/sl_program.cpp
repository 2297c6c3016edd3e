/*
 * Turns pairs of shader codes and fixed-function keys into linked GL programs and keeps their
 * uniforms up to date. CodeOf maps a shader handle to an id shared by all handles with the same
 * words; the ids go into an SlKey, Find returns the program for it, and sl_UploadUniforms sends
 * the constants that changed. Codes are counted by handle, and when the last handle goes, release
 * deletes the code and the programs built from it. Building and deleting programs are GL calls, so
 * they need the context current.
 */
#include "platform/gfx8/gl/sl_program.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/gfx8/gl/ff_glsl.h"
#include "platform/gfx8/gl/gl_shader.h"

namespace gfx8::gl {

// The hash copies the key four bytes at a time; with another size the last copy would read past
// its end.
static_assert(sizeof(SlKey) % 4 == 0);

// Hashes the key's raw bytes, and Equal compares them the same way. Any padding and the pad field
// count too, so a key must be zeroed before it is filled or equal keys will miss each other.
size_t SlProgramCache::Hash::operator()(const SlKey& k) const {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&k);
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (size_t i = 0; i < sizeof k; i += 4) {
        uint32_t w;
        std::memcpy(&w, p + i, 4);
        h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 29;
    }
    return static_cast<size_t>(h);
}

bool SlProgramCache::Equal::operator()(const SlKey& a, const SlKey& b) const {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

SlProgramCache::~SlProgramCache() { Clear(); }

// nextId_ is not reset, so an id handed out before Clear is not given to other code afterwards.
void SlProgramCache::Clear() {
    for (auto& [key, p] : programs_)
        if (p->ff.program) glDeleteProgram(p->ff.program);
    programs_.clear();
    codes_.clear();
    handles_[0].clear();
    handles_[1].clear();
    last_ = nullptr;
}

uint32_t SlProgramCache::CodeOf(bool pixel, uint32_t handle, const std::vector<uint32_t>& code,
                                GLuint* current) {
    auto& table = handles_[pixel];
    auto it = table.find(handle);
    if (it != table.end()) {
        // The words are compared on every call, because a handle alone does not prove that the
        // code is unchanged.
        if (it->second.code->words == code) return it->second.id;
        // A handle of another device, or one the core reused without our
        // hearing of the delete.
        const uint32_t old = it->second.id;
        table.erase(it);
        release(old, current);
    }
    uint32_t id = 0;
    Code* found = nullptr;
    // Identical code shares one id, whichever handle or shader kind brought it, so programs
    // already built for it are found again.
    for (auto& [cid, c] : codes_)
        if (c->words == code) {
            id = cid;
            found = c.get();
            break;
        }
    if (!found) {
        auto c = std::make_unique<Code>();
        c->words = code;
        std::string why;
        shader::ir_Decode(code.data(), code.size(), &c->program, &why);  // the core checked it
        id = nextId_++;
        found = c.get();
        codes_.emplace(id, std::move(c));
    }
    ++found->handles;
    table.emplace(handle, Handle{id, found});
    return id;
}

const shader::Program& SlProgramCache::Program(uint32_t id) const { return codes_.at(id)->program; }

void SlProgramCache::ForgetHandle(bool pixel, uint32_t handle, GLuint* current) {
    auto& table = handles_[pixel];
    auto it = table.find(handle);
    if (it == table.end()) return;
    const uint32_t id = it->second.id;
    table.erase(it);
    release(id, current);
}

// Drops one handle's hold on a code. At zero the code goes, with every program that uses it as
// either half; *current is zeroed if it named one of them, so the caller does not take a deleted
// program for the bound one.
void SlProgramCache::release(uint32_t id, GLuint* current) {
    auto c = codes_.find(id);
    if (c == codes_.end() || --c->second->handles > 0) return;
    codes_.erase(c);
    std::erase_if(programs_, [&](const auto& e) {
        if (e.first.vs != id && e.first.ps != id) return false;
        const GLuint name = e.second->ff.program;
        if (name) glDeleteProgram(name);
        if (current && name && *current == name) *current = 0;
        return true;
    });
    // last_ may point at a program just erased, so the shortcut in Find must not survive.
    last_ = nullptr;
}

// Repeated lookups of one key skip the hash. The pointer stays good while the map grows, since the
// map holds unique_ptrs, but not past a release of its codes or Clear.
SlProgram* SlProgramCache::Find(const SlKey& key) {
    if (last_ && Equal{}(key, lastKey_)) return last_;
    auto it = programs_.find(key);
    // A program that failed to build is stored too, so the same key is not compiled again on each
    // draw.
    if (it == programs_.end()) it = programs_.emplace(key, build(key)).first;
    lastKey_ = key;
    last_ = it->second.get();
    return last_;
}

std::unique_ptr<SlProgram> SlProgramCache::build(const SlKey& key) {
    const auto start = std::chrono::steady_clock::now();
    auto p = std::make_unique<SlProgram>();
    if (key.vs)
        shader::glsl_VertexSource(Program(key.vs), &vs_);
    else
        ff_VertexSource(key.ff, &vs_);
    if (key.ps)
        shader::glsl_PixelSource(Program(key.ps), key.target, &fs_);
    else
        ff_FragmentSource(key.ff, &fs_);
    const GLuint prog = gl_BuildProgram(vs_.c_str(), fs_.c_str(), "translated shader");
    if (prog) {
        ff_LocateUniforms(&p->ff, prog, key.ff);
        char name[16];
        // A fixed-function half gets -1 throughout, so uploadTable finds nothing to send for it.
        for (int i = 0; i < 96; ++i) {
            std::snprintf(name, sizeof name, "c[%d]", i);
            p->vsConstants[i] = key.vs ? glGetUniformLocation(prog, name) : -1;
        }
        for (int i = 0; i < 8; ++i) {
            std::snprintf(name, sizeof name, "cp[%d]", i);
            p->psConstants[i] = key.ps ? glGetUniformLocation(prog, name) : -1;
        }
    }
    ++stats_.programs;
    stats_.buildMs +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return p;
}

namespace {

// The first and last register in which two constant tables differ; false
// when they are the same.
bool changedRange(const float (*last)[4], const float (*now)[4], uint32_t count, uint32_t* first,
                  uint32_t* end) {
    // end is one past the last difference: if registers 2 and 5 of 8 differ, the result is first
    // 2, end 6. The comparison is by bits, so 0.0 and -0.0 count as different.
    uint32_t a = 0;
    while (a < count && std::memcmp(last[a], now[a], 16) == 0) ++a;
    if (a == count) return false;
    uint32_t b = count;
    while (b > a && std::memcmp(last[b - 1], now[b - 1], 16) == 0) --b;
    *first = a, *end = b;
    return true;
}

// Sends the registers from the first that changed to the last that did,
// starting at the first of them the program reads.
uint32_t uploadTable(const GLint* locations, bool* uploaded, float (*last)[4], const float (*now)[4],
                     uint32_t count) {
    // Before the first upload the last table does not tell what the program holds, so the whole
    // range is taken.
    uint32_t first = 0, end = count;
    if (*uploaded && !changedRange(last, now, count, &first, &end)) return 0;
    // The copy is made before unread registers are skipped, so that they do not show up as changed
    // again next time.
    std::memcpy(last[first], now[first], (end - first) * 16);
    *uploaded = true;
    while (first < end && locations[first] < 0) ++first;
    if (first == end) return 0;
    // One call covers the rest of the range. With registers 2 to 5 changed and 2 unread, it starts
    // at 3 and sends three.
    glUniform4fv(locations[first], static_cast<GLsizei>(end - first), &now[first][0]);
    return 1;
}

}  // namespace

// glUniform calls write to the program in use, so p's program must be bound before this is called.
uint32_t sl_UploadUniforms(SlProgram* p, const SlKey& key, const DeviceState& s) {
    uint32_t sent = ff_UploadUniforms(&p->ff, key.ff, s);
    sent += uploadTable(p->vsConstants, &p->vsUploaded, p->vsLast, s.vertexConstants, 96);
    sent += uploadTable(p->psConstants, &p->psUploaded, p->psLast, s.pixelConstants, 8);
    return sent;
}

}  // namespace gfx8::gl
