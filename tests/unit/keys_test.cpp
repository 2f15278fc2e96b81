// The live controls' keys: one table for every platform, and the queue that
// keeps the keys between two frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/options/options.h"
#include "runtime/play/keys.h"

namespace {

// Every control has exactly one key, and a key drives at most one control.
TEST(Keys, EveryControlHasOneKey) {
    for (int c = static_cast<int>(ControlKey::Pause); c <= static_cast<int>(ControlKey::Screenshot); ++c) {
        const auto control = static_cast<ControlKey>(c);
        const auto n = std::count_if(kKeyRows, kKeyRows + kKeyRowCount, [&](const KeyRow& r) { return r.control == control; });
        EXPECT_EQ(n, 1) << "control " << c;
    }
    std::set<Key> keys;
    for (int i = 0; i < kKeyRowCount; ++i) {
        EXPECT_TRUE(keys.insert(kKeyRows[i].key).second) << kKeyRows[i].label;
        EXPECT_EQ(controlOf(kKeyRows[i].key), kKeyRows[i].control) << kKeyRows[i].label;
    }
    EXPECT_EQ(controlOf(Key::Other), ControlKey::None);
    EXPECT_EQ(controlOf(Key::Escape), ControlKey::None);  // it quits, apart from the controls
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

TEST(KeyQueue, AHeldKeyActsOnceAFrameWithNoBacklog) {
    struct Case {
        const char* name;
        std::vector<KeyEvent> pushed;
        std::vector<std::string> taken;
    } cases[] = {
        {"a step held through a slow frame: the press, one repeat, other keys in order, then a new press",
         {{Key::Right, true}, {Key::Right, true}, {Key::Right, true}, {Key::Right, true}, {Key::T, true},
          {Key::Right, true}, {Key::Right, true}, {Key::Right, false}, {Key::Right, true}},
         {control(ControlKey::Forward1s), control(ControlKey::Forward1s), control(ControlKey::Overlay), "-",
          control(ControlKey::Forward1s)}},
        {"a held toggle acts once; its repeats go with the first of them",
         {{Key::Space, true}, {Key::Space, true}, {Key::Space, true}}, {control(ControlKey::Pause), "-"}},
        {"keys that drive nothing are events with no control", {{Key::Other, true}, {Key::Other, false}}, {"-", "-"}},
    };
    for (const Case& c : cases) {
        KeyQueue q;
        for (const KeyEvent& e : c.pushed) q.push(e);
        EXPECT_EQ(takeAll(q), c.taken) << c.name;
    }
}

TEST(KeyQueue, AQuitAndAScreenshotOutlastAFullQueue) {
    KeyQueue q;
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

// The README's key table and the manual's entry for --controls name every key
// of the table, and the README names no other.
TEST(Keys, TheReadmeAndTheManualNameEveryKey) {
    std::ifstream in(NV_README);
    ASSERT_TRUE(in) << NV_README;
    std::set<std::string> readme;
    bool table = false;
    for (std::string line; std::getline(in, line);) {
        if (line == "| key | effect |") table = true;
        if (table && line.rfind("|", 0) != 0) break;
        if (!table || line == "| key | effect |" || line.rfind("|---", 0) == 0) continue;
        const std::string keys = line.substr(2, line.find(" |", 2) - 2);
        for (std::size_t from = 0, to = 0; from <= keys.size(); from = to + 3) {
            to = keys.find(" / ", from);
            if (to == std::string::npos) to = keys.size();
            readme.insert(keys.substr(from, to - from));
        }
    }
    std::set<std::string> own;
    for (int i = 0; i < kKeyRowCount; ++i) own.insert(kKeyRows[i].label);
    EXPECT_EQ(readme, own);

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
    for (const std::string& label : own) EXPECT_TRUE(namesWord(label)) << label;
}

}  // namespace
