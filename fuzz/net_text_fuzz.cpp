// Splits untrusted lines into words and copies them bounded: the first
// bytes choose the output size, the word limit and the copy bound. Every
// word lies inside the output, terminated, and no write passes the sizes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "net/net_msg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const uint32_t outSize = data[0] + 1u;
    const int32_t maxWords = data[1] % 40;
    const int32_t bound = static_cast<int32_t>(data[2]) - 8;
    const std::vector<char> line(data + 3, data + size);
    std::vector<char> text(line);
    text.push_back(0);

    std::vector<char> out(outSize);
    std::vector<char*> words(maxWords ? maxWords : 1);
    const int32_t n = net_SplitArgs(text.data(), out.data(), outSize, maxWords ? words.data() : nullptr, maxWords);
    fuzz_Check(n >= 0 && n <= maxWords);
    for (int32_t i = 0; i < n; ++i) {
        fuzz_Check(words[i] >= out.data() && words[i] < out.data() + outSize);
        const size_t room = static_cast<size_t>(out.data() + outSize - words[i]);
        fuzz_Check(memchr(words[i], 0, room) != nullptr);
        fuzz_Check(memchr(words[i], '"', strlen(words[i])) == nullptr);
        if (i > 0) fuzz_Check(words[i] > words[i - 1]);
    }

    const size_t room = bound < 1 ? 1 : static_cast<size_t>(bound);
    std::vector<char> copy(room, 'x');
    net_StrCopyBounded(copy.data(), text.data(), bound);
    if (bound >= 1) {
        const size_t length = strlen(copy.data());
        fuzz_Check(length < room && length <= strlen(text.data()));
        fuzz_Check(memcmp(copy.data(), text.data(), length) == 0);
    } else {
        fuzz_Check(copy[0] == 'x');
    }
    fuzz_Check(net_StrEqualNoCase(text.data(), text.data()) == 1);
    return 0;
}
