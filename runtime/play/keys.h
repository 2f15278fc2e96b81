// The keys of the live controls, one table for every platform: a platform only
// names the key it saw (Key) and hands it to a KeyQueue, which keeps the keys
// in order, thins a held key's repeats and turns presses into controls.
#pragma once

#include <cstdint>

#include "runtime/play/controls.h"
#include "runtime/play/driver.h"

// The keys that act, by the names a keyboard gives them; Other for the rest.
enum class Key : std::uint8_t { Other, Escape, Space, Left, Right, Down, Up, PageUp, PageDown, Home, L, T, F12, Count };

// One row per key that drives a control: the README's key table and --help
// name the keys as `label` does.
struct KeyRow {
    Key key;
    ControlKey control;
    const char* label;  // "Page Up"
};

extern const KeyRow kKeyRows[];
extern const int kKeyRowCount;

// The control a key asks for; None for a key that drives none (Escape quits apart).
ControlKey controlOf(Key key);

// A key going down (a press, or a repeat while held) or up, as the platform saw it.
struct KeyEvent {
    Key key;
    bool down;
};

// The keys of the live controls in the order they came, however many arrive
// between two frames. A quit is kept apart, so no number of keys before it can
// crowd it out, and a full queue still takes a screenshot in place of the
// latest key that is not one.
class KeyQueue {
public:
    static constexpr int kCapacity = 4096;

    void push(KeyEvent event);
    void requestQuit() { quitRequested_ = true; }
    // The next event for the controls, as Platform::pollControlEvent gives it:
    // Quit first when one was asked for; else the next key, with `control` set
    // for a press (or a repeat of a key whose repeats act). A repeat takes
    // with it the repeats of its key that wait behind it, up to its release,
    // so a held key acts at most once a frame and a slow frame leaves no
    // backlog.
    InputEvent take(ControlKey& control);

private:
    KeyEvent& at(int i) { return keys_[(first_ + i) % kCapacity]; }
    void dropQueuedRepeats(Key key);

    KeyEvent keys_[kCapacity] = {};
    int first_ = 0;
    int count_ = 0;
    bool quitRequested_ = false;
    bool held_[static_cast<int>(Key::Count)] = {};  // down, to tell a held key's repeats from presses
};
