// The split loop runs every index exactly once, on any number of helpers.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "engine/split_loop.h"

namespace {

// The counters are atomic because ranges may run on several threads at once; a plain int could
// lose an increment and hide an index that ran twice.
struct Visits {
    std::vector<std::atomic<int>> counts;
    explicit Visits(int n) : counts(static_cast<std::size_t>(n)) {}
};

void visit(int begin, int end, const void* context) {
    auto& v = *static_cast<Visits*>(const_cast<void*>(context));
    for (int k = begin; k < end; ++k) v.counts[static_cast<std::size_t>(k)].fetch_add(1);
}

TEST(SplitLoop, EveryIndexOnceForAnyCountAndHelpers) {
    for (int helpers : {0, 1, 3}) {
        SplitLoop* loop = startSplitLoop(helpers);
        for (int count : {0, 1, 255, 256, 257, 20000}) {
            // Every round reuses the same loop, so state left behind by an earlier round or count
            // would show up here.
            for (int round = 0; round < 3; ++round) {
                Visits v(count);
                beginSplitLoop(loop, count, visit, &v);
                // This must come before the counts are read and before v, which the callback
                // writes through its context pointer, goes out of scope.
                endSplitLoop(loop);
                for (int k = 0; k < count; ++k) {
                    ASSERT_EQ(v.counts[static_cast<std::size_t>(k)].load(), 1)
                        << "helpers " << helpers << ", count " << count << ", index " << k;
                }
            }
        }
        stopSplitLoop(loop);
    }
    stopSplitLoop(nullptr);
}

}  // namespace
