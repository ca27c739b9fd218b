#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/Errors.h"
#include "platform/Files.h"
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
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{100, 100};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            writeFileAtomic("ZE_adc.dat", std::string(536, 'n'));
        } catch (const FileError& e) {
            const bool namesFile = std::string(e.what()).find("ZE_adc.dat") != std::string::npos;
            ::_exit(namesFile ? 0 : 2);
        }
        ::_exit(1);  // reported success
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the failure was reported as success";
    EXPECT_EQ(readWholeFile("ZE_adc.dat"), old);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 1) << "the temporary file was left behind";
}

TEST(Files, MissingFolderOrFileIsAFileError) {
    test::TempWorkDir dir;
    EXPECT_THROW(writeFileAtomic("no-such-folder/x.dat", "x"), FileError);
    EXPECT_THROW(readWholeFile("missing.dat"), FileError);
    EXPECT_FALSE(fileExists("."));
}

}  // namespace
}  // namespace zeadc
