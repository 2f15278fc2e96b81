// The keys of the live controls, one table for every platform: a platform only
// names the key it saw (Key) and hands it to a KeyQueue, which keeps the keys
// in order, thins a held key's repeats and turns presses into controls. The
// native program and the web page share most keys; the page follows web
// video players where they differ (l ten seconds on, Shift+L the loop), and
// leaves F12 to the browser.
#pragma once

#include <cstdint>

#include "runtime/play/controls.h"

// The keys that act, by the names a keyboard gives them; Other for the rest.
// ShiftL is L with Shift held, which only the page tells from L.
enum class Key : std::uint8_t {
    Other, Escape, Space, Left, Right, Down, Up, PageUp, PageDown, Home, L, T, F12,
    K, J, ShiftL, MediaPlayPause, MediaPrevious, MediaNext, H,
    Count
};

// Where a row's key acts.
enum class KeyPlace : std::uint8_t { Both, Native, Page };

// One row per key and the control it drives: the README's key tables, the
// manual's entry for --controls, the web page's key line and the native key
// help name the keys as `label` does. Escape has a row of its own, driving no
// control, so that the key help says how to end the run.
struct KeyRow {
    Key key;
    ControlKey control;
    KeyPlace place;
    const char* label;   // "Page Up"
    const char* effect;  // "the start of the previous window", as the key help says it
};

extern const KeyRow kKeyRows[];
extern const int kKeyRowCount;

// True when a row of `place` acts on `platform` (Native or Page).
bool keyActsOn(KeyPlace place, KeyPlace platform);

// The control a key asks for on `platform` (Native or Page); None for a key
// that drives none there (natively Escape quits, apart from the controls).
ControlKey controlOf(Key key, KeyPlace platform);

// The native key help's text: a title, then the keys that act natively, one
// line each, in the table's order. Natively no key has two rows, so every
// key fits.
constexpr int kKeyHelpMaxLines = 1 + static_cast<int>(Key::Count);
constexpr int kKeyHelpLineLength = 64;
int keyHelpLines(char (&lines)[kKeyHelpMaxLines][kKeyHelpLineLength]);

// What a platform's input gives the driver.
enum class InputEvent {
    None,   // no event was pending
    Quit,   // Escape pressed, window closed, or a termination signal
    Other,  // any other event: ignored
};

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

    // The keys of `platform` (Native or Page), read through the table's rows for it.
    explicit KeyQueue(KeyPlace platform) : platform_(platform) {}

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

    KeyPlace platform_;
    KeyEvent keys_[kCapacity] = {};
    int first_ = 0;
    int count_ = 0;
    bool quitRequested_ = false;
    bool held_[static_cast<int>(Key::Count)] = {};  // down, to tell a held key's repeats from presses
};
