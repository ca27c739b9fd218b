#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Only the front end may see Qt: everything else must build and test without it.
TEST(Layering, NoQtHeaderOutsideTheFrontEnd) {
    namespace fs = std::filesystem;
    const fs::path root = ZEADC_SOURCE_DIR;
    const std::regex qtInclude(R"(^\s*#\s*include\s*[<"]Q[A-Za-z]*(/|[>"]))");
    std::vector<std::string> offenders;
    for (const char* top : {"src", "tools"}) {
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            if (!entry.is_regular_file()) continue;
            const auto rel = fs::relative(entry.path(), root).generic_string();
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

// The lines of the folder list that CMake links by (src/layers.txt), in their order: each
// folder and the folders it uses.
std::vector<std::pair<std::string, std::vector<std::string>>> listLines() {
    std::ifstream in(std::filesystem::path(ZEADC_SOURCE_DIR) / "src" / "layers.txt");
    std::vector<std::pair<std::string, std::vector<std::string>>> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string folder, used;
        words >> folder;
        lines.push_back({folder, {}});
        while (words >> used) lines.back().second.push_back(used);
    }
    return lines;
}

std::map<std::string, std::set<std::string>> folderList() {
    std::map<std::string, std::set<std::string>> uses;
    for (const auto& [folder, used] : listLines()) uses[folder].insert(used.begin(), used.end());
    return uses;
}

// Every include from one folder into another, as "folder -> used: file: line".
struct Include {
    std::string folder, used, where;
};

std::vector<Include> crossFolderIncludes() {
    namespace fs = std::filesystem;
    const fs::path src = fs::path(ZEADC_SOURCE_DIR) / "src";
    const std::regex include(R"re(^\s*#\s*include\s*"([a-z_]+)/[^"]+")re");
    std::vector<Include> found;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        const auto rel = fs::relative(entry.path(), src).generic_string();
        const auto slash = rel.find('/');
        if (slash == std::string::npos) continue;
        const std::string folder = rel.substr(0, slash);
        if (folder == "qt") continue;
        std::ifstream in(entry.path());
        std::string line;
        std::smatch m;
        while (std::getline(in, line))
            if (std::regex_search(line, m, include) && m[1] != folder)
                found.push_back({folder, m[1], rel + ": " + line});
    }
    return found;
}

std::string lines(const std::vector<std::string>& all) {
    std::string text;
    for (const auto& l : all) text += l + "\n";
    return text;
}

// A folder includes only the folders the list says it uses, and every folder is listed.
TEST(Layering, EachFolderIncludesOnlyTheFoldersTheListNames) {
    const auto uses = folderList();
    ASSERT_FALSE(uses.empty()) << "src/layers.txt not found or empty";
    std::vector<std::string> offenders;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(ZEADC_SOURCE_DIR) / "src")) {
        const std::string folder = entry.path().filename().string();
        if (entry.is_directory() && folder != "qt" && !uses.count(folder))
            offenders.push_back(folder + ": a folder the list does not name");
    }
    for (const Include& i : crossFolderIncludes()) {
        const auto rules = uses.find(i.folder);
        if (rules != uses.end() && !rules->second.count(i.used)) offenders.push_back(i.where);
    }
    EXPECT_TRUE(offenders.empty()) << lines(offenders);
}

// The list names no folder that is not used: CMake links nothing a folder does not include.
TEST(Layering, EveryFolderTheListNamesIsIncluded) {
    std::set<std::pair<std::string, std::string>> included;
    for (const Include& i : crossFolderIncludes()) included.insert({i.folder, i.used});
    std::vector<std::string> unused;
    for (const auto& [folder, used] : folderList())
        for (const std::string& u : used)
            if (!included.count({folder, u})) unused.push_back(folder + " uses " + u);
    EXPECT_TRUE(unused.empty()) << lines(unused);
}

// Each folder stands after every folder it uses, so the list has no cycle and CMake can
// make each library from those before it.
TEST(Layering, TheListRunsFromTheBottomUp) {
    std::set<std::string> before;
    std::vector<std::string> offenders;
    for (const auto& [folder, used] : listLines()) {
        for (const std::string& u : used)
            if (!before.count(u)) offenders.push_back(folder + " uses " + u + " from above");
        before.insert(folder);
    }
    EXPECT_TRUE(offenders.empty()) << lines(offenders);
}

}  // namespace
