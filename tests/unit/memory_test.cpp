/*
 * Feeds literal meminfo and cgroup text to the parsers, so those results do not depend on the
 * host; only the last test reads the real machine.
 */
#include "runtime/sys/memory.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(Memory, MemAvailableIsReadFromMeminfo) {
    const std::string meminfo =
        "MemTotal:       24558412 kB\nMemFree:        21000000 kB\nMemAvailable:   23312044 kB\nBuffers: 1 kB\n";
    EXPECT_EQ(memAvailableFromMeminfo(meminfo), 23312044ull * 1024);
    EXPECT_EQ(memAvailableFromMeminfo("MemTotal: 5 kB\n"), 0u);  // an old kernel without the line
    EXPECT_EQ(memAvailableFromMeminfo(""), 0u);
}

TEST(Memory, ACgroupLeavesItsLimitLessItsUsage) {
    EXPECT_EQ(cgroupRoomBytes("8589934592\n", "1073741824\n"), 7516192768u);
    // In unsigned arithmetic 1000 - 4000 would wrap to a huge number, so the result must stop at
    // 0.
    EXPECT_EQ(cgroupRoomBytes("1000\n", "4000\n"), 0u);  // over its limit already
    EXPECT_EQ(cgroupRoomBytes("max\n", "1073741824\n"), std::numeric_limits<std::uint64_t>::max());
}

TEST(Memory, ThisMachineHasSome) { EXPECT_GT(availableMemoryBytes(), 16ull << 20); }

}  // namespace
