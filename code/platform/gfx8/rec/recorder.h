// The recorder: an executor that logs every call the device core accepted,
// as {method, argument words, payload bytes}, and passes everything on to
// the executor it wraps. Tests match the log "in order" (the patterns
// appear in that order, other calls between them allowed), "exactly" (the
// whole log, call for call) and "none of" (no call matches any pattern).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/gfx8/core/executor.h"
#include "platform/gfx8/null/null_executor.h"

namespace gfx8::rec {

struct Entry {
    Method method;
    std::vector<uint32_t> args;
    std::vector<uint8_t> data;
    bool operator==(const Entry&) const = default;
};

class Recorder final : public Executor {
public:
    // inner: the executor that does the work (not owned); null wraps a
    // null executor of its own.
    explicit Recorder(Executor* inner = nullptr) : inner_(inner ? inner : &null_) {}

    void SetInner(Executor* inner) { inner_ = inner ? inner : &null_; }
    const std::vector<Entry>& Log() const { return log_; }
    void ClearLog() { log_.clear(); }
    // Only these methods are logged from now on; an empty list logs all.
    void SetFilter(std::initializer_list<Method> methods) { filter_.assign(methods); }

    const char* Name() const override { return "recorder"; }
    void Note(const gfx8::Call& call) override;
    int32_t OpenDevice(Device* d) override { return inner_->OpenDevice(d); }
    void CloseDevice(Device* d) override { inner_->CloseDevice(d); }
    int32_t ResetDevice(Device* d) override { return inner_->ResetDevice(d); }
    bool WindowSize(WindowHandle w, uint32_t* width, uint32_t* height) override {
        return inner_->WindowSize(w, width, height);
    }
    int32_t CreateResource(Resource* r) override { return inner_->CreateResource(r); }
    void DestroyResource(Resource* r) override { inner_->DestroyResource(r); }
    void Upload(const UploadRange& range) override { inner_->Upload(range); }
    void ReadBack(Surface* s, const Rect& rect) override { inner_->ReadBack(s, rect); }
    void CreateShader(bool pixel, uint32_t handle) override { inner_->CreateShader(pixel, handle); }
    void DeleteShader(bool pixel, uint32_t handle) override { inner_->DeleteShader(pixel, handle); }
    void Clear(Device* d, const DeviceState& s, uint32_t count, const ClearRect* rects, uint32_t flags,
               uint32_t color, float z, uint32_t stencil) override {
        inner_->Clear(d, s, count, rects, flags, color, z, stencil);
    }
    void Draw(Device* d, const DeviceState& s, const DrawCall& draw) override { inner_->Draw(d, s, draw); }
    int32_t Present(Device* d, WindowHandle w) override { return inner_->Present(d, w); }

private:
    NullExecutor null_;
    Executor* inner_;
    std::vector<Entry> log_;
    std::vector<Method> filter_;
};

// A pattern word: a value, or any value.
struct Arg {
    Arg(uint32_t v) : value(v) {}  // NOLINT: words are written plainly in patterns
    static Arg Any() {
        Arg a(0);
        a.any = true;
        return a;
    }
    uint32_t value;
    bool any = false;
};
inline const Arg kAny = Arg::Any();
uint32_t FloatArg(float f);

// A call pattern: the method and the first argument words (later words
// are not compared); with hasData the payload must be equal too.
struct Pattern {
    Method method;
    std::vector<Arg> args;
    std::vector<uint8_t> data;
    bool hasData = false;
};

Pattern Op(Method m, std::initializer_list<Arg> args = {});
Pattern CallWithData(Method m, std::initializer_list<Arg> args, const void* data, uint32_t bytes);
Pattern RS(uint32_t state, Arg value);
Pattern TSS(uint32_t stage, uint32_t type, Arg value);
Pattern Tex(uint32_t stage, Arg texture);

bool Matches(const Entry& e, const Pattern& p);

struct MatchResult {
    bool ok;
    std::string message;  // what failed, with the log, when not ok
    explicit operator bool() const { return ok; }
};

MatchResult MatchInOrder(const std::vector<Entry>& log, const std::vector<Pattern>& patterns);
MatchResult MatchExactly(const std::vector<Entry>& log, const std::vector<Pattern>& patterns);
MatchResult MatchNoneOf(const std::vector<Entry>& log, const std::vector<Pattern>& patterns);

// "SetRenderState(ZWRITEENABLE, 1)"; render and texture-stage states by name.
std::string FormatEntry(const Entry& e);
std::string FormatPattern(const Pattern& p);
std::string FormatLog(const std::vector<Entry>& log);

}  // namespace gfx8::rec
