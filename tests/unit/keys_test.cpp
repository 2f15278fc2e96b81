// The live controls' keys: one table for every platform, and the queue that
// keeps the keys between two frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "engine/frame.h"
#include "runtime/options/options.h"
#include "runtime/play/keys.h"

namespace {

// Natively every control has exactly one key; on the page every control but
// the screenshot (F12 is the browser's) and the key help (the page shows its
// keys on its front) has one at least. On each platform a
// key drives at most one control, and controlOf reads the table as it stands.
TEST(Keys, EachPlatformHasAKeyForEveryControl) {
    for (const KeyPlace platform : {KeyPlace::Native, KeyPlace::Page}) {
        const bool page = platform == KeyPlace::Page;
        for (int c = static_cast<int>(ControlKey::Pause); c <= static_cast<int>(ControlKey::Screenshot); ++c) {
            const auto control = static_cast<ControlKey>(c);
            const auto n = std::count_if(kKeyRows, kKeyRows + kKeyRowCount, [&](const KeyRow& r) {
                return r.control == control && keyActsOn(r.place, platform);
            });
            if (page) {
                const bool nativeOnly = control == ControlKey::Screenshot || control == ControlKey::KeyHelp;
                EXPECT_EQ(n > 0, !nativeOnly) << "control " << c << " on the page";
            } else {
                EXPECT_EQ(n, 1) << "control " << c << " natively";
            }
        }
        std::set<Key> keys;
        for (int i = 0; i < kKeyRowCount; ++i) {
            const KeyRow& row = kKeyRows[i];
            if (!keyActsOn(row.place, platform)) continue;
            EXPECT_TRUE(keys.insert(row.key).second) << row.label << (page ? " on the page" : " natively");
            EXPECT_EQ(controlOf(row.key, platform), row.control) << row.label;
        }
        EXPECT_EQ(controlOf(Key::Other, platform), ControlKey::None);
        // Natively it quits, apart from the controls; on the page it is the browser's.
        EXPECT_EQ(controlOf(Key::Escape, platform), ControlKey::None);
    }
    // Where the two differ, as a web video player's keys do.
    EXPECT_EQ(controlOf(Key::L, KeyPlace::Native), ControlKey::Loop);
    EXPECT_EQ(controlOf(Key::L, KeyPlace::Page), ControlKey::Forward10s);
    EXPECT_EQ(controlOf(Key::ShiftL, KeyPlace::Page), ControlKey::Loop);
    EXPECT_EQ(controlOf(Key::K, KeyPlace::Native), ControlKey::None);
}

// The native key help is the table's native rows in its order, each line a
// key's label and, in one column, its effect, both whole; none of the page's
// own; every line and the whole panel within the 640 x 480 design picture.
TEST(Keys, TheKeyHelpListsEveryNativeKeyInTheTablesOrder) {
    char lines[kKeyHelpMaxLines][kKeyHelpLineLength];
    const int count = keyHelpLines(lines);
    std::vector<const KeyRow*> native;
    for (int i = 0; i < kKeyRowCount; ++i) {
        if (keyActsOn(kKeyRows[i].place, KeyPlace::Native)) native.push_back(&kKeyRows[i]);
    }
    ASSERT_EQ(count, 1 + static_cast<int>(native.size()));
    EXPECT_STREQ(lines[0], "Keys");
    const std::size_t column = std::string(lines[1]).find(native[0]->effect);
    ASSERT_NE(column, std::string::npos);
    std::size_t longest = 0;
    for (std::size_t i = 0; i < native.size(); ++i) {
        const std::string line = lines[1 + i];
        EXPECT_EQ(line.rfind(native[i]->label, 0), 0u) << line;
        EXPECT_GT(column, std::strlen(native[i]->label)) << line;
        EXPECT_EQ(line.substr(std::min(column, line.size())), native[i]->effect) << line;
        longest = std::max(longest, line.size());
    }
    EXPECT_EQ(std::string(lines[count - 1]).rfind("Escape", 0), 0u) << "how to end the run comes last";
    for (int i = 1; i < count; ++i) {
        EXPECT_EQ(std::string(lines[i]).rfind("Shift+L", 0), std::string::npos) << "the page's keys stay off it";
    }
    // The panel's margins and padding: 6 and 4 design pixels each side.
    EXPECT_LE(static_cast<int>(longest) * kGlyphCellWidth + 2 * (6 + 4), kPictureDesignWidth);
    EXPECT_LE(count * kGlyphCellHeight + 2 * (6 + 4), kPictureDesignHeight);
}

// What take() gives, one call per entry: the control, or the event when no control.
std::vector<std::string> takeAll(KeyQueue& q) {
    std::vector<std::string> out;
    for (;;) {
        ControlKey c = ControlKey::Home;
        const InputEvent e = q.take(c);
        if (e == InputEvent::None) return out;
        out.push_back(e == InputEvent::Quit ? "quit" : c == ControlKey::None ? "-" : std::to_string(static_cast<int>(c)));
    }
}

std::string control(ControlKey c) { return std::to_string(static_cast<int>(c)); }

// The same queue on both platforms: each reads its own keys, and folds a
// held key's repeats alike.
TEST(KeyQueue, AHeldKeyActsOnceAFrameWithNoBacklog) {
    struct Case {
        const char* name;
        KeyPlace platform;
        std::vector<KeyEvent> pushed;
        std::vector<std::string> taken;
    } cases[] = {
        {"a step held through a slow frame: the press, one repeat, other keys in order, then a new press",
         KeyPlace::Native,
         {{Key::Right, true}, {Key::Right, true}, {Key::Right, true}, {Key::Right, true}, {Key::T, true},
          {Key::Right, true}, {Key::Right, true}, {Key::Right, false}, {Key::Right, true}},
         {control(ControlKey::Forward1s), control(ControlKey::Forward1s), control(ControlKey::Overlay), "-",
          control(ControlKey::Forward1s)}},
        {"a held toggle acts once; its repeats go with the first of them", KeyPlace::Native,
         {{Key::Space, true}, {Key::Space, true}, {Key::Space, true}}, {control(ControlKey::Pause), "-"}},
        {"keys that drive nothing are events with no control", KeyPlace::Native, {{Key::Other, true}, {Key::Other, false}},
         {"-", "-"}},
        {"the page's l held: ten seconds on, once a frame, as natively", KeyPlace::Page,
         {{Key::L, true}, {Key::L, true}, {Key::L, true}, {Key::K, true}, {Key::L, false}, {Key::L, true}},
         {control(ControlKey::Forward10s), control(ControlKey::Forward10s), control(ControlKey::Pause), "-",
          control(ControlKey::Forward10s)}},
        {"the page's Shift+L held loops once; released, it loops again", KeyPlace::Page,
         {{Key::ShiftL, true}, {Key::ShiftL, true}, {Key::ShiftL, false}, {Key::ShiftL, true}},
         {control(ControlKey::Loop), "-", "-", control(ControlKey::Loop)}},
        {"F12 is the browser's on the page", KeyPlace::Page, {{Key::F12, true}}, {"-"}},
        {"K drives nothing natively", KeyPlace::Native, {{Key::K, true}}, {"-"}},
    };
    for (const Case& c : cases) {
        KeyQueue q(c.platform);
        for (const KeyEvent& e : c.pushed) q.push(e);
        EXPECT_EQ(takeAll(q), c.taken) << c.name;
    }
}

TEST(KeyQueue, AQuitAndAScreenshotOutlastAFullQueue) {
    KeyQueue q(KeyPlace::Native);
    for (int i = 0; i < KeyQueue::kCapacity + 100; ++i) q.push({i % 2 == 0 ? Key::Right : Key::Left, i % 4 < 2});
    q.push({Key::F12, true});
    q.requestQuit();
    ControlKey c = ControlKey::None;
    EXPECT_EQ(q.take(c), InputEvent::Quit);  // first, whatever waits
    const std::vector<std::string> taken = takeAll(q);
    // Each key pressed and released again, so none is a repeat: one event each, as many as there is room for.
    EXPECT_EQ(taken.size(), static_cast<std::size_t>(KeyQueue::kCapacity)) << "nothing past the capacity is kept";
    EXPECT_EQ(taken.back(), control(ControlKey::Screenshot)) << "the screenshot takes the last place";
}

// The keys each of the README's key tables names ("| key | effect |"), in
// order: the native program's, then the page's. A cell names several keys
// with " / " or " or " between them.
std::vector<std::set<std::string>> readmeKeyTables() {
    std::ifstream in(NV_README);
    std::vector<std::set<std::string>> tables;
    bool table = false;
    for (std::string line; std::getline(in, line);) {
        if (line == "| key | effect |") {
            table = true;
            tables.emplace_back();
            continue;
        }
        if (table && line.rfind("|", 0) != 0) table = false;
        if (!table || line.rfind("|---", 0) == 0) continue;
        std::string keys = line.substr(2, line.find(" |", 2) - 2);
        for (std::size_t at; (at = keys.find(" or ")) != std::string::npos;) keys.replace(at, 4, " / ");
        for (std::size_t from = 0, to = 0; from <= keys.size(); from = to + 3) {
            to = keys.find(" / ", from);
            if (to == std::string::npos) to = keys.size();
            tables.back().insert(keys.substr(from, to - from));
        }
    }
    return tables;
}

std::set<std::string> labelsOn(KeyPlace platform) {
    std::set<std::string> labels;
    for (int i = 0; i < kKeyRowCount; ++i) {
        if (keyActsOn(kKeyRows[i].place, platform)) labels.insert(kKeyRows[i].label);
    }
    return labels;
}

// The README's table for --controls names exactly the native keys, and the
// manual's entry for --controls names each; the page's table names every key
// of the page (beside the page's own: full screen, mute, ...).
TEST(Keys, TheReadmeAndTheManualNameEveryKey) {
    const std::vector<std::set<std::string>> readme = readmeKeyTables();
    ASSERT_EQ(readme.size(), 2u) << NV_README;
    EXPECT_EQ(readme[0], labelsOn(KeyPlace::Native));
    for (const std::string& label : labelsOn(KeyPlace::Page)) {
        EXPECT_EQ(readme[1].count(label), 1u) << label << " is missing from the README's table of the page's keys";
    }

    const std::string manual = manualOptions();
    const std::size_t at = manual.find("\\-\\-controls\n");
    ASSERT_NE(at, std::string::npos);
    const std::string entry = manual.substr(at, manual.find(".TP", at) - at);
    // As a word of its own: "L" in "L loops", not in "Left".
    auto namesWord = [&](const std::string& word) {
        for (std::size_t w = entry.find(word); w != std::string::npos; w = entry.find(word, w + 1)) {
            const bool before = w == 0 || std::string(" \n(").find(entry[w - 1]) != std::string::npos;
            const std::size_t end = w + word.size();
            if (before && end < entry.size() && std::string(" \n,;)").find(entry[end]) != std::string::npos) return true;
        }
        return false;
    };
    for (const std::string& label : labelsOn(KeyPlace::Native)) EXPECT_TRUE(namesWord(label)) << label;
}

// The key line on the page's front: "<kbd>k</kbd> or <kbd>Space</kbd> pause
// &middot; ...". Each part's keys (a <kbd>'s aria-label, else its text) drive
// on the page what the part says; the page's own keys drive no control.
TEST(Keys, ThePagesKeyLineSaysWhatItsKeysDo) {
    std::ifstream in(NV_PAGE_HTML);
    ASSERT_TRUE(in) << NV_PAGE_HTML;
    std::stringstream text;
    text << in.rdbuf();
    const std::string html = text.str();
    const std::size_t open = html.find("<p id=\"keys\">");
    ASSERT_NE(open, std::string::npos);
    const std::size_t from = html.find('>', open) + 1;
    const std::string line = html.substr(from, html.find("</p>", from) - from);

    const std::map<std::string, std::set<ControlKey>> says = {
        {"pause", {ControlKey::Pause}},
        {"10 s", {ControlKey::Back10s, ControlKey::Forward10s}},
        {"1 s", {ControlKey::Back1s, ControlKey::Forward1s}},
    };
    const std::set<std::string> pagesOwn = {"f", "m", "0", "9"};  // full screen, mute, a tenth of the demo
    auto controlOfLabel = [](const std::string& label) {
        for (int i = 0; i < kKeyRowCount; ++i) {
            const KeyRow& row = kKeyRows[i];
            if (row.label == label && keyActsOn(row.place, KeyPlace::Page)) return row.control;
        }
        return ControlKey::None;
    };
    int parts = 0, tableParts = 0;
    for (std::size_t begin = 0; begin <= line.size(); ++parts) {
        std::size_t end = line.find("&middot;", begin);
        if (end == std::string::npos) end = line.size();
        const std::string part = line.substr(begin, end - begin);
        begin = end + 8;
        std::set<ControlKey> drives;
        bool own = false;
        std::size_t last = 0;
        for (std::size_t k = part.find("<kbd"); k != std::string::npos; k = part.find("<kbd", k + 1)) {
            const std::size_t close = part.find('>', k);
            const std::size_t stop = part.find("</kbd>", close);
            std::string name = part.substr(close + 1, stop - close - 1);
            const std::size_t aria = part.find("aria-label=\"", k);
            if (aria != std::string::npos && aria < close) name = part.substr(aria + 12, part.find('"', aria + 12) - aria - 12);
            last = stop + 6;
            const ControlKey c = controlOfLabel(name);
            if (pagesOwn.count(name) != 0) {
                EXPECT_EQ(c, ControlKey::None) << name << " is the page's own key and a control's";
                own = true;
            } else {
                EXPECT_NE(c, ControlKey::None) << name << " in the key line drives nothing on the page";
                drives.insert(c);
            }
        }
        EXPECT_FALSE(own && !drives.empty()) << part;
        if (own) continue;
        std::string said = part.substr(last);
        said.erase(0, said.find_first_not_of(' '));
        said.erase(said.find_last_not_of(' ') + 1);
        ASSERT_EQ(says.count(said), 1u) << "\"" << said << "\" in the key line";
        EXPECT_EQ(drives, says.at(said)) << part;
        ++tableParts;
    }
    EXPECT_EQ(parts, 6);
    EXPECT_EQ(tableParts, 3);
}

}  // namespace
