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

// Replaces the file atomically: a temporary file in the target's folder, every write
// checked, flushed to disk, renamed over the target, the folder flushed. On any failure
// the old file stays as it was and FileError is thrown. The operator's file is respected:
// - a symbolic link is written through: its target is replaced, in the target's folder;
// - a read-only file (no write permission bit, or no write access) is reported and left;
// - a folder or a device under the name is reported and left;
// - the new file keeps the old one's permissions (and owner, where allowed);
// - temporary files of saves that were killed before their rename are removed.
// Every file the program writes goes through here.
void writeFileAtomic(const std::string& path, const std::string& bytes);

// The file a write to path replaces: path itself, or the end of its chain of symbolic
// links (which need not exist yet). Throws FileError for a loop of links.
std::string writeTarget(const std::string& path);

// The full path of a name relative to the working directory (for messages).
std::string absolutePath(const std::string& path);

// The system's reason for a failed file operation, in Russian for the common cases.
std::string systemReason(int error);

}  // namespace zeadc
