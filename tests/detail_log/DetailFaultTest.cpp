#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "detail_log/DetailLogFixture.h"
#include "platform/Errors.h"

namespace zeadc {
namespace {

using test::at;
using V = std::vector<std::string>;

class DetailFaultTest : public test::DetailLogFixture {
  protected:
    DetailFaultTest() : DetailLogFixture(false) {}

    // Runs body in a child process and expects it to exit with 0; the child's own
    // expectation failures come back as other exit codes.
    template <typename Body>
    void inChild(Body body) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) ::_exit(body());
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
};

TEST_F(DetailFaultTest, AWriteThatFailsPartWayKeepsEveryRowAndTheOldFile) {
    // The child makes its own log: the fixture's writer thread is not carried across fork.
    inChild([&]() -> int {
        ::signal(SIGXFSZ, SIG_IGN);
        std::vector<std::string> shown;
        DetailLog child{state,
                        clock,
                        {[] { return true; }, [] { return true; }},
                        [&](const std::string& m) { shown.push_back(m); },
                        DetailWriter::Options{0.0, std::chrono::hours(1)}};
        for (int s = 0; s < 3; ++s) {
            clock.set(at(2008, 3, 15, 12, 0, s));
            child.Log();
        }
        if (!child.flush()) return 10;
        const std::string good = readWholeFile(today());

        // A file-size limit below the file with one more row: the next write stops part-way.
        rlimit limit{good.size() + 60, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        for (int s = 3; s < 10; ++s) {
            clock.set(at(2008, 3, 15, 12, 0, s));
            child.Log();
        }
        if (child.flush()) return 11;  // reported success
        if (readWholeFile(today()) != good) return 12;
        // Each failed try says so in the same words, which the error box counts.
        if (shown.empty() || shown[0].find(absolutePath(today())) == std::string::npos) return 13;
        for (const std::string& m : shown)
            if (m != shown[0]) return 19;
        const std::size_t failures = shown.size();
        if (child.writer().pending() != 7) return 14;
        // Every entry of the folder but the file is a leftover.
        int entries = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(".")) ++entries;
        if (entries != 1) return 15;

        // Failing again: the rows still wait, the error is shown again (the box counts it).
        clock.set(at(2008, 3, 15, 12, 0, 10));
        child.Log();
        if (child.flush() || shown.size() != failures + 1) return 16;

        limit.rlim_cur = RLIM_INFINITY;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        if (!child.flush()) return 17;
        if (child.writer().pending() != 0) return 18;
        return 0;
    });
    V expected = header(clock.now());
    for (int s = 10; s >= 0; --s) expected.push_back(rowAt(at(2008, 3, 15, 12, 0, s)));
    expected.push_back(separatorLine());
    EXPECT_EQ(lines(), expected);
}

TEST_F(DetailFaultTest, AProcessKilledWhileRecordingLeavesACompleteFile) {
    // A recording at full speed, killed at random moments: the file on disk is whole
    // every time, and holds at least the rows it held before.
    std::mt19937 random(12);
    std::size_t rowsBefore = 0;
    for (int kill = 0; kill < 50; ++kill) {
        // The child says when its first rows are on disk; it is killed some time after.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            DetailLog child{state,
                            clock,
                            {[] { return true; }, [] { return true; }},
                            {},
                            DetailWriter::Options{0.0, std::chrono::milliseconds(0)}};
            for (int i = 0;; ++i) {
                clock.set(at(2008, 3, 15, 12, (i / 60) % 60, i % 60));
                child.Log();
                if (i == 0 && child.flush()) (void)!::write(ready[1], "r", 1);
                if (i % 64 == 0) ::usleep(100);
            }
        }
        ::close(ready[1]);
        char byte = 0;
        const bool started = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        ::usleep(std::uniform_int_distribution<useconds_t>(0, 30000)(random));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(started) << "kill " << kill;
        const V all = lines();
        ASSERT_GE(all.size(), 7u) << "kill " << kill;
        const V head = header(clock.now());
        ASSERT_EQ(V(all.begin(), all.begin() + 6), head) << "kill " << kill;
        EXPECT_EQ(all.back(), separatorLine()) << "kill " << kill;
        for (std::size_t i = 6; i + 1 < all.size(); ++i)
            ASSERT_TRUE(all[i] == separatorLine() || all[i].size() == 122) << "kill " << kill;
        EXPECT_GE(all.size(), rowsBefore) << "kill " << kill;
        rowsBefore = all.size();
    }
    EXPECT_GT(rowsBefore, 7u);
}

}  // namespace
}  // namespace zeadc
