#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/Errors.h"
#include "platform/Files.h"
#include "support/ChildProcess.h"
#include "support/TempWorkDir.h"

namespace zeadc {
namespace {

TEST(Files, WriteReplacesWholeAndLeavesNoTemporary) {
    test::TempWorkDir dir;
    EXPECT_FALSE(fileExists("a.dat"));
    writeFileAtomic("a.dat", std::string(1000, 'x'));
    writeFileAtomic("a.dat", std::string("\0\1\2", 3));
    EXPECT_EQ(readWholeFile("a.dat"), std::string("\0\1\2", 3));
    writeFileAtomic("b.dat", std::string(200000, 'y'));
    EXPECT_EQ(readFilePrefix("b.dat", 536), std::string(536, 'y'));
    EXPECT_EQ(readWholeFile("b.dat").size(), 200000u);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 2);
}

TEST(Files, FailingWriteKeepsTheOldFileAndReportsIt) {
    test::TempWorkDir dir;
    const std::string old(300, 'o');
    writeFileAtomic("ZE_adc.dat", old);

    // A child process whose file-size limit makes the write fail part-way, as a full disk does.
    const test::ChildEnd end = test::runInChild([] {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{100, 100};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            writeFileAtomic("ZE_adc.dat", std::string(536, 'n'));
        } catch (const FileError& e) {
            const bool namesFile = std::string(e.what()).find("ZE_adc.dat") != std::string::npos;
            return namesFile ? 0 : 2;
        }
        return 1;  // reported success
    });
    EXPECT_EQ(end, (test::ChildEnd{0, 0})) << "1: the failure was reported as success";
    EXPECT_EQ(readWholeFile("ZE_adc.dat"), old);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 1) << "the temporary file was left behind";
}

std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const FileError& e) {
        return e.what();
    }
    return "(no error)";
}

std::vector<std::string> folderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t modeOf(const char* path) {
    struct stat st {};
    ::stat(path, &st);
    return st.st_mode & 07777;
}

// The operator sees the system's reason in Russian, with the full path.
TEST(Files, ErrorsNameTheFullPathAndTheReasonInRussian) {
    test::TempWorkDir dir;
    writeFileAtomic("plain.dat", "x");
    std::filesystem::create_directory("folder.dat");
    const struct {
        std::function<void()> action;
        const char* reason;
    } cases[] = {
        {[] { writeFileAtomic("no-such-folder/x.dat", "x"); }, "Нет такого файла или папки."},
        {[] { readWholeFile("missing.dat"); }, "Нет такого файла или папки."},
        {[] { writeFileAtomic("plain.dat/x.dat", "x"); }, "Часть пути не является папкой."},
        {[] { writeFileAtomic("folder.dat", "x"); }, "Это папка, а не файл."},
        {[] { readWholeFile("folder.dat"); }, "Это папка, а не файл."},
    };
    for (const auto& c : cases) {
        const std::string message = errorOf(c.action);
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        EXPECT_NE(message.find(dir.path().string()), std::string::npos) << message;
    }
    EXPECT_FALSE(fileExists("."));
    EXPECT_EQ(systemReason(EACCES), "Нет доступа.");
    EXPECT_EQ(systemReason(ENOSPC), "Нет места на диске.");
    EXPECT_EQ(systemReason(EROFS), "Файловая система только для чтения.");
}

