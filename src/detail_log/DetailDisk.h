#pragma once

// The file work of the detail writer, behind one interface: the day files it rewrites
// and the journals it appends to. The program uses the working folder's files
// (PosixDetailDisk); the tests use files in memory that a simulated crash can cut.
// A rewrite runs on a thread of its own beside the journal's work: the two never touch
// the same journal at once, save that both may sync the one a rewrite says it has merged.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "detail_log/DetailChanges.h"
#include "platform/Files.h"

namespace zeadc {

// A day file as it stands before a rewrite.
struct DetailBase {
    DetailHead head;
    std::optional<FileIdentity> identity;  // none when the file is missing
    std::uint64_t bodyOffset = 0;          // where line 6 starts
    // Read by someone else's rules: its line ends are made CR LF when it is copied.
    bool foreign = false;
};

// The day file changed on disk while it was being rewritten: read it again.
class DetailBaseChanged : public std::runtime_error {
  public:
    DetailBaseChanged() : std::runtime_error("the day file changed during its rewrite") {}
};

class DetailDisk {
  public:
    struct Replace {
        const DetailEdit* edit = nullptr;
        const DetailBase* base = nullptr;
        bool removeLeftovers = true;
        // With the new file complete, before the rename; may throw to abandon it.
        std::function<void(const FileIdentity& written)> beforeRename;
    };

    virtual ~DetailDisk() = default;

    // The names of the working folder's entries.
    virtual std::vector<std::string> folderNames() = 0;
    virtual std::string readAll(const std::string& path) = 0;
    // A journal that another running copy of the program is appending to.
    virtual bool inUse(const std::string& path) = 0;
    // Cuts the file to end (it may hold a torn record beyond), then appends bytes there;
    // makes the file when it is missing. On failure the file ends at end again.
    virtual void append(const std::string& path, std::string_view bytes, std::uint64_t end) = 0;
    // Puts what was appended on the disk (and a new file's name in its folder); nothing
    // for a file that is gone.
    virtual void sync(const std::string& path) = 0;
    virtual void remove(const std::string& path) = 0;

    virtual std::optional<FileIdentity> identity(const std::string& path) = 0;
    // The first seven lines of a day file (none when it is missing).
    virtual DetailBase readBase(const std::string& path) = 0;
    // Throws FileError when the day file is one that replace would refuse, before anything
    // is made for it.
    virtual void checkWritable(const std::string& path) = 0;
    // Replaces the day file by the edit of base, atomically. Throws DetailBaseChanged when
    // the file on disk is not base any more, FileError when the write fails.
    virtual FileIdentity replace(const std::string& path, const Replace& how) = 0;
};

// The working folder's files.
class PosixDetailDisk final : public DetailDisk {
  public:
    std::vector<std::string> folderNames() override;
    std::string readAll(const std::string& path) override;
    bool inUse(const std::string& path) override;
    void append(const std::string& path, std::string_view bytes, std::uint64_t end) override;
    void sync(const std::string& path) override;
    void remove(const std::string& path) override;
    std::optional<FileIdentity> identity(const std::string& path) override;
    DetailBase readBase(const std::string& path) override;
    void checkWritable(const std::string& path) override;
    FileIdentity replace(const std::string& path, const Replace& how) override;

  private:
    struct Open {
        std::shared_ptr<Fd> fd;
        bool nameSynced = false;
    };
    // Journals stay open, and locked, while they are appended to. A descriptor is held by
    // whoever uses it, so that a journal removed meanwhile is not closed under a sync.
    std::shared_ptr<Fd> openForAppend(const std::string& path);
    std::mutex mutex_;  // open_
    std::map<std::string, Open> open_;
};

}  // namespace zeadc
