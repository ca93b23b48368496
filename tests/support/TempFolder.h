// A scratch folder for one test, removed with everything in it when the test ends; portable.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace vorn::test {

class TempFolder {
public:
    // A fresh folder under the user's temporary folder, its name `stem` and a random number.
    // The Windows tests keep the default stem, which holds a space, so that paths built on it
    // need their quoting right.
    explicit TempFolder(std::string_view stem = "vorn test ") {
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        std::random_device random;
        // create_directory says false for a folder that is there already: another test's.
        for (unsigned attempt = 0;; ++attempt) {
            path_ = base /
                    (std::string(stem) + std::to_string(random()) + "_" + std::to_string(attempt));
            if (std::filesystem::create_directory(path_)) {
                break;
            }
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    TempFolder(TempFolder&&) = delete;
    TempFolder& operator=(TempFolder&&) = delete;
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    [[nodiscard]] const std::filesystem::path& Path() const { return path_; }

    // Writes `content` byte for byte at `relative` (UTF-8), making the folders on the way, and
    // returns the file's full path. A file that cannot be written fails the test at once.
    std::filesystem::path Write(std::string_view relative, std::string_view content) const {
        std::filesystem::path file =
            path_ / std::filesystem::path(std::u8string(relative.begin(), relative.end()));
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        out.close();
        if (!out) {
            throw std::runtime_error("could not write " + std::string(relative));
        }
        return file;
    }

private:
    std::filesystem::path path_;
};

}  // namespace vorn::test
