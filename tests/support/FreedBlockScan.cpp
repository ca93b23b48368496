// Replacement operators new and delete that search each freed block for the armed secret.
#include "tests/support/FreedBlockScan.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>

namespace vorn::test {
namespace {

// The block's size stands before it, in a header that keeps the alignment malloc gives.
constexpr std::size_t kHeader = alignof(std::max_align_t) > sizeof(std::size_t)
                                    ? alignof(std::max_align_t)
                                    : sizeof(std::size_t);

// Plain storage only: this runs inside every allocation of the program.
struct Scan {
    bool armed = false;
    std::array<char, kMaxSecret> narrow{};
    std::array<char, kMaxSecret * 2> wide{};  // UTF-16LE of an ASCII secret
    std::size_t length = 0;
    std::size_t hits = 0;
};
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): the allocator's own state
Scan g_scan;

bool Holds(const char* block, std::size_t size, const char* pattern, std::size_t length) {
    const char* end = block + size;
    return length != 0 && std::search(block, end, pattern, pattern + length) != end;
}

void* Allocate(std::size_t size) {
    void* base = std::malloc(size + kHeader);  // NOLINT(cppcoreguidelines-no-malloc)
    if (base == nullptr) {
        return nullptr;
    }
    std::memcpy(base, &size, sizeof(size));
    return static_cast<char*>(base) + kHeader;
}

void Release(void* block) noexcept {
    if (block == nullptr) {
        return;
    }
    char* base = static_cast<char*>(block) - kHeader;
    std::size_t size = 0;
    std::memcpy(&size, base, sizeof(size));
    if (g_scan.armed) {
        const char* bytes = static_cast<const char*>(block);
        if (Holds(bytes, size, g_scan.narrow.data(), g_scan.length) ||
            Holds(bytes, size, g_scan.wide.data(), g_scan.length * 2)) {
            ++g_scan.hits;
        }
    }
    std::free(base);  // NOLINT(cppcoreguidelines-no-malloc)
}

void* AllocateOrThrow(std::size_t size) {
    if (void* block = Allocate(size)) {
        return block;
    }
    throw std::bad_alloc();
}

}  // namespace

void ArmFreedBlockScan(std::string_view secret) {
    g_scan.length = std::min(secret.size(), kMaxSecret);
    std::copy_n(secret.begin(), g_scan.length, g_scan.narrow.begin());
    g_scan.wide.fill('\0');
    for (std::size_t i = 0; i < g_scan.length; ++i) {
        g_scan.wide.at(i * 2) = secret[i];
    }
    g_scan.hits = 0;
    g_scan.armed = true;
}

std::size_t DisarmFreedBlockScan() {
    g_scan.armed = false;
    return g_scan.hits;
}

}  // namespace vorn::test

// NOLINTBEGIN(misc-new-delete-overloads,cert-dcl54-cpp): every form is replaced, as one set
void* operator new(std::size_t size) { return vorn::test::AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return vorn::test::AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
    return vorn::test::Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
    return vorn::test::Allocate(size);
}
void operator delete(void* block) noexcept { vorn::test::Release(block); }
void operator delete[](void* block) noexcept { vorn::test::Release(block); }
void operator delete(void* block, std::size_t /*size*/) noexcept { vorn::test::Release(block); }
void operator delete[](void* block, std::size_t /*size*/) noexcept { vorn::test::Release(block); }
void operator delete(void* block, const std::nothrow_t& /*tag*/) noexcept {
    vorn::test::Release(block);
}
void operator delete[](void* block, const std::nothrow_t& /*tag*/) noexcept {
    vorn::test::Release(block);
}
// NOLINTEND(misc-new-delete-overloads,cert-dcl54-cpp)
