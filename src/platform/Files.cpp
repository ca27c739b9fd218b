#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Errors.h"

namespace zeadc {

namespace {

std::string reason(int error) {
    return std::strerror(error);
}

[[noreturn]] void fail(const std::string& what, const std::string& path, int error) {
    throw FileError(what + " \"" + absolutePath(path) + "\". " + reason(error));
}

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

// Removes the temporary file unless it was renamed into place.
class TempFile {
  public:
    explicit TempFile(std::string path) : path_(std::move(path)) {}
    ~TempFile() {
        if (!committed_) ::unlink(path_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    void commit() { committed_ = true; }

  private:
    std::string path_;
    bool committed_ = false;
};

void writeAll(int fd, std::string_view bytes, const std::string& path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("Ошибка записи в файл", path, errno);
        }
        if (n == 0) fail("Ошибка записи в файл", path, ENOSPC);
        done += static_cast<std::size_t>(n);
    }
}

FileIdentity identityOf(const struct stat& st) {
    FileIdentity id;
    id.device = static_cast<std::uint64_t>(st.st_dev);
    id.inode = static_cast<std::uint64_t>(st.st_ino);
    id.size = static_cast<std::uint64_t>(st.st_size);
    id.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.changedNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return id;
}

// Collects small writes into whole blocks; copies from other files inside the kernel.
class BufferedSink final : public AtomicFileSink {
  public:
    BufferedSink(int fd, const std::string& path) : fd_(fd), path_(path) {}
    void write(std::string_view bytes) override {
        if (buffer_.size() + bytes.size() > kBlock) flush();
        if (bytes.size() >= kBlock) {
            writeAll(fd_, bytes, path_);
            return;
        }
        buffer_.append(bytes);
    }
    void copyFrom(int sourceFd, std::uint64_t offset, std::uint64_t length) override {
        flush();
        auto from = static_cast<off_t>(offset);
        while (length > 0) {
            const ssize_t n = ::copy_file_range(sourceFd, &from, fd_, nullptr, length, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 &&
                (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
                copyByReading(sourceFd, from, length);
                return;
            }
            if (n < 0) fail("Ошибка записи в файл", path_, errno);
            if (n == 0) fail("Ошибка чтения файла", path_, ENODATA);
            length -= static_cast<std::uint64_t>(n);
        }
    }
    void flush() {
        writeAll(fd_, buffer_, path_);
        buffer_.clear();
    }

  private:
    static constexpr std::size_t kBlock = 1 << 16;

    void copyByReading(int sourceFd, off_t from, std::uint64_t length) {
        char block[kBlock];
        while (length > 0) {
            const ssize_t n =
                ::pread(sourceFd, block, std::min<std::uint64_t>(length, sizeof block), from);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) fail("Ошибка чтения файла", path_, errno);
            if (n == 0) fail("Ошибка чтения файла", path_, ENODATA);
            writeAll(fd_, std::string_view(block, static_cast<std::size_t>(n)), path_);
            from += n;
            length -= static_cast<std::uint64_t>(n);
        }
    }

    int fd_;
    const std::string& path_;
    std::string buffer_;
};

std::string folderOf(const std::string& path) {
    const auto parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

}  // namespace

std::string absolutePath(const std::string& path) {
    std::error_code ec;
    const auto abs = std::filesystem::absolute(path, ec);
    return ec ? path : abs.lexically_normal().string();
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string readWholeFile(const std::string& path) {
    return readFilePrefix(path, std::string().max_size());
}

std::string readFilePrefix(const std::string& path, std::size_t maxBytes) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) fail("Не удаётся открыть файл", path, errno);
    std::string out;
    char buffer[65536];
    while (out.size() < maxBytes) {
        const std::size_t want = std::min(sizeof buffer, maxBytes - out.size());
        const ssize_t n = ::read(fd.get(), buffer, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("Ошибка чтения файла", path, errno);
        }
        if (n == 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

std::optional<FileIdentity> fileIdentity(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return identityOf(st);
}

void writeFileAtomic(const std::string& path, const std::string& bytes) {
    writeFileAtomic(path, [&](AtomicFileSink& sink) { sink.write(bytes); });
}

FileIdentity writeFileAtomic(const std::string& path,
                             const std::function<void(AtomicFileSink&)>& fill) {
    const std::string folder = folderOf(path);
    std::string tempName = path + ".tmp-XXXXXX";
    Fd fd(::mkostemp(tempName.data(), O_CLOEXEC));
    if (fd.get() < 0) fail("Не удаётся создать файл", path, errno);
    TempFile temp(tempName);

    // mkstemp makes the file private; give it the usual permissions under the umask.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat existing {};
    const mode_t mode =
        ::stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : (0666 & ~mask);
    ::fchmod(fd.get(), mode);

    BufferedSink sink(fd.get(), path);
    fill(sink);
    sink.flush();
    if (::fsync(fd.get()) != 0) fail("Ошибка записи в файл", path, errno);
    struct stat written {};
    if (::fstat(fd.get(), &written) != 0) fail("Ошибка записи в файл", path, errno);
    if (::close(fd.release()) != 0) fail("Ошибка записи в файл", path, errno);
    if (::rename(tempName.c_str(), path.c_str()) != 0) fail("Не удаётся создать файл", path, errno);
    temp.commit();

    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
    // The rename changes the inode's change time, so it is read once more by the new name.
    if (auto now = fileIdentity(path); now && now->inode == written.st_ino) return *now;
    return identityOf(written);
}

}  // namespace zeadc
