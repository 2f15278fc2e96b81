#include "runtime/capture/parts.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "runtime/capture/plan.h"

std::string partTagText(const PartRange& range) {
    return std::to_string(range.first) + " " + std::to_string(range.last) + " " + std::to_string(range.fps);
}

bool parsePartTag(const std::string& text, PartRange& range) {
    long long first = 0, last = 0;
    int fps = 0, used = 0;
    if (std::sscanf(text.c_str(), "%lld %lld %d%n", &first, &last, &fps, &used) != 3) return false;
    if (static_cast<std::size_t>(used) != text.size() || first < 0 || last < first || fps < 1 || fps > 1000) {
        return false;
    }
    range = {first, last, fps};
    return true;
}

std::string orderParts(std::vector<PartRange>& parts, std::vector<std::string>& paths) {
    std::vector<std::size_t> order(parts.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return parts[a].first < parts[b].first; });
    std::vector<PartRange> sortedParts;
    std::vector<std::string> sortedPaths;
    for (std::size_t i : order) {
        sortedParts.push_back(parts[i]);
        sortedPaths.push_back(paths[i]);
    }
    for (std::size_t i = 1; i < sortedParts.size(); ++i) {
        const PartRange& a = sortedParts[i - 1];
        const PartRange& b = sortedParts[i];
        if (b.fps != a.fps) return sortedPaths[i] + " is at " + std::to_string(b.fps) + " fps, " + sortedPaths[i - 1] +
                                   " at " + std::to_string(a.fps);
        if (b.first <= a.last) return sortedPaths[i] + " holds frames that " + sortedPaths[i - 1] + " holds too";
        if (b.first > a.last + 1) {
            return "frames " + std::to_string(a.last + 1) + " to " + std::to_string(b.first - 1) + " are in no part (between " +
                   sortedPaths[i - 1] + " and " + sortedPaths[i] + ")";
        }
    }
    parts = std::move(sortedParts);
    paths = std::move(sortedPaths);
    return "";
}

bool partOfCapture(std::int64_t first, std::int64_t last, int fps, int index, int count, PartRange& part) {
    const std::vector<std::int64_t> starts = splitByCost(first, last, fps, count);
    if (index < 1 || index > static_cast<int>(starts.size()) || static_cast<int>(starts.size()) < count) return false;
    const std::size_t i = static_cast<std::size_t>(index - 1);
    part = {starts[i], i + 1 < starts.size() ? starts[i + 1] - 1 : last, fps};
    return true;
}
