/*
 * Logs executor calls and compares the log with patterns. Note copies a call into an Entry if the
 * filter lets it through, then hands it to the inner executor either way. The small builders such
 * as Op and RS make Patterns, Matches compares one with one Entry, and the three Match functions
 * apply it over a whole log. Failures carry the log as text, for which entries and patterns share
 * describe.
 */
#include "platform/gfx8/rec/recorder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace gfx8::rec {

namespace {

// A state's number and the name that stands for it in formatted logs.
struct Named {
    uint32_t value;
    const char* name;
};

// Used for text only: a state not listed here still matches in patterns and is printed as a
// number.
constexpr Named kRenderStates[] = {
    {RS_ZENABLE, "ZENABLE"},
    {RS_FILLMODE, "FILLMODE"},
    {RS_SHADEMODE, "SHADEMODE"},
    {RS_ZWRITEENABLE, "ZWRITEENABLE"},
    {RS_ALPHATESTENABLE, "ALPHATESTENABLE"},
    {RS_LASTPIXEL, "LASTPIXEL"},
    {RS_SRCBLEND, "SRCBLEND"},
    {RS_DESTBLEND, "DESTBLEND"},
    {RS_CULLMODE, "CULLMODE"},
    {RS_ZFUNC, "ZFUNC"},
    {RS_ALPHAREF, "ALPHAREF"},
    {RS_ALPHAFUNC, "ALPHAFUNC"},
    {RS_DITHERENABLE, "DITHERENABLE"},
    {RS_ALPHABLENDENABLE, "ALPHABLENDENABLE"},
    {RS_FOGENABLE, "FOGENABLE"},
    {RS_SPECULARENABLE, "SPECULARENABLE"},
    {RS_FOGCOLOR, "FOGCOLOR"},
    {RS_FOGTABLEMODE, "FOGTABLEMODE"},
    {RS_FOGSTART, "FOGSTART"},
    {RS_FOGEND, "FOGEND"},
    {RS_FOGDENSITY, "FOGDENSITY"},
    {RS_ZBIAS, "ZBIAS"},
    {RS_RANGEFOGENABLE, "RANGEFOGENABLE"},
    {RS_STENCILENABLE, "STENCILENABLE"},
    {RS_STENCILFAIL, "STENCILFAIL"},
    {RS_STENCILZFAIL, "STENCILZFAIL"},
    {RS_STENCILPASS, "STENCILPASS"},
    {RS_STENCILFUNC, "STENCILFUNC"},
    {RS_STENCILREF, "STENCILREF"},
    {RS_STENCILMASK, "STENCILMASK"},
    {RS_STENCILWRITEMASK, "STENCILWRITEMASK"},
    {RS_TEXTUREFACTOR, "TEXTUREFACTOR"},
    {RS_CLIPPING, "CLIPPING"},
    {RS_LIGHTING, "LIGHTING"},
    {RS_AMBIENT, "AMBIENT"},
    {RS_FOGVERTEXMODE, "FOGVERTEXMODE"},
    {RS_COLORVERTEX, "COLORVERTEX"},
    {RS_LOCALVIEWER, "LOCALVIEWER"},
    {RS_NORMALIZENORMALS, "NORMALIZENORMALS"},
    {RS_DIFFUSEMATERIALSOURCE, "DIFFUSEMATERIALSOURCE"},
    {RS_SPECULARMATERIALSOURCE, "SPECULARMATERIALSOURCE"},
    {RS_AMBIENTMATERIALSOURCE, "AMBIENTMATERIALSOURCE"},
    {RS_EMISSIVEMATERIALSOURCE, "EMISSIVEMATERIALSOURCE"},
    {RS_VERTEXBLEND, "VERTEXBLEND"},
    {RS_SOFTWAREVERTEXPROCESSING, "SOFTWAREVERTEXPROCESSING"},
    {RS_INDEXEDVERTEXBLENDENABLE, "INDEXEDVERTEXBLENDENABLE"},
    {RS_COLORWRITEENABLE, "COLORWRITEENABLE"},
};

constexpr Named kStageStates[] = {
    {TSS_COLOROP, "COLOROP"},
    {TSS_COLORARG1, "COLORARG1"},
    {TSS_COLORARG2, "COLORARG2"},
    {TSS_ALPHAOP, "ALPHAOP"},
    {TSS_ALPHAARG1, "ALPHAARG1"},
    {TSS_ALPHAARG2, "ALPHAARG2"},
    {TSS_TEXCOORDINDEX, "TEXCOORDINDEX"},
    {TSS_ADDRESSU, "ADDRESSU"},
    {TSS_ADDRESSV, "ADDRESSV"},
    {TSS_BORDERCOLOR, "BORDERCOLOR"},
    {TSS_MAGFILTER, "MAGFILTER"},
    {TSS_MINFILTER, "MINFILTER"},
    {TSS_MIPFILTER, "MIPFILTER"},
    {TSS_MIPMAPLODBIAS, "MIPMAPLODBIAS"},
    {TSS_MAXMIPLEVEL, "MAXMIPLEVEL"},
    {TSS_MAXANISOTROPY, "MAXANISOTROPY"},
    {TSS_TEXTURETRANSFORMFLAGS, "TEXTURETRANSFORMFLAGS"},
    {TSS_ADDRESSW, "ADDRESSW"},
    {TSS_COLORARG0, "COLORARG0"},
    {TSS_ALPHAARG0, "ALPHAARG0"},
    {TSS_RESULTARG, "RESULTARG"},
};

// Null when the value is not in the table, which makes appendWord fall back to a number.
template <size_t N>
const char* nameIn(const Named (&table)[N], uint32_t v) {
    for (const Named& n : table)
        if (n.value == v) return n.name;
    return nullptr;
}

// The argument that a state name replaces: SetRenderState's first,
// SetTextureStageState's second.
int namedArg(Method m) {
    if (m == Method::SetRenderState) return 0;
    if (m == Method::SetTextureStageState) return 1;
    // No argument index is negative, so -1 leaves all words of other methods as numbers.
    return -1;
}

// Words from 0x10000 up are printed in hex, since they are often colours or float bits: 65535
// stays 65535, 65536 becomes 0x10000, and the bits of 1.0f become 0x3F800000.
void appendWord(std::string* out, Method m, size_t i, uint32_t v) {
    char buf[32];
    const char* name = nullptr;
    if (static_cast<int>(i) == namedArg(m))
        name = m == Method::SetRenderState ? nameIn(kRenderStates, v) : nameIn(kStageStates, v);
    if (name)
        out->append(name);
    else if (v >= 0x10000)
        std::snprintf(buf, sizeof buf, "0x%X", v), out->append(buf);
    else
        std::snprintf(buf, sizeof buf, "%u", v), out->append(buf);
}

// Builds text such as "SetTexture(0, *)", where the star is a word that matches anything. Payloads
// show only their size, so two calls differing in payload bytes alone can read the same.
std::string describe(Method m, const std::vector<Arg>& args, size_t dataBytes, bool withData) {
    std::string s = exec_MethodName(m);
    s += '(';
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) s += ", ";
        if (args[i].any)
            s += '*';
        else
            appendWord(&s, m, i, args[i].value);
    }
    s += ')';
    if (withData) s += " +" + std::to_string(dataBytes) + " bytes";
    return s;
}

}  // namespace

