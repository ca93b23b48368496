// Zeroing the program's own copies of a secret before their memory is released.
#pragma once

#include <cstddef>
#include <string>

namespace vorn {

// Zeroes the bytes through a volatile pointer: stores the optimiser must keep, where it may
// drop a memset right before the memory is freed.
void WipeBytes(void* data, std::size_t size) noexcept;

// Zeroes a string's whole buffer, the part past its text included (an earlier, longer text may
// still stand there), and leaves it empty.
template <typename CharT>
void Wipe(std::basic_string<CharT>& text) noexcept {
    // Growing to the capacity never reallocates: the bytes past the text become its own.
    text.resize(text.capacity());
    WipeBytes(text.data(), text.size() * sizeof(CharT));
    text.clear();
}

// Wipes a string when the scope ends, however it ends: for each transient copy of the password
// (a conversion's buffer, a file's bytes, a reader's value).
template <typename CharT>
class WipeOnExit {
public:
    explicit WipeOnExit(std::basic_string<CharT>& text) noexcept : text_(text) {}
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;
    WipeOnExit(WipeOnExit&&) = delete;
    WipeOnExit& operator=(WipeOnExit&&) = delete;
    ~WipeOnExit() { Wipe(text_); }

private:
    std::basic_string<CharT>& text_;
};

}  // namespace vorn
