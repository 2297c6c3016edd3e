// Parses untrusted words as a vertex declaration and as FVF codes, and
// checks that every element of an accepted layout lies inside its stride.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gfx8/core/vertex_format.h"

using namespace gfx8;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void checkLayout(const VertexLayout& l) {
    check(l.count <= kMaxVertexElements);
    for (uint32_t i = 0; i < l.count; ++i) {
        const uint32_t size = vfmt_TypeSize(l.elements[i].type);
        check(size > 0);
        check(l.elements[i].offset + size <= l.stride);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t n = size / 4;
    std::vector<uint32_t> tokens(n);
    if (n) std::memcpy(tokens.data(), data, n * 4);
    VertexDeclaration d;
    for (uint32_t maxRegister : {16u, 17u})
        if (vfmt_ParseDeclaration(tokens.data(), tokens.size(), maxRegister, &d) == OK) checkLayout(d.layout);
    for (uint32_t fvf : tokens) {
        VertexLayout l;
        if (vfmt_ParseFvf(fvf, &l) == OK) {
            checkLayout(l);
            check(vfmt_FvfSize(fvf) == l.stride);
        } else {
            check(vfmt_FvfSize(fvf) == 0);
        }
    }
    return 0;
}
