/*
 * Reads whole files or prefixes of them and replaces files by writing a temporary neighbour and
 * renaming it over the target. A write first follows symbolic links to the real target, then
 * checks that the target may be replaced, then fills the temporary file through a buffering sink.
 * The data reaches the disk before the rename, so the name leads to the old content or the
 * complete new one. Guard objects close the descriptor and unlink the temporary file when an
 * exception leaves the write early. Failures become FileError with a Russian reason built from
 * errno, and FileIdentity lets callers recognise the version they wrote.
 */
#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/Errors.h"

namespace zeadc {

namespace {

// Read once: reading it means setting it, and the detail writer's thread writes files while
// the GUI thread does, so a second read could catch the other's momentary zero.
mode_t processUmask() {
    // The initialiser of a local static runs in one thread while others arriving at the same time
    // wait, so the mask is zeroed once per process. A later change of the umask is not seen here.
    static const mode_t mask = [] {
        const mode_t m = ::umask(0);
        ::umask(m);
        return m;
    }();
    return mask;
}

// Bounds the walk along symbolic links so that a loop ends. The last pass must find something that
// is not a link, so a chain of 39 links resolves and one of 40 is refused.
constexpr int kMaxLinkHops = 40;

std::string quoted(const std::string& path) {
    return "\"" + absolutePath(path) + "\"";
}

// shown: the file's name in quotes, as shownName() or quoted() gives it.
[[noreturn]] void failWith(const std::string& what, const std::string& shown,
                           const std::string& reason) {
    throw FileError(what + " " + shown + ". " + reason);
}

// The error code comes in as an argument, so errno is already copied when quoted() makes system
// calls that may change it.
[[noreturn]] void fail(const std::string& what, const std::string& path, int error) {
    failWith(what, quoted(path), systemReason(error));
}

// Removes the temporary file unless it was renamed into place.
class TempFile {
  public:
    explicit TempFile(std::string path) : path_(std::move(path)) {}
    ~TempFile() {
        if (!committed_) ::unlink(path_.c_str());
    }
    // A copy would unlink the same path a second time, possibly while the original still needs the
    // file.
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    void commit() { committed_ = true; }

  private:
    std::string path_;
    bool committed_ = false;
};

// write() may accept only part of the bytes, so the loop goes on from done until everything is
// handed over. An empty view makes no system call.
void writeAll(int fd, std::string_view bytes, const std::string& path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            // A signal arrived before anything was written; the same range is tried again.
            if (errno == EINTR) continue;
            fail("Ошибка записи в файл", path, errno);
        }
        // A write that accepts nothing would make this loop spin forever, so it is reported as a
        // full disk.
        if (n == 0) fail("Ошибка записи в файл", path, ENOSPC);
        done += static_cast<std::size_t>(n);
    }
}

