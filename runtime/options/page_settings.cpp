#include "runtime/options/page_settings.h"

#include <cstring>
#include <vector>

namespace {

// The most frames --time-windows times per window (a benchmark's, not a viewer's).
const ValueRule kTimedFrames = {ValueKind::Count, 1, 10000, "a whole number of frames", nullptr, 0};

}  // namespace

bool pageTakesOption(const OptionRow& row) {
    // Live controls are always on in the page; the switch is taken as asked.
    for (const char* name : {"--start", "--speed", "--no-smooth", "--controls"}) {
        if (std::strcmp(row.name, name) == 0) return true;
    }
    return false;
}

PageSettings readPageSettings(int argc, const char* const* argv) {
    PageSettings s;
    std::vector<const char*> table = {argc > 0 ? argv[0] : "nimbus-vale"};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--still") == 0) {
            s.still = true;
            // "--still MS" is "--still --start MS".
            if (i + 1 < argc && optionRowFor(argv[i + 1]) == nullptr && std::strcmp(argv[i + 1], "--time-windows") != 0) {
                table.insert(table.end(), {"--start", argv[++i]});
            }
        } else if (std::strcmp(argv[i], "--time-windows") == 0) {
            long n = 0;
            if (!kTimedFrames.read(i + 1 < argc ? argv[i + 1] : nullptr, n)) {
                s.error = kTimedFrames.error("--time-windows");
                return s;
            }
            s.timedFrames = static_cast<int>(n);
            ++i;
        } else {
            table.push_back(argv[i]);
        }
    }
    // The options named, stepping over their values as the parser does.
    for (std::size_t i = 1; i < table.size(); ++i) {
        const OptionRow* row = optionRowFor(table[i]);
        if (row == nullptr) continue;
        if (!pageTakesOption(*row)) {
            s.error = std::string("the web page takes no ") + row->name;
            return s;
        }
        if (row->values == OptionValues::One) ++i;
    }
    // No probe: the page writes no files (and takes no --capture or --join).
    ParseResult parsed = parseOptions(static_cast<int>(table.size()), table.data(), nullptr);
    s.options = parsed.options;
    s.error = parsed.error;
    return s;
}
