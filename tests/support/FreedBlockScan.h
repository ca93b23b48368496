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

}  // namespace vorn::test
