// Looks into every block the program frees, while armed, for a secret left in it.
#pragma once

#include <cstddef>
#include <string_view>

namespace vorn::test {

// The program linked with this replaces operator new and delete: each block freed while armed is
// searched for the secret, as its bytes stand (ANSI or UTF-8) and in UTF-16, before it goes.
// One scan at a time; the secret is copied, at most kMaxSecret bytes.
inline constexpr std::size_t kMaxSecret = 64;
void ArmFreedBlockScan(std::string_view secret);
// Disarms; returns how many freed blocks still held the secret.
std::size_t DisarmFreedBlockScan();

// The password of the tests: longer than a string holds in itself, so that every copy of it is a
// block of its own.
inline constexpr std::string_view kSecret = "Pw#Sentinel-93-long-enough-for-the-heap";
// What the scan looks for: a copy cut or overwritten at either end (a closing NUL, an emptied
// string's first byte) still shows it.
inline constexpr std::string_view kMark = kSecret.substr(4, 30);

}  // namespace vorn::test
