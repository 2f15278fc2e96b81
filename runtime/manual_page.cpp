// Writes the manual page at build time: the template with the OPTIONS entries
// of the option table in place of its marker line, so the page cannot drift
// from --help.   nv_manual_page TEMPLATE OUT
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "runtime/options/options.h"

namespace {

// The line of the template the entries replace.
constexpr const char* kMarker = ".\\\" The OPTIONS entries: written from the option table (runtime/options/rows.cpp).";

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: nv_manual_page TEMPLATE OUT\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "nv_manual_page: cannot read %s\n", argv[1]);
        return 1;
    }
    std::ostringstream page;
    std::string line;
    int markers = 0;
    while (std::getline(in, line)) {
        if (line == kMarker) {
            page << manualOptions();
            ++markers;
        } else {
            page << line << '\n';
        }
    }
    if (markers != 1) {
        std::fprintf(stderr, "nv_manual_page: %s must hold the line '%s' once\n", argv[1], kMarker);
        return 1;
    }
    std::ofstream out(argv[2]);
    out << page.str();
    out.close();
    if (!out) {
        std::fprintf(stderr, "nv_manual_page: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