// The argument words and payload are copied, so the log does not depend on the caller's memory
// after the call.
void Recorder::Note(const gfx8::Call& call) {
    if (filter_.empty() || std::find(filter_.begin(), filter_.end(), call.method) != filter_.end()) {
        Entry e{call.method, std::vector<uint32_t>(call.args, call.args + call.argc), {}};
        // A null or zero-sized payload leaves data empty; the log does not tell the two apart.
        if (call.data && call.dataBytes) {
            const uint8_t* p = static_cast<const uint8_t*>(call.data);
            e.data.assign(p, p + call.dataBytes);
        }
        log_.push_back(std::move(e));
    }
    // This stands outside the filter test: filtering thins the log, not what the inner executor
    // sees.
    inner_->Note(call);
}

// Gives the bits of the float, not its rounded value, to compare with float arguments stored as
// words: 1.0f gives 0x3F800000.
uint32_t FloatArg(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// hasData is false, so the pattern matches whatever payload the call had.
Pattern Op(Method m, std::initializer_list<Arg> args) { return {m, std::vector<Arg>(args), {}, false}; }

// hasData is set even for zero bytes; such a pattern matches only a call logged without a payload.
Pattern CallWithData(Method m, std::initializer_list<Arg> args, const void* data, uint32_t bytes) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    return {m, std::vector<Arg>(args), std::vector<uint8_t>(p, p + bytes), true};
}

