// The option table written out: --help, and the manual page's OPTIONS entries.
#include <string>
#include <vector>

#include "runtime/options/options.h"

namespace {

// "--size WxH", "--help, -h": how --help names a row.
std::string synopsis(const OptionRow& row) {
    std::string s = row.name;
    if (row.alias != nullptr) s += std::string(", ") + row.alias;
    if (row.argument != nullptr) s += std::string(" ") + row.argument;
    return s;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The suffixes a stand-in names: "@SHOT@" the screenshot's, "@SOUND@" the
// videos with the soundtrack, "@SILENT@" those without, "@PARTS@" the videos
// --part makes parts of.
std::vector<std::string> suffixesOf(const std::string& standIn) {
    std::vector<std::string> suffixes;
    for (int i = 0; i < kCaptureFormatCount; ++i) {
        const CaptureFormat& f = kCaptureFormats[i];
        const bool video = f.kind == CaptureKind::Video;
        if ((standIn == "@SHOT@" && f.kind == CaptureKind::Shot) || (standIn == "@SOUND@" && video && hasSound(f)) ||
            (standIn == "@SILENT@" && video && !hasSound(f)) || (standIn == "@PARTS@" && video && f.parts)) {
            suffixes.push_back(f.suffix);
        }
    }
    return suffixes;
}

constexpr const char* kStandIns[] = {"@SHOT@", "@SOUND@", "@SILENT@", "@PARTS@"};

// The suffixes as roff lines: ".BR .mp4 ,", ".B .mkv", "or", ".B .webm".
std::string roffSuffixes(const std::vector<std::string>& suffixes) {
    std::string lines;
    for (std::size_t i = 0; i < suffixes.size(); ++i) {
        if (i > 0) lines += "\n";
        if (i + 2 < suffixes.size()) {
            lines += ".BR " + suffixes[i] + " ,";
        } else {
            lines += ".B " + suffixes[i];
            if (i + 2 == suffixes.size()) lines += "\nor";
        }
    }
    return lines;
}

// The row's text with its value's range in place of "@RANGE@".
std::string withRange(const std::string& text, const OptionRow& row) {
    return row.value != nullptr ? replaceAll(text, "@RANGE@", row.value->range()) : text;
}

// A name as roff writes it: every hyphen a minus sign, so it can be copied.
std::string roffName(const std::string& text) { return replaceAll(text, "-", "\\-"); }

constexpr std::size_t kHelpColumns = 80;
constexpr std::size_t kHelpIndent = 20;

}  // namespace
std::string usageText() {
    std::string text =
        "Usage: nimbus-vale [OPTION]...\n"
        "  or:  nimbus-vale --join OUT PART...\n"
        "Plays the Nimbus Vale demo: five minutes of real-time 3D scenes and music.\n"
        "\n";
    for (int i = 0; i < kOptionRowCount; ++i) {
        const OptionRow& row = kOptionRows[i];
        std::string line = "  " + synopsis(row);
        line += line.size() + 2 <= kHelpIndent ? std::string(kHelpIndent - line.size(), ' ') : "  ";
        std::string help = row.help;
        for (const char* standIn : kStandIns) help = replaceAll(help, standIn, listed(suffixesOf(standIn)));
        help = withRange(help, row) + "\n";
        for (std::size_t from = 0, to = 0; from < help.size(); from = to + 1) {
            to = help.find('\n', from);
            std::string words = help.substr(from, to - from);
            // Wrapped at the last space that fits, so a longer suffix list cannot overflow.
            while (line.size() + words.size() > kHelpColumns) {
                const std::size_t space = words.rfind(' ', kHelpColumns - line.size());
                if (space == std::string::npos || space == 0) break;
                text += line + words.substr(0, space) + "\n";
                words = words.substr(space + 1);
                line = std::string(kHelpIndent, ' ');
            }
            text += line + words + "\n";
            line = std::string(kHelpIndent, ' ');
        }
    }
    return text +
           "\n"
           "Escape or closing the window ends the demo. Other arguments are ignored.\n";
}

std::string manualOptions() {
    std::string text;
    for (int i = 0; i < kOptionRowCount; ++i) {
        const OptionRow& row = kOptionRows[i];
        text += ".TP\n";
        if (row.alias != nullptr) {
            text += ".BR " + roffName(row.name) + " \", \" " + roffName(row.alias) + "\n";
        } else if (row.argument != nullptr) {
            text += ".BI " + roffName(row.name) + " \" " + row.argument + "\"\n";
        } else {
            text += ".B " + roffName(row.name) + "\n";
        }
        std::string body = row.manual;
        for (const char* standIn : kStandIns) body = replaceAll(body, standIn, roffSuffixes(suffixesOf(standIn)));
        text += withRange(body, row) + "\n";
    }
    return text;
}
