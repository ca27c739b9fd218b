#include "detail_log/DetailDisk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/Errors.h"

namespace zeadc {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kChunk = 1 << 16;

// The error code comes in by value, so building the message cannot overwrite the errno it reports.
[[noreturn]] void failRead(const std::string& path, int error) {
    throw FileError("Ошибка чтения файла \"" + absolutePath(path) + "\". " + systemReason(error));
}

[[noreturn]] void failWrite(const std::string& path, int error) {
    throw FileError("Ошибка записи в файл \"" + absolutePath(path) + "\". " + systemReason(error));
}

// Appends up to one chunk read at offset; false at the end of the file.
bool readMore(int fd, const std::string& path, std::string& buffer) {
    char block[kChunk];
    for (;;) {
        // The buffer holds the file from its first byte, so its size is also the next offset to
        // read.
        const ssize_t n = ::pread(fd, block, sizeof block, static_cast<off_t>(buffer.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failRead(path, errno);
        buffer.append(block, static_cast<std::size_t>(n));
        return n > 0;
    }
}

// Reads the first seven lines of a file and where the seventh starts.
void scanHead(int fd, const std::string& path, DetailBase& base) {
    std::string buffer;
    bool more = true;
    std::size_t pos = 0;
    std::vector<std::string> lines;
    while (lines.size() <= kDetailHeaderLines) {
        std::size_t end = buffer.find_first_of("\r\n", pos);
        while (end == std::string::npos && more) {
            more = readMore(fd, path, buffer);
            // Searches from the start of the line again, since a line may span several chunks.
            end = buffer.find_first_of("\r\n", pos);
        }
        // The file ended without a line end: leftover text still counts as a line, while a file
        // that ends in a line end gets no empty extra line.
        if (end == std::string::npos) {
            if (pos < buffer.size()) {
                if (lines.size() == kDetailHeaderLines) base.bodyOffset = pos;
                lines.push_back(buffer.substr(pos));
            }
            break;
        }
        // A CR at the end of what was read may be the first half of CR LF.
        if (buffer[end] == '\r' && end + 1 == buffer.size() && more)
            more = readMore(fd, path, buffer);
        if (lines.size() == kDetailHeaderLines) base.bodyOffset = pos;
        lines.push_back(buffer.substr(pos, end - pos));
        // For "a\r\nb" the end is 1, the line is "a" and the next one starts at 3; a lone CR or LF
        // moves on by 1.
        const bool crlf = buffer[end] == '\r' && end + 1 < buffer.size() && buffer[end + 1] == '\n';
        pos = end + (crlf ? 2 : 1);
    }
    if (lines.size() > kDetailHeaderLines) base.head.line6 = lines[kDetailHeaderLines];
    lines.resize(std::min(lines.size(), kDetailHeaderLines));
    base.head.head = std::move(lines);
}

// Copies the rest of a file from offset on with every line ending in CR LF.
void copyWithCrLf(int fd, const std::string& path, std::uint64_t offset, std::uint64_t size,
                  AtomicFileSink& sink) {
    char block[kChunk];
    std::string out;
    // Outlives the chunk, so a CR that ends one block and the LF that opens the next still make
    // one line end.
    bool afterCr = false;
    // Starts as a line end so that an empty body gets none added.
    char last = '\n';
    while (offset < size) {
        // Never reads past the size noted for the base, even if the file has grown since.
        const ssize_t n = ::pread(fd, block, std::min<std::uint64_t>(sizeof block, size - offset),
                                  static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failRead(path, errno);
        if (n == 0) break;
        out.clear();
        for (ssize_t i = 0; i < n; ++i) {
            const char c = block[i];
            if (c == '\n' && afterCr) {
                afterCr = false;
                continue;
            }
            // A CR writes its line end at once and only marks the LF after it to be dropped:
            // "a\rb\r\n" comes out as "a\r\nb\r\n".
            afterCr = c == '\r';
            if (c == '\r' || c == '\n')
                out += kLineEnd;
            else
                out += c;
        }
        last = block[n - 1];
        sink.write(out);
        offset += static_cast<std::uint64_t>(n);
    }
    if (last != '\r' && last != '\n') sink.write(kLineEnd);
}

// The file under the name is still the one the rewrite started from.
void checkStillBase(const std::string& path, const DetailBase& base) {
    // Both sides are optional, so a file that has appeared where the base had none counts as a
    // change too.
    if (fileIdentity(path) != base.identity) throw DetailBaseChanged();
}

}  // namespace

std::vector<std::string> PosixDetailDisk::folderNames() {
    std::vector<std::string> names;
    DIR* dir = ::opendir(".");
    // A folder that cannot be opened gives an empty list, not an error.
    if (!dir) return names;
    while (const dirent* e = ::readdir(dir)) names.emplace_back(e->d_name);
    ::closedir(dir);
    return names;
}

std::string PosixDetailDisk::readAll(const std::string& path) {
    return readWholeFile(path);
}

bool PosixDetailDisk::inUse(const std::string& path) {
    {
        std::lock_guard lock(mutex_);
        // A flock belongs to the opened descriptor, not to the process, so testing our own journal
        // through a second one would report it as another copy's.
        if (open_.contains(path)) return false;
    }
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    // Only a refused shared lock means another holder; a file that cannot be opened counts as not
    // in use.
    return fd.get() >= 0 && ::flock(fd.get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

std::shared_ptr<Fd> PosixDetailDisk::openForAppend(const std::string& path) {
    std::lock_guard lock(mutex_);
    // The mutex is held from this lookup to the insertion below, so two threads cannot open one
    // journal twice and collide on its lock.
    if (const auto o = open_.find(path); o != open_.end()) return o->second.fd;
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
    if (fd.get() < 0) failWrite(path, errno);
    // Held while the file is open, so that a copy of the program started meanwhile leaves it.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        failWrite(path, errno == EWOULDBLOCK ? EBUSY : errno);
    // Entered only once the lock is held, so every descriptor in the map is a locked one.
    Open& o = open_[path];
    o.fd = std::make_shared<Fd>(fd.release());
    return o.fd;
}

void PosixDetailDisk::append(const std::string& path, std::string_view bytes, std::uint64_t end) {
    // This share keeps the descriptor open even if remove drops the map entry during the write.
    const std::shared_ptr<Fd> open = openForAppend(path);
    const int fd = open->get();
    struct stat st {};
    if (::fstat(fd, &st) != 0) failWrite(path, errno);
    // With 130 bytes on disk and an end of 100, the last 30 are cut before the new record goes in
    // at 100.
    if (static_cast<std::uint64_t>(st.st_size) != end &&
        ::ftruncate(fd, static_cast<off_t>(end)) != 0)
        failWrite(path, errno);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(end + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of no bytes sets no errno, so it is reported as a full disk.
            const int error = n < 0 ? errno : ENOSPC;
            // A record cut short would join the next one: the file ends where it did.
            if (::ftruncate(fd, static_cast<off_t>(end)) != 0) {
                // The tail could not be cut, so the descriptor is let go and the next append opens
                // the file again.
                std::lock_guard lock(mutex_);
                open_.erase(path);
            }
            failWrite(path, error);
        }
        done += static_cast<std::size_t>(n);
    }
}

void PosixDetailDisk::sync(const std::string& path) {
    std::shared_ptr<Fd> open;
    bool nameSynced = false;
    {
        std::lock_guard lock(mutex_);
        if (const auto o = open_.find(path); o != open_.end()) {
            open = o->second.fd;
            nameSynced = o->second.nameSynced;
        }
    }
    if (!open) {
        // Let go after a failed append: synced through a descriptor of its own.
        open = std::make_shared<Fd>(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
        if (open->get() < 0 && errno == ENOENT) return;
        if (open->get() < 0) failWrite(path, errno);
    }
    // The slow part, with nothing held: the other thread's journal work goes on meanwhile.
    if (::fdatasync(open->get()) != 0) failWrite(path, errno);
    // The folder needs syncing once per opened journal; later calls stop after the data.
    if (nameSynced) return;
    // fdatasync covers the file's content but not its entry in the folder, without which a crash
    // could lose a new journal whole.
    if (const int error = syncFolderOf(path); error != 0) failWrite(path, error);
    std::lock_guard lock(mutex_);
    // The path may have been removed and opened anew during the sync; the flag belongs only to the
    // descriptor that was synced.
    if (const auto o = open_.find(path); o != open_.end() && o->second.fd == open)
        o->second.nameSynced = true;
}

void PosixDetailDisk::remove(const std::string& path) {
    {
        std::lock_guard lock(mutex_);
        // Dropped from the map first, so that a later append makes a new file; a sync still under
        // way keeps its own share.
        open_.erase(path);
    }
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) failWrite(path, errno);
}

std::optional<FileIdentity> PosixDetailDisk::identity(const std::string& path) {
    return fileIdentity(path);
}

DetailBase PosixDetailDisk::readBase(const std::string& path) {
    DetailBase base;
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    // A missing file is a normal base: it does not exist and has no identity.
    if (fd.get() < 0 && errno == ENOENT) return base;
    if (fd.get() < 0) failRead(path, errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) failRead(path, errno);
    if (!S_ISREG(st.st_mode)) failRead(path, EISDIR);
    base.head.exists = true;
    // Taken from the same descriptor that is scanned, so identity and content belong to one file.
    base.identity = identityOf(st);
    base.foreign = true;
    scanHead(fd.get(), path, base);
    return base;
}

void PosixDetailDisk::checkWritable(const std::string& path) {
    // Qualified, because the plain name would call this method again without end.
    zeadc::checkWritable(path);
}

FileIdentity PosixDetailDisk::replace(const std::string& path, const Replace& how) {
    const DetailEdit& edit = *how.edit;
    const DetailBase& base = *how.base;
    std::optional<Fd> source;
    if (edit.keepBody) {
        source.emplace(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (source->get() < 0 && errno == ENOENT) throw DetailBaseChanged();
        if (source->get() < 0) failRead(path, errno);
        struct stat st {};
        if (::fstat(source->get(), &st) != 0) failRead(path, errno);
        // Compares the opened file itself, so the body is copied from the base and not from a
        // newcomer under its name. A base without identity fails here too.
        if (identityOf(st) != base.identity) throw DetailBaseChanged();
    }
    AtomicWriteOptions options;
    options.removeLeftovers = how.removeLeftovers;
    // Checked again after the copy, since the file may have changed meanwhile, and before the
    // caller's hook, which thus runs only for a rewrite whose base still stands.
    options.beforeRename = [&](const FileIdentity& written) {
        checkStillBase(path, base);
        if (how.beforeRename) how.beforeRename(written);
    };
    return writeFileAtomic(
        path,
        [&](AtomicFileSink& sink) {
            for (const std::string& l : edit.head) sink.write(l), sink.write(kLineEnd);
            for (const std::string& l : edit.top) sink.write(l), sink.write(kLineEnd);
            if (!edit.keepBody) return;
            // Has a value here: with a kept body, the check above has already matched the
            // identity.
            const std::uint64_t size = base.identity->size;
            if (base.foreign) {
                copyWithCrLf(source->get(), path, base.bodyOffset, size, sink);
                return;
            }
            // Line ends are already CR LF, so the bytes go over unchanged: size 5000 with the body
            // at 900 copies 4100.
            sink.copyFrom(source->get(), base.bodyOffset, size - base.bodyOffset);
        },
        options);
}

}  // namespace zeadc
