// A test program that overflows its stack, so that a crash can never pass for a run under Wine.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <limits>

namespace {

// Each frame holds a page the compiler cannot drop, and the call is no tail call; the limit is
// beyond any stack, so the recursion only ends when the stack does.
std::size_t Descend(std::size_t depth, std::size_t limit) {  // NOLINT(misc-no-recursion): the test
    std::array<volatile char, 4096> page{};
    page.at(depth % page.size()) = static_cast<char>(depth);
    if (depth >= limit) {
        return depth;
    }
    return Descend(depth + 1, limit) + static_cast<std::size_t>(page.at(depth % page.size()));
}

TEST(StackOverflow, RecursesUntilTheStackEnds) {
    // Read at run time, so that the compiler cannot see the recursion's end.
    volatile std::size_t limit = std::numeric_limits<std::size_t>::max();
    EXPECT_GT(Descend(0, limit), 0U);
}

}  // namespace
