#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "detail_log/DetailJournal.h"
#include "detail_log/DetailWriter.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "support/TempWorkDir.h"

namespace zeadc {
namespace {

using V = std::vector<std::string>;
using std::chrono::seconds;

const std::string kWriterDay = "Детализация_03.15.08.txt";

// The working folder's files, but a day file's rewrite stops at a gate until the test opens
// it, as on a disk that takes its time; each journal sync is told with what it put on disk.
class GatedDisk final : public DetailDisk {
  public:
    // These wait for what they name; false when it has not come within a minute.
    bool waitForRewriteAtTheGate() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, seconds(60), [this] { return atGate_; });
    }
    bool waitForSynced(const std::string& text) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, seconds(60),
                                 [&] { return synced_.find(text) != std::string::npos; });
    }
    bool rewriteAtTheGate() {
        std::lock_guard lock(mutex_);
        return atGate_;
    }
    void openTheGate() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

    std::vector<std::string> folderNames() override { return disk_.folderNames(); }
    std::string readAll(const std::string& path) override { return disk_.readAll(path); }
    bool inUse(const std::string& path) override { return disk_.inUse(path); }
    void append(const std::string& path, std::string_view bytes, std::uint64_t end) override {
        disk_.append(path, bytes, end);
    }
    void sync(const std::string& path) override {
        disk_.sync(path);
        const std::string bytes = readWholeFile(path);
        std::lock_guard lock(mutex_);
        synced_ += bytes;
        changed_.notify_all();
    }
    void remove(const std::string& path) override { disk_.remove(path); }
    std::optional<FileIdentity> identity(const std::string& path) override {
        return disk_.identity(path);
    }
    DetailBase readBase(const std::string& path) override { return disk_.readBase(path); }
    void checkWritable(const std::string& path) override { disk_.checkWritable(path); }
    FileIdentity replace(const std::string& path, const Replace& how) override {
        {
            std::unique_lock lock(mutex_);
            atGate_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return open_; });
            atGate_ = false;
        }
        return disk_.replace(path, how);
    }

  private:
    PosixDetailDisk disk_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool atGate_ = false;
    bool open_ = false;
    std::string synced_;
};

DetailChange row(int n) {
    DetailChange c;
    c.kind = DetailChange::Kind::Row;
    c.path = kWriterDay;
    c.header = std::make_shared<const DetailHeaderLines>(*headerOfDetailFile(kWriterDay));
    c.line = "row " + std::to_string(n);
    return c;
}

// The writer's own threads: while a rewrite stands still, the rows posted meanwhile are
// appended and synced in the journal all the same; when it goes on, every row is in place.
TEST(DetailWriter, ARewriteThatStandsStillHoldsUpNoJournalSync) {
    test::TempWorkDir dir;
    auto owned = std::make_unique<GatedDisk>();
    GatedDisk& disk = *owned;
    DetailWriter writer(DetailWriter::Options{.minLag = std::chrono::milliseconds(0)},
                        std::move(owned));
    // Opened on the way out whatever happens, so that the writer can end.
    struct OpenAtTheEnd {
        GatedDisk& disk;
        ~OpenAtTheEnd() { disk.openTheGate(); }
    } opener{disk};
    writer.post(row(1));
    ASSERT_TRUE(disk.waitForRewriteAtTheGate());
    for (int n = 2; n <= 5; ++n) writer.post(row(n));
    ASSERT_TRUE(disk.waitForSynced("row 5"));
    EXPECT_TRUE(disk.rewriteAtTheGate());

    disk.openTheGate();
    EXPECT_TRUE(writer.flush());
    const DetailHeaderLines header = *headerOfDetailFile(kWriterDay);
    V expected(header.begin(), header.end());
    for (int n = 5; n >= 1; --n) expected.push_back("row " + std::to_string(n));
    expected.push_back(separatorLine());
    EXPECT_EQ(splitLines(readWholeFile(kWriterDay)), expected);
    for (const std::string& name : disk.folderNames())
        EXPECT_FALSE(parseJournalName(name)) << name << " left behind";
}

}  // namespace
}  // namespace zeadc
