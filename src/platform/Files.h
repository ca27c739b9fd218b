#pragma once

// Whole-file access relative to the working directory.

#include <optional>
#include <string>

namespace zeadc {

bool fileExists(const std::string& path);

// Reads the whole file; throws FileError naming the path and the reason.
std::string readWholeFile(const std::string& path);
// Reads at most maxBytes from the start of the file (a fixed-size record).
std::string readFilePrefix(const std::string& path, std::size_t maxBytes);

// Replaces the file atomically: a temporary file in the same folder, every write
// checked, flushed to disk, renamed over the target, the folder flushed. On any
// failure the old file stays as it was and FileError is thrown.
void writeFileAtomic(const std::string& path, const std::string& bytes);

// The full path of a name relative to the working directory (for messages).
std::string absolutePath(const std::string& path);

}  // namespace zeadc
