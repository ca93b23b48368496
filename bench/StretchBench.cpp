// The stretch a themed progress bar is drawn with, timed alone: HALFTONE against COLORONCOLOR.
//
// Usage: stretch_bench.exe [REPEATS]   (default 50)
//
// A themed bar's parts are small bitmaps that the theme stretches to the bar's size; under Wine
// nearly all of a bar's paint is one such stretch in HALFTONE mode. This times a 51 x 15 image
// stretched to 519 x 15 (the fill of the fetcher's bar at 96 dpi) between two 32-bit DIB
// sections, in HALFTONE and in COLORONCOLOR mode, and prints "key value" lines: the medians in
// microseconds and the pointer size, so that a 32-bit and a 64-bit build can be set side by side.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <vector>

#include "bench/Microseconds.h"

namespace {

constexpr int kSourceWidth = 51;
constexpr int kTargetWidth = 519;
constexpr int kHeight = 15;

using vorn::bench::NowUs;

// A 32-bit top-down DIB section of the given size, filled with a pattern, so that the stretch
// has something to interpolate.
HBITMAP MakePatternDib(HDC dc, int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bits != nullptr) {
        std::vector<DWORD> pattern(static_cast<std::size_t>(width) *
                                   static_cast<std::size_t>(height));
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            pattern[i] = (static_cast<DWORD>(i) * 2654435761U) & 0x00FFFFFFU;
        }
        std::memcpy(bits, pattern.data(), pattern.size() * sizeof(DWORD));
    }
    return bitmap;
}

// A memory DC holding such a DIB section; freed with the object.
class DibDc {
public:
    DibDc(int width, int height)
        : dc_(CreateCompatibleDC(nullptr)),
          bitmap_(MakePatternDib(dc_, width, height)),
          old_(SelectObject(dc_, bitmap_)) {}
    ~DibDc() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    DibDc(const DibDc&) = delete;
    DibDc& operator=(const DibDc&) = delete;
    DibDc(DibDc&&) = delete;
    DibDc& operator=(DibDc&&) = delete;
    [[nodiscard]] HDC Dc() const { return dc_; }

private:
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
};

double MedianStretchUs(int mode, long repeats) {
    const DibDc source(kSourceWidth, kHeight);
    const DibDc target(kTargetWidth, kHeight);
    SetStretchBltMode(target.Dc(), mode);
    SetBrushOrgEx(target.Dc(), 0, 0, nullptr);  // as HALFTONE mode asks
    std::vector<double> times;
    for (long i = 0; i < repeats; ++i) {
        const double start = NowUs();
        StretchBlt(target.Dc(), 0, 0, kTargetWidth, kHeight, source.Dc(), 0, 0, kSourceWidth,
                   kHeight, SRCCOPY);
        GdiFlush();
        times.push_back(NowUs() - start);
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

}  // namespace

int main(int argc, char** argv) {
    long repeats = 50;
    if (argc > 1) {
        char* end = nullptr;
        repeats = std::strtol(argv[1], &end, 10);
        if (end == argv[1] || *end != '\0' || repeats < 1 || repeats > 100000) {
            std::cerr << "Usage: stretch_bench.exe [REPEATS]\n";
            return 1;
        }
    }
    std::cout << std::fixed << std::setprecision(1);
    std::cout << "pointer_bits " << sizeof(void*) * 8 << '\n';
    std::cout << "halftone_us " << MedianStretchUs(HALFTONE, repeats) << '\n';
    std::cout << "coloroncolor_us " << MedianStretchUs(COLORONCOLOR, repeats) << '\n';
    return 0;
}
