// The one wipe of the program: a volatile store per byte, which no optimiser may leave out.
#include "core/Wipe.h"

namespace vorn {

void WipeBytes(void* data, std::size_t size) noexcept {
    auto* byte = static_cast<volatile unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-pointer-arithmetic): a raw area by design
        byte[i] = 0;
    }
}

}  // namespace vorn
