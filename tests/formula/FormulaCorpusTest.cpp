// Replays the fuzzer's seed corpus through the same entry function, so every build checks
// it, with or without a fuzzing compiler.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "formula/FormulaFuzzEntry.h"

namespace {

TEST(FormulaCorpusTest, EverySeedRunsCleanly) {
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ZEADC_FORMULA_CORPUS)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream file(entry.path(), std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
        const std::string broken = zeadc::fuzz::runFormulaInput(
            reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        EXPECT_EQ(broken, "") << entry.path();
        ++seeds;
    }
    EXPECT_GT(seeds, 0);
}

}  // namespace