// A link to a file shared between benches: the shared file is replaced, the link stays.
TEST(Files, ASymbolicLinkIsWrittenThroughAndStaysALink) {
    test::TempWorkDir dir;
    std::filesystem::create_directory("shared");
    writeFileAtomic("shared/bench.dat", "old");
    ::chmod("shared/bench.dat", 0640);
    std::filesystem::create_symlink("shared/bench.dat", "ZE_adc.dat");
    // A chain: a second link pointing at the first, through an absolute path.
    std::filesystem::create_symlink(dir.path() / "ZE_adc.dat", "second.dat");

    writeFileAtomic("ZE_adc.dat", "new");
    writeFileAtomic("second.dat", "newer");
    EXPECT_TRUE(std::filesystem::is_symlink("ZE_adc.dat"));
    EXPECT_TRUE(std::filesystem::is_symlink("second.dat"));
    EXPECT_EQ(readWholeFile("shared/bench.dat"), "newer");
    EXPECT_EQ(modeOf("shared/bench.dat"), 0640u);
    EXPECT_EQ(folderEntries("shared"), std::vector<std::string>{"bench.dat"});
    EXPECT_EQ(folderEntries("."), (std::vector<std::string>{"ZE_adc.dat", "second.dat", "shared"}));

    // A link whose target does not exist yet creates the target.
    std::filesystem::create_symlink("shared/new.dat", "dangling.dat");
    writeFileAtomic("dangling.dat", "made");
    EXPECT_EQ(readWholeFile("shared/new.dat"), "made");
    EXPECT_TRUE(std::filesystem::is_symlink("dangling.dat"));

    std::filesystem::create_symlink("loop-b", "loop-a");
    std::filesystem::create_symlink("loop-a", "loop-b");
    EXPECT_NE(errorOf([] { writeFileAtomic("loop-a", "x"); }).find("символических ссылок"),
              std::string::npos);
}

// Checked by the permission bits, so that it holds for the superuser too.
TEST(Files, AReadOnlyFileIsReportedAndLeftAsItIs) {
    test::TempWorkDir dir;
    writeFileAtomic("ZE_adc.dat", "operator's");
    ::chmod("ZE_adc.dat", 0444);
    std::filesystem::create_symlink("ZE_adc.dat", "link.dat");
    const std::string file = (dir.path() / "ZE_adc.dat").string();
    const std::string link = (dir.path() / "link.dat").string();
    EXPECT_EQ(
        errorOf([&] { writeFileAtomic("ZE_adc.dat", "ours"); }),
        "Не удаётся записать файл \"" + file + "\". Файл только для чтения; он оставлен как есть.");
    EXPECT_EQ(errorOf([&] { writeFileAtomic("link.dat", "ours"); }),
              "Не удаётся записать файл \"" + link + "\" (ссылка на \"" + file +
                  "\"). Файл только для чтения; он оставлен как есть.");
    EXPECT_EQ(readWholeFile("ZE_adc.dat"), "operator's");
    EXPECT_EQ(modeOf("ZE_adc.dat"), 0444u);
    EXPECT_EQ(folderEntries("."), (std::vector<std::string>{"ZE_adc.dat", "link.dat"}));
}

// A save killed between creating its temporary file and the rename (here by the file-size
// signal, part-way through the write) leaves the temporary file; the next save removes it,
// but never the temporary file of a save that is still running in another process.
TEST(Files, TheNextSaveRemovesTheLeftoversOfKilledSaves) {
    test::TempWorkDir dir;
    writeFileAtomic("ZE_adc.dat", std::string(300, 'o'));
    for (int kill = 0; kill < 5; ++kill) {
        const test::ChildEnd end = test::runInChild([] {
            rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            rlimit limit{100, 100};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            writeFileAtomic("ZE_adc.dat", std::string(536, 'n'));
            return 0;
        });
        ASSERT_EQ(end.signal, SIGXFSZ) << end;
    }
    // Each killed save removed the one before it: only the last one's file is left.
    EXPECT_EQ(folderEntries(".").size(), 2u);

    // A writer that is alive, an older version's leftover, and a file that only looks alike.
    test::ChildProcess alive([] {
        ::pause();
        return 0;
    });
    ASSERT_TRUE(alive.started());
    const std::string running = "ZE_adc.dat.tmp-" + std::to_string(alive.pid()) + "-AbC123";
    writeFileAtomic(running, "running");
    writeFileAtomic("ZE_adc.dat.tmp-x1Y2z3", "old version's");
    writeFileAtomic("ZE_adc.dat.tmp-notes.txt", "operator's");

    writeFileAtomic("ZE_adc.dat", "saved");
    alive.kill();
    EXPECT_EQ(readWholeFile("ZE_adc.dat"), "saved");
    EXPECT_EQ(folderEntries("."),
              (std::vector<std::string>{"ZE_adc.dat", running, "ZE_adc.dat.tmp-notes.txt"}));
}

}  // namespace
}  // namespace zeadc
