// The software GL driver's thread count: from the surface's size, the cores and an
// address-space limit, and never over a count the person running the game chose.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "hosts/desktop/software_gl.h"

namespace {

constexpr uint64_t MiB = 1ull << 20;

TEST(SoftwareGl, ThreadsFollowTheSurfaceTheCoresAndTheAddressSpace) {
    struct Case {
        const char* name;
        int64_t pixels;
        int cores;
        std::optional<uint64_t> addressSpace;
        int threads;
    };
    const Case cases[] = {
        {"the default window: the game's thread draws", 1024 * 768, 15, std::nullopt, 0},
        {"2560 x 1440 still fits one thread", 2560 * 1440, 15, std::nullopt, 0},
        {"just past one thread's share", 4 * 1024 * 1024 + 1, 15, std::nullopt, 1},
        {"8K", 7680 * 4320, 15, std::nullopt, 4},
        {"a huge surface: never past the most", 32768 * 32768ll, 15, std::nullopt, host::kMostRasterThreads},
        {"one core: no thread to hand over to", 7680 * 4320, 1, std::nullopt, 0},
        {"two cores", 7680 * 4320, 2, std::nullopt, 1},
        {"room for every thread", 7680 * 4320, 15, 4096 * MiB, 4},
        {"room for one", 7680 * 4320, 15,
         host::kSoftwareGlBaseBytes + 7680 * 4320ull * host::kSoftwareGlBytesPerPixel + host::kSoftwareGlBytesPerThread, 1},
        {"less than the surface needs", 7680 * 4320, 15, 100 * MiB, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::rasterThreadsFor(c.pixels, c.cores, c.addressSpace), c.threads) << c.name;
}

class Environment : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* v = std::getenv("LP_NUM_THREADS")) saved_ = v;
        unsetenv("LP_NUM_THREADS");
    }
    void TearDown() override {
        if (saved_) setenv("LP_NUM_THREADS", saved_->c_str(), 1);
        else unsetenv("LP_NUM_THREADS");
    }
    std::optional<std::string> saved_;
};

TEST_F(Environment, TheChoiceHoldsUntilTheContextIsMadeAndAPersonsChoiceIsKept) {
    EXPECT_TRUE(host::chooseRasterThreads(1024, 768));
    ASSERT_NE(std::getenv("LP_NUM_THREADS"), nullptr);
    EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "0");
    host::forgetRasterThreads();
    EXPECT_EQ(std::getenv("LP_NUM_THREADS"), nullptr) << "programs started later choose for themselves";

    setenv("LP_NUM_THREADS", "7", 1);
    EXPECT_FALSE(host::chooseRasterThreads(1024, 768));
    host::forgetRasterThreads();
    ASSERT_NE(std::getenv("LP_NUM_THREADS"), nullptr);
    EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "7");
}

}  // namespace
