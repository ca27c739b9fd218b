/*
 * Reads the source tree under ZEADC_SOURCE_DIR as plain text and holds its #include lines to two
 * rules: Qt headers stay under src/qt, and a folder of src includes only from the folders its
 * table entry names. Both tests walk the folders recursively, gather each breach as path and line,
 * and fail once at the end with the whole list. Nothing is compiled or followed from header to
 * header, so an include counts against the file it is written in.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace {

// Only the front end may see Qt: everything else must build and test without it.
TEST(Layering, NoQtHeaderOutsideTheFrontEnd) {
    namespace fs = std::filesystem;
    const fs::path root = ZEADC_SOURCE_DIR;
    // The capital Q must follow the bracket or quote directly: <QString> and <QtCore/QObject>
    // match, "qt/App.h" does not.
    const std::regex qtInclude(R"(^\s*#\s*include\s*[<"]Q[A-Za-z]*(/|[>"]))");
    std::vector<std::string> offenders;
    for (const char* top : {"src", "tools"}) {
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            if (!entry.is_regular_file()) continue;
            const auto rel = fs::relative(entry.path(), root).generic_string();
            // rfind from position 0 tests for a prefix. The closing slash keeps a folder whose
            // name merely begins with qt in the scan.
            if (rel.rfind("src/qt/", 0) == 0) continue;
            const auto ext = entry.path().extension().string();
            if (ext != ".h" && ext != ".hpp" && ext != ".cpp" && ext != ".cc") continue;
            std::ifstream in(entry.path());
            std::string line;
            while (std::getline(in, line))
                if (std::regex_search(line, qtInclude)) offenders.push_back(rel + ": " + line);
        }
    }
    EXPECT_TRUE(offenders.empty()) << [&] {
        std::string all;
        for (const auto& o : offenders) all += o + "\n";
        return all;
    }();
}

// Which source folder may include which. Window folders see only app/'s interface
// headers, so the subsystem libraries stay free of cycles.
TEST(Layering, EachFolderIncludesOnlyTheFoldersItMayUse) {
    namespace fs = std::filesystem;
    const std::set<std::string> appInterface = {"app/Window.h", "app/MainWindow.h",
                                                "app/Commands.h", "app/ShellView.h"};
    // Permissions are direct, not inherited, so each folder lists itself and everything it
    // includes from. A new folder under src needs an entry here, or its files are reported.
    const std::map<std::string, std::set<std::string>> mayUse = {
        {"platform", {"platform"}},
        {"formula", {"platform", "formula", "core", "settings"}},
        {"core", {"platform", "core"}},
        {"settings", {"platform", "core", "settings"}},
        {"device", {"platform", "core", "settings", "device"}},
        {"alarms", {"platform", "core", "settings", "alarms"}},
        {"outputs", {"platform", "core", "settings", "formula", "device", "outputs"}},
        {"detail_log", {"platform", "core", "settings", "detail_log"}},
        {"pictures", {"platform", "core", "settings", "pictures"}},
        {"app",
         {"platform", "core", "settings", "device", "alarms", "formula", "outputs", "detail_log",
          "pictures", "app"}},
    };
    const fs::path src = fs::path(ZEADC_SOURCE_DIR) / "src";
    // The "re" delimiter is needed because the pattern itself contains )". For "core/Range.h" the
    // groups are core and Range.h; includes in angle brackets or without a folder do not match.
    const std::regex include(R"re(^\s*#\s*include\s*"([a-z_]+)/([^"]+)")re");
    std::vector<std::string> offenders;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        const auto rel = fs::relative(entry.path(), src).generic_string();
        // A file lying directly in src has no slash, so its whole name becomes the folder and is
        // reported as having no rules.
        const std::string folder = rel.substr(0, rel.find('/'));
        if (folder == "qt") continue;
        const auto rules = mayUse.find(folder);
        if (rules == mayUse.end()) {
            offenders.push_back(rel + ": a folder without rules");
            continue;
        }
        std::ifstream in(entry.path());
        std::string line;
        std::smatch m;
        while (std::getline(in, line)) {
            if (!std::regex_search(line, m, include)) continue;
            const std::string used = m[1];
            if (rules->second.count(used)) continue;
            // alarms may include app/Window.h, while the same line in core is an offender.
            const bool windowFolder = folder != "platform" && folder != "core";
            if (windowFolder && used == "app" && appInterface.count("app/" + m[2].str())) continue;
            offenders.push_back(rel + ": " + line);
        }
    }
    EXPECT_TRUE(offenders.empty()) << [&] {
        std::string all;
        for (const auto& o : offenders) all += o + "\n";
        return all;
    }();
}

}  // namespace
