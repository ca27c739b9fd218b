/*
 * The constructor notes the current directory and moves into a newly made, uniquely named one; the
 * destructor moves back before deleting it with its contents.
 */
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

namespace zeadc::test {

// A fresh folder that becomes the working directory for the test's life.
class TempWorkDir {
  public:
    TempWorkDir() : previous_(std::filesystem::current_path()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zeadc-test-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
        std::filesystem::current_path(path_);
    }
    ~TempWorkDir() {
        // With an error_code these calls report failure without throwing, which a destructor must
        // not do.
        std::error_code ec;
        std::filesystem::current_path(previous_, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempWorkDir(const TempWorkDir&) = delete;
    TempWorkDir& operator=(const TempWorkDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

}  // namespace zeadc::test
