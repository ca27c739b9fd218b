#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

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

}  // namespace
