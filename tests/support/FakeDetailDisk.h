#pragma once

// The detail writer's files in memory, for the store's rules on virtual time: appends
// stay in the page cache until synced, a crash cuts every file back to what was synced,
// and faults and edits by hand come when a test asks for them.

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "detail_log/DetailDisk.h"
#include "platform/Errors.h"
#include "platform/Text.h"

namespace zeadc::test {

class FakeDetailDisk final : public DetailDisk {
  public:
    struct File {
        std::string bytes;
        std::string synced;
        std::size_t dirtyFrom = 0;  // bytes and synced agree up to here
        bool nameSynced = false;
        std::uint64_t inode = 0;
        std::int64_t modified = 0;
    };

    // Faults: every write fails; removing fails (as a crash right after a rewrite's
    // rename would leave the journal); the rename of the next rewrite fails.
    bool failWrites = false;
    bool failRemoves = false;
    // Only the day files cannot be replaced (read-only, or a folder in their place).
    bool failDayFiles = false;
    bool failRename = false;
    // An edit saved by hand while the next rewrite runs, just before its rename.
    std::optional<std::string> editDuringRewrite;
    // Told the size of each new file a rewrite has written, before its rename: the time a
    // slow disk takes can pass there.
    std::function<void(std::size_t bytes)> whileWriting;
    std::uint64_t opens = 0;  // day files opened or looked at
    // The journals held open, as the working folder's disk keeps them between appends.
    std::set<std::string> openJournals;

    std::map<std::string, File> files;

    // Saved by someone else, whole and synced.
    void save(const std::string& path, const std::string& bytes) {
        File& f = files[path];
        f.bytes = f.synced = bytes;
        f.dirtyFrom = bytes.size();
        f.nameSynced = true;
        f.inode = ++inodes_;
        f.modified = ++ticks_;
    }
    // Power lost: what was not synced is gone.
    void crash() {
        std::erase_if(files, [](const auto& f) { return !f.second.nameSynced; });
        for (auto& [name, f] : files) f.bytes = f.synced, f.dirtyFrom = f.synced.size();
        openJournals.clear();
    }
    // The journals' names, in the folder's order.
    std::vector<std::string> journals() const {
        std::vector<std::string> out;
        for (const auto& [name, f] : files)
            if (name.find(".journal.") != std::string::npos) out.push_back(name);
        return out;
    }

    std::vector<std::string> folderNames() override {
        std::vector<std::string> out;
        for (const auto& [name, f] : files) out.push_back(name);
        return out;
    }
    std::string readAll(const std::string& path) override { return at(path).bytes; }
    bool inUse(const std::string&) override { return false; }
    void append(const std::string& path, std::string_view bytes, std::uint64_t end) override {
        if (failWrites) fail(path);
        File& f = files[path];
        openJournals.insert(path);
        if (f.inode == 0) f.inode = ++inodes_;
        f.dirtyFrom = std::min<std::size_t>(f.dirtyFrom, end);
        f.bytes.resize(end);
        f.bytes += bytes;
        f.modified = ++ticks_;
    }
    void sync(const std::string& path) override {
        // Only what changed is copied: a journal an hour long is synced twice a second.
        File& f = at(path);
        const std::size_t same = std::min({f.dirtyFrom, f.bytes.size(), f.synced.size()});
        f.synced.resize(same);
        f.synced.append(f.bytes, same);
        f.dirtyFrom = f.bytes.size();
        f.nameSynced = true;
    }
    void remove(const std::string& path) override {
        if (failRemoves) fail(path);
        openJournals.erase(path);
        files.erase(path);
    }
    std::optional<FileIdentity> identity(const std::string& path) override {
        ++opens;
        const auto f = files.find(path);
        if (f == files.end()) return std::nullopt;
        return identityOf(f->second);
    }
    DetailBase readBase(const std::string& path) override {
        ++opens;
        DetailBase base;
        const auto f = files.find(path);
        if (f == files.end()) return base;
        base.head.exists = true;
        base.identity = identityOf(f->second);
        base.foreign = true;
        const std::string& bytes = f->second.bytes;
        std::size_t pos = 0;
        while (pos < bytes.size() && base.head.head.size() <= kDetailHeaderLines) {
            std::size_t end = bytes.find_first_of("\r\n", pos);
            if (end == std::string::npos) end = bytes.size();
            if (base.head.head.size() == kDetailHeaderLines) {
                base.bodyOffset = pos;
                base.head.line6 = bytes.substr(pos, end - pos);
                break;
            }
            base.head.head.push_back(bytes.substr(pos, end - pos));
            pos = end + (bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        }
        return base;
    }
    void checkWritable(const std::string& path) override {
        if (failWrites || failDayFiles) fail(path);
    }
    FileIdentity replace(const std::string& path, const Replace& how) override {
        ++opens;
        if (failWrites || failDayFiles) fail(path);
        if (identity(path) != how.base->identity) throw DetailBaseChanged();
        std::string out;
        for (const std::string& l : how.edit->head) out += l + "\r\n";
        for (const std::string& l : how.edit->top) out += l + "\r\n";
        if (how.edit->keepBody) {
            const std::string body = at(path).bytes.substr(how.base->bodyOffset);
            if (!how.base->foreign) out += body;
            for (const std::string& l : splitLines(how.base->foreign ? body : ""))
                out += l + "\r\n";
        }
        File next;
        next.bytes = next.synced = out;
        next.dirtyFrom = out.size();
        next.nameSynced = true;
        next.inode = ++inodes_;
        next.modified = ++ticks_;
        if (whileWriting) whileWriting(out.size());
        if (editDuringRewrite) save(path, *std::exchange(editDuringRewrite, std::nullopt));
        if (how.beforeRename) how.beforeRename(identityOf(next));
        if (identity(path) != how.base->identity) throw DetailBaseChanged();
        if (std::exchange(failRename, false)) fail(path);
        files[path] = next;
        return identityOf(next);
    }

  private:
    [[noreturn]] static void fail(const std::string& path) {
        throw FileError("Ошибка записи в файл \"" + path + "\". Нет места на диске.");
    }
    File& at(const std::string& path) {
        const auto f = files.find(path);
        if (f == files.end()) throw FileError("Нет файла \"" + path + "\".");
        return f->second;
    }
    static FileIdentity identityOf(const File& f) {
        FileIdentity id;
        id.device = 1;
        id.inode = f.inode;
        id.size = f.bytes.size();
        id.modifiedNs = f.modified;
        id.changedNs = f.modified;
        return id;
    }
    std::uint64_t inodes_ = 0;
    std::int64_t ticks_ = 0;
};

}  // namespace zeadc::test
