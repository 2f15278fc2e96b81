#include "engine/split_loop.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

struct SplitLoop {
    std::vector<std::thread> threads;
    std::mutex mutex;
    std::condition_variable wake;  // a new loop to run, or the end
    std::condition_variable done;  // a helper finished its share
    std::uint64_t generation = 0;  // counts the loops handed out
    int pending = 0;               // helpers still running the current loop
    bool quit = false;
    int count = 0;
    SplitLoopBody body = nullptr;
    const void* context = nullptr;
    std::atomic<int> next{0};  // the next chunk to take
};

namespace {

// Indices per chunk: small enough to share the loop out evenly, large enough
// that taking a chunk costs nothing next to running it.
constexpr int kChunk = 256;

// Takes chunks of the current loop until none is left.
void runChunks(SplitLoop& loop) {
    for (;;) {
        const int begin = loop.next.fetch_add(kChunk);
        if (begin >= loop.count) return;
        loop.body(begin, std::min(loop.count, begin + kChunk), loop.context);
    }
}

void helperMain(SplitLoop* loop) {
    std::uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(loop->mutex);
            loop->wake.wait(lock, [&] { return loop->quit || loop->generation != seen; });
            if (loop->quit) return;
            seen = loop->generation;
        }
        runChunks(*loop);
        std::lock_guard<std::mutex> lock(loop->mutex);
        if (--loop->pending == 0) loop->done.notify_one();
    }
}

}  // namespace

int usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

SplitLoop* startSplitLoop(int helpers) {
    auto* loop = new SplitLoop;
    const int n = std::max(0, std::min(helpers, usableCores() - 1));
    loop->threads.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) loop->threads.emplace_back(helperMain, loop);
    return loop;
}

void beginSplitLoop(SplitLoop* loop, int count, SplitLoopBody body, const void* context) {
    if (loop->threads.empty()) {
        if (count > 0) body(0, count, context);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(loop->mutex);
        loop->count = count;
        loop->body = body;
        loop->context = context;
        loop->pending = static_cast<int>(loop->threads.size());
        loop->next.store(0);
        ++loop->generation;
    }
    loop->wake.notify_all();
}

void endSplitLoop(SplitLoop* loop) {
    if (loop->threads.empty()) return;
    // The caller takes what the helpers have not reached yet.
    runChunks(*loop);
    std::unique_lock<std::mutex> lock(loop->mutex);
    loop->done.wait(lock, [&] { return loop->pending == 0; });
}

void stopSplitLoop(SplitLoop* loop) {
    if (loop == nullptr) return;
    {
        std::lock_guard<std::mutex> lock(loop->mutex);
        loop->quit = true;
    }
    loop->wake.notify_all();
    for (std::thread& t : loop->threads) t.join();
    delete loop;
}
