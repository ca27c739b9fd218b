#pragma once

// Whole-file access relative to the working directory.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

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

// What tells one version of a file from another without reading it: a file replaced,
// edited in place or truncated by anyone changes at least one of these.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    bool operator==(const FileIdentity&) const = default;
};
// Empty when there is no regular file of that name.
std::optional<FileIdentity> fileIdentity(const std::string& path);
// The identity of a file already opened and stat'ed.
FileIdentity identityOf(const struct stat& st);

// A descriptor closed on every path out.
class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

  private:
    int fd_;
};

// The open temporary file of an atomic write being filled.
class AtomicFileSink {
  public:
    virtual ~AtomicFileSink() = default;
    virtual void write(std::string_view bytes) = 0;
    // Appends length bytes of an open file from offset on, copied inside the kernel
    // where it can; throws FileError when the source ends early.
    virtual void copyFrom(int sourceFd, std::uint64_t offset, std::uint64_t length) = 0;
};

// How a write that is repeated often may go about it.
struct AtomicWriteOptions {
    // Removing the leftovers of killed saves reads the folder: a writer that saves one
    // file again and again does it only at its first save of the file.
    bool removeLeftovers = true;
    // Called with the new file's identity when it is complete on disk, just before the
    // rename; an exception from it abandons the write and leaves the old file.
    std::function<void(const FileIdentity& written)> beforeRename;
};

// writeFileAtomic for content too large to hold in memory: fill writes it piece by
// piece. Returns the identity of the new file as it was renamed into place.
FileIdentity writeFileAtomic(const std::string& path,
                             const std::function<void(AtomicFileSink&)>& fill,
                             const AtomicWriteOptions& options = {});

// Throws the FileError writeFileAtomic would throw before it writes anything, for a file
// it would not replace (read-only, a folder, not a plain file).
void checkWritable(const std::string& path);

// The file a write to path replaces: path itself, or the end of its chain of symbolic
// links (which need not exist yet). Throws FileError for a loop of links.
std::string writeTarget(const std::string& path);

// Puts the folder entry of a file (a new name, a rename) on the disk: 0, or the error.
int syncFolderOf(const std::string& path);

// The full path of a name relative to the working directory (for messages).
std::string absolutePath(const std::string& path);

// The system's reason for a failed file operation, in Russian for the common cases.
std::string systemReason(int error);

}  // namespace zeadc