Pattern RS(uint32_t state, Arg value) { return Op(Method::SetRenderState, {state, value}); }
Pattern TSS(uint32_t stage, uint32_t type, Arg value) {
    return Op(Method::SetTextureStageState, {stage, type, value});
}
Pattern Tex(uint32_t stage, Arg texture) { return Op(Method::SetTexture, {stage, texture}); }

// The pattern's words are compared with the front of the entry's, so SetTexture with stage 0 alone
// matches any texture on that stage.
bool Matches(const Entry& e, const Pattern& p) {
    // An entry with fewer words than the pattern is refused here, which also keeps e.args[i] in
    // range below.
    if (e.method != p.method || p.args.size() > e.args.size()) return false;
    for (size_t i = 0; i < p.args.size(); ++i)
        if (!p.args[i].any && p.args[i].value != e.args[i]) return false;
    return !p.hasData || p.data == e.data;
}

std::string FormatEntry(const Entry& e) {
    // Each word converts to an Arg with any unset, so entries never print a star.
    std::vector<Arg> args(e.args.begin(), e.args.end());
    return describe(e.method, args, e.data.size(), !e.data.empty());
}

std::string FormatPattern(const Pattern& p) { return describe(p.method, p.args, p.data.size(), p.hasData); }

std::string FormatLog(const std::vector<Entry>& log) {
    std::string s;
    for (size_t i = 0; i < log.size(); ++i) s += "  " + std::to_string(i) + ": " + FormatEntry(log[i]) + "\n";
    return s;
}

// One pass suffices: taking the earliest match for each pattern leaves the most log for those
// after it. Each entry serves at most one pattern, so A, A needs two A calls. An empty pattern
// list succeeds on any log.
MatchResult MatchInOrder(const std::vector<Entry>& log, const std::vector<Pattern>& patterns) {
    size_t next = 0;
    for (const Entry& e : log)
        if (next < patterns.size() && Matches(e, patterns[next])) ++next;
    if (next == patterns.size()) return {true, {}};
    // next counts the patterns matched so far, so it is also the index of the first one not found.
    return {false, "call " + std::to_string(next) + " of the pattern, " + FormatPattern(patterns[next]) +
                       ", not found in order in the log:\n" + FormatLog(log)};
}

MatchResult MatchExactly(const std::vector<Entry>& log, const std::vector<Pattern>& patterns) {
    // The shared part is compared before the lengths, so a missing or extra call in the middle is
    // reported where the log first departs from the patterns, not just as a wrong count.
    const size_t n = std::min(log.size(), patterns.size());
    for (size_t i = 0; i < n; ++i)
        if (!Matches(log[i], patterns[i]))
            return {false, "call " + std::to_string(i) + " is " + FormatEntry(log[i]) + ", expected " +
                               FormatPattern(patterns[i]) + "; the log:\n" + FormatLog(log)};
    if (log.size() != patterns.size())
        return {false, "the log has " + std::to_string(log.size()) + " calls, expected " +
                           std::to_string(patterns.size()) + ":\n" + FormatLog(log)};
    return {true, {}};
}

// Stops at the earliest offending call and names the pattern it matched. An empty log or an empty
// pattern list passes.
MatchResult MatchNoneOf(const std::vector<Entry>& log, const std::vector<Pattern>& patterns) {
    for (size_t i = 0; i < log.size(); ++i)
        for (const Pattern& p : patterns)
            if (Matches(log[i], p))
                return {false, "call " + std::to_string(i) + ", " + FormatEntry(log[i]) + ", matches " +
                                   FormatPattern(p) + "; the log:\n" + FormatLog(log)};
    return {true, {}};
}

}  // namespace gfx8::rec