// Collects small writes into whole blocks; copies from other files inside the kernel.
class BufferedSink final : public AtomicFileSink {
  public:
    BufferedSink(int fd, const std::string& path) : fd_(fd), path_(path) {}
    void write(std::string_view bytes) override {
        // Pending bytes go out first when the new ones would push the buffer past 65536. With
        // 60000 waiting and 6000 arriving, the 60000 are written and the 6000 start a new buffer.
        if (buffer_.size() + bytes.size() > kBlock) flush();
        // A piece of a block or more bypasses the buffer. Order is kept: anything pending was
        // flushed above, because a non-empty buffer plus such a piece exceeds kBlock.
        if (bytes.size() >= kBlock) {
            writeAll(fd_, bytes, path_);
            return;
        }
        buffer_.append(bytes);
    }
    void copyFrom(int sourceFd, std::uint64_t offset, std::uint64_t length) override {
        // The kernel copy writes straight to fd_, so bytes still buffered must land before it.
        flush();
        auto from = static_cast<off_t>(offset);
        while (length > 0) {
            // The call advances from itself and leaves the source descriptor's own position alone;
            // the null output offset means writing at fd_'s current position and moving it on.
            const ssize_t n = ::copy_file_range(sourceFd, &from, fd_, nullptr, length, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 &&
                (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
                // The kernel cannot copy between these two files. Reading takes over with the
                // current from and length, so parts already copied are not repeated.
                copyByReading(sourceFd, from, length);
                return;
            }
            if (n < 0) fail("Ошибка записи в файл", path_, errno);
            // The source ended before length bytes were copied; without this the loop would never
            // finish.
            if (n == 0) fail("Ошибка чтения файла", path_, ENODATA);
            length -= static_cast<std::uint64_t>(n);
        }
    }
    // Must be called once after the last write(): there is no destructor that does it, and the
    // tail of the buffer would be lost.
    void flush() {
        writeAll(fd_, buffer_, path_);
        buffer_.clear();
    }

  private:
    static constexpr std::size_t kBlock = 1 << 16;

    void copyByReading(int sourceFd, off_t from, std::uint64_t length) {
        char block[kBlock];
        while (length > 0) {
            // pread() leaves the source's file position unchanged, as the kernel copy does, so
            // from is advanced by hand below.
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

    // Borrowed, not owned: the caller closes the descriptor, and the string behind path_ must
    // outlive the sink.
    int fd_;
    const std::string& path_;
    std::string buffer_;
};

// A bare name such as "a.dat" has an empty parent, which opendir() and open() would reject, so "."
// stands for the working directory.
std::string folderOf(const std::string& path) {
    const auto parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

std::string baseNameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// The temporary files of one target carry the writer's process id, so that the next
// save can tell a killed writer's leftovers from a save that is running now.
std::string tempPrefix(const std::string& target) {
    return target + ".tmp-";
}

bool allDigits(const std::string& s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// True for "<pid>-XXXXXX" of a process that is gone, and for the "XXXXXX" of the
// temporary files earlier versions made without a process id.
bool isLeftover(const std::string& suffix) {
    // Six characters without a dash is the form that has no process id.
    if (suffix.size() == 6 && suffix.find('-') == std::string::npos) return true;
    const auto dash = suffix.find('-');
    // For "1234-AbCdEf" the dash is at 4 and 11 - 4 - 1 = 6, so the shape matches; any other tail
    // length is left alone.
    if (dash == std::string::npos || suffix.size() - dash - 1 != 6) return false;
    const std::string pid = suffix.substr(0, dash);
    // Nine digits at most keep the number within pid_t, and the digit test rules out an empty or
    // signed id before std::stol sees it.
    if (!allDigits(pid) || pid.size() > 9) return false;
    const auto id = static_cast<pid_t>(std::stol(pid));
    if (id == ::getpid()) return true;  // one process writes one file at a time
    // Signal 0 only probes for the process. Just ESRCH proves it gone; EPERM means it lives under
    // another user, so its file stays.
    return ::kill(id, 0) != 0 && errno == ESRCH;
}

void removeLeftovers(const std::string& target) {
    const std::string folder = folderOf(target);
    const std::string prefix = baseNameOf(target) + ".tmp-";
    DIR* dir = ::opendir(folder.c_str());
    // Cleaning up is best effort: a folder that cannot be listed does not stop the save.
    if (!dir) return;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        if (!isLeftover(name.substr(prefix.size()))) continue;
        const std::string path = folder + "/" + name;
        struct stat st {};
        // lstat() does not follow links, so a link or folder that happens to bear a matching name
        // is not removed.
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
    }
    ::closedir(dir);
}

// How the operator is told about the file: the name they gave, and the file it leads to.
std::string shownName(const std::string& path, const std::string& target) {
    if (target == path) return quoted(path);
    return quoted(path) + " (ссылка на " + quoted(target) + ")";
}

// Refuses to replace what the operator would not want replaced.
void checkReplaceable(const std::string& path, const std::string& target, struct stat& st,
                      bool& exists) {
    exists = false;
    if (::stat(target.c_str(), &st) != 0) {
        // No file yet is a normal first save; st then holds nothing useful and callers go by
        // exists.
        if (errno == ENOENT) return;
        failWith("Не удаётся записать файл", shownName(path, target), systemReason(errno));
    }
    exists = true;
    if (S_ISDIR(st.st_mode))
        failWith("Не удаётся записать файл", shownName(path, target), systemReason(EISDIR));
    if (!S_ISREG(st.st_mode))
        failWith("Не удаётся записать файл", shownName(path, target),
                 "Это не обычный файл; он оставлен как есть.");
    // The permission bits count even for the superuser, whom access() lets write anything.
    if ((st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0) {
        // When no write bit is set, as in mode 0444, access() was not called and errno is stale,
        // so EACCES is chosen explicitly.
        const int error = (st.st_mode & 0222) == 0 ? EACCES : errno;
        const std::string reason =
            error == EROFS ? systemReason(EROFS) : "Файл только для чтения; он оставлен как есть.";
        failWith("Не удаётся записать файл", shownName(path, target), reason);
    }
}

}  // namespace

int syncFolderOf(const std::string& path) {
    const Fd dir(::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The return value is taken from errno before dir's destructor closes the descriptor.
    if (dir.get() < 0 || ::fsync(dir.get()) != 0) return errno;
    return 0;
}

FileIdentity identityOf(const struct stat& st) {
    FileIdentity id;
    id.device = static_cast<std::uint64_t>(st.st_dev);
    id.inode = static_cast<std::uint64_t>(st.st_ino);
    id.size = static_cast<std::uint64_t>(st.st_size);
    // The cast precedes the multiplication, so the product is computed in 64 bits: 2 s and 5 ns
    // give 2000000005.
    id.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.changedNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return id;
}

std::string systemReason(int error) {
    switch (error) {
        case ENOENT:
            return "Нет такого файла или папки.";
        case EACCES:
        case EPERM:
            return "Нет доступа.";
        case ENOSPC:
            return "Нет места на диске.";
        case EDQUOT:
            return "Превышена дисковая квота.";
        case EROFS:
            return "Файловая система только для чтения.";
        case EISDIR:
            return "Это папка, а не файл.";
        case ENOTDIR:
            return "Часть пути не является папкой.";
        case EIO:
            return "Ошибка ввода-вывода.";
        case ENAMETOOLONG:
            return "Слишком длинное имя файла.";
        case ELOOP:
            return "Слишком много символических ссылок.";
        case EMFILE:
        case ENFILE:
            return "Открыто слишком много файлов.";
        case EBUSY:
        case ETXTBSY:
            return "Файл занят.";
        case EFBIG:
            return "Файл слишком велик.";
        default:
            break;
    }
    // Codes without a text of their own, such as the ENODATA used for a source that ended early,
    // keep their number and the system's wording.
    return "Системная ошибка " + std::to_string(error) + " (" + std::strerror(error) + ").";
}

std::string absolutePath(const std::string& path) {
    std::error_code ec;
    const auto abs = std::filesystem::absolute(path, ec);
    // The non-throwing form is used because this runs while error messages are built; on failure
    // the name is shown as given. Normalising is purely textual and does not resolve links.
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
        // With maxBytes 70000 the first request is for 65536 bytes and, if that is filled, the
        // next for 4464. A shorter file ends the loop at n == 0 and returns what there was,
        // without an error.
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

std::string writeTarget(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st {};
        // A name that cannot be examined is also returned, which covers a link to a file not
        // created yet; checkReplaceable() then reports any error other than a missing file.
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        // Some file systems report size 0 for a link, hence the 4096 fallback. readlink() adds no
        // terminator, so the string is cut to the returned length below.
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
        if (n < 0) fail("Не удаётся прочитать ссылку", current, errno);
        link.resize(static_cast<std::size_t>(n));
        // A relative link is relative to the folder that holds it.
        const std::filesystem::path next(link);
        // From "/cfg/a", a link "../data/b" gives "/cfg/../data/b", normalised to "/data/b".
        current =
            next.is_absolute()
                ? link
                : (std::filesystem::path(folderOf(current)) / next).lexically_normal().string();
    }
    fail("Не удаётся записать файл", path, ELOOP);
}

void checkWritable(const std::string& path) {
    struct stat st {};
    bool exists = false;
    // Runs the same two steps that open an atomic write and discards the results; only the
    // possible exception matters.
    checkReplaceable(path, writeTarget(path), st, exists);
}

void writeFileAtomic(const std::string& path, const std::string& bytes) {
    writeFileAtomic(path, [&](AtomicFileSink& sink) { sink.write(bytes); });
}

FileIdentity writeFileAtomic(const std::string& path,
                             const std::function<void(AtomicFileSink&)>& fill,
                             const AtomicWriteOptions& options) {
    const std::string target = writeTarget(path);
    struct stat existing {};
    bool exists = false;
    checkReplaceable(path, target, existing, exists);
    if (options.removeLeftovers) removeLeftovers(target);

    // The name sits beside the target so that the rename stays in one folder, and its form is what
    // isLeftover() parses. For "a.dat" and process 1234 it is "a.dat.tmp-1234-XXXXXX"; mkostemp()
    // replaces the X's in place.
    std::string tempName = tempPrefix(target) + std::to_string(::getpid()) + "-XXXXXX";
    Fd fd(::mkostemp(tempName.data(), O_CLOEXEC));
    if (fd.get() < 0)
        failWith("Не удаётся создать файл", shownName(path, target), systemReason(errno));
    // Guards the file only once it exists; from here to commit() any exception removes it.
    TempFile temp(tempName);

    // mkstemp makes the file private; give it the old file's permissions and owner, or the
    // usual permissions under the umask for a new one.
    ::fchmod(fd.get(), exists ? (existing.st_mode & 07777) : (0666 & ~processUmask()));
    // Not allowed for an ordinary user: the file then becomes the writer's, as any save does.
    if (exists && (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) &&
        ::fchown(fd.get(), existing.st_uid, existing.st_gid) != 0) {
    }

    BufferedSink sink(fd.get(), path);
    fill(sink);
    sink.flush();
    // Must come after the flush and before the rename, otherwise a power loss could leave the new
    // name on incomplete content.
    if (::fsync(fd.get()) != 0) fail("Ошибка записи в файл", path, errno);
    struct stat written {};
    // Taken after the last write, so size and modification time are final, and before the close,
    // while the descriptor is still valid.
    if (::fstat(fd.get(), &written) != 0) fail("Ошибка записи в файл", path, errno);
    // The descriptor is released first so that Fd's destructor does not close the number again,
    // when another thread may already have been given it.
    if (::close(fd.release()) != 0) fail("Ошибка записи в файл", path, errno);
    if (options.beforeRename) options.beforeRename(identityOf(written));
    if (::rename(tempName.c_str(), target.c_str()) != 0)
        failWith("Не удаётся создать файл", shownName(path, target), systemReason(errno));
    temp.commit();

    syncFolderOf(target);
    // The rename changes the inode's change time, so it is read once more by the new name.
    if (auto now = fileIdentity(path); now && now->inode == written.st_ino) return *now;
    // Reached when the name no longer leads to the inode written here, for instance after another
    // writer replaced it; the caller then gets the identity of its own file from before the
    // rename.
    return identityOf(written);
}

}  // namespace zeadc
