/*
 * Maps keys to controls through one table, letters the native key help from the same table, and
 * queues key events between frames. push adds events to a ring buffer, and take removes them one
 * at a time, using held_ to tell a first press from a repeat before it looks the control up. A
 * quit travels as a flag beside the ring, so it neither waits for the queued keys nor removes
 * them.
 */
#include "runtime/play/keys.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// A lookup takes the first row that matches both key and place, so a key may have two rows as long
// as their places don't overlap: L loops natively and goes ten seconds on in the page. The order
// here is also the order of the key help.
const KeyRow kKeyRows[] = {
    {Key::Space, ControlKey::Pause, KeyPlace::Both, "Space", "pause and resume the picture and the music"},
    {Key::K, ControlKey::Pause, KeyPlace::Page, "k", "pause and resume"},
    {Key::MediaPlayPause, ControlKey::Pause, KeyPlace::Page, "the media keys", "pause and resume"},
    {Key::Left, ControlKey::Back1s, KeyPlace::Both, "Left", "one second back"},
    {Key::Right, ControlKey::Forward1s, KeyPlace::Both, "Right", "one second on"},
    {Key::Down, ControlKey::Back10s, KeyPlace::Both, "Down", "ten seconds back"},
    {Key::J, ControlKey::Back10s, KeyPlace::Page, "j", "ten seconds back"},
    {Key::Up, ControlKey::Forward10s, KeyPlace::Both, "Up", "ten seconds on"},
    {Key::L, ControlKey::Forward10s, KeyPlace::Page, "l", "ten seconds on"},
    {Key::PageUp, ControlKey::PrevWindow, KeyPlace::Both, "Page Up", "the start of the previous window"},
    {Key::MediaPrevious, ControlKey::PrevWindow, KeyPlace::Page, "the media keys", "the start of the previous window"},
    {Key::PageDown, ControlKey::NextWindow, KeyPlace::Both, "Page Down", "the start of the next window"},
    {Key::MediaNext, ControlKey::NextWindow, KeyPlace::Page, "the media keys", "the start of the next window"},
    {Key::Home, ControlKey::Home, KeyPlace::Both, "Home", "the start"},
    {Key::L, ControlKey::Loop, KeyPlace::Native, "L", "loop the window playing, or end the loop"},
    {Key::ShiftL, ControlKey::Loop, KeyPlace::Page, "Shift+L", "loop the window playing, or end the loop"},
    {Key::T, ControlKey::Overlay, KeyPlace::Both, "T", "the overlay: time, windows drawing, fps"},
    {Key::F12, ControlKey::Screenshot, KeyPlace::Native, "F12", "save the frame as nimbus-vale-MMMMMM.png"},
    // The page has its key line and buttons in view, and keys of its own
    // beside the table's, which a list drawn from the table would leave out.
    {Key::H, ControlKey::KeyHelp, KeyPlace::Native, "H", "this list of keys, or hide it"},
    // Natively Escape ends the run, apart from the controls; on the page it is the browser's.
    {Key::Escape, ControlKey::None, KeyPlace::Native, "Escape", "end the run"},
};
const int kKeyRowCount = static_cast<int>(sizeof kKeyRows / sizeof kKeyRows[0]);

bool keyActsOn(KeyPlace place, KeyPlace platform) { return place == KeyPlace::Both || place == platform; }

ControlKey controlOf(Key key, KeyPlace platform) {
    for (const KeyRow& row : kKeyRows) {
        if (row.key == key && keyActsOn(row.place, platform)) return row.control;
    }
    return ControlKey::None;
}

// The first pass measures the labels of native rows alone, so a longer label that acts only on the
// page doesn't widen the column. With "Page Down" the longest at 9 characters, each effect starts
// 11 characters in, after two spaces.
int keyHelpLines(char (&lines)[kKeyHelpMaxLines][kKeyHelpLineLength]) {
    int labelWidth = 0;
    for (int i = 0; i < kKeyRowCount; ++i) {
        if (keyActsOn(kKeyRows[i].place, KeyPlace::Native))
            labelWidth = std::max(labelWidth, static_cast<int>(std::strlen(kKeyRows[i].label)));
    }
    std::snprintf(lines[0], kKeyHelpLineLength, "Keys");
    int count = 1;
    for (int i = 0; i < kKeyRowCount && count < kKeyHelpMaxLines; ++i) {
        const KeyRow& row = kKeyRows[i];
        if (!keyActsOn(row.place, KeyPlace::Native)) continue;
        std::snprintf(lines[count++], kKeyHelpLineLength, "%-*s  %s", labelWidth, row.label, row.effect);
    }
    return count;
}

void KeyQueue::push(KeyEvent event) {
    if (count_ < kCapacity) {
        at(count_++) = event;
        return;
    }
    // Full (thousands of keys within one frame): a screenshot still counts.
    if (!event.down || event.key != Key::F12) return;
    // Searches from the newest entry back and overwrites the first that isn't an F12 press, so
    // count_ stays at kCapacity and earlier screenshots survive. If the whole queue is F12
    // presses, the new one is dropped.
    for (int i = count_ - 1; i >= 0; --i) {
        KeyEvent& k = at(i);
        if (!k.down || k.key != Key::F12) {
            k = event;
            return;
        }
    }
}

// Compacts the ring in place: kept never runs ahead of i, so no entry is overwritten before it is
// read. With Left down, Right down, Left up, Left down waiting, dropping Left removes just the
// first entry, because a down after the release is a new press.
void KeyQueue::dropQueuedRepeats(Key key) {
    int kept = 0;
    bool released = false;
    for (int i = 0; i < count_; ++i) {
        const KeyEvent k = at(i);
        const bool same = k.key == key;
        if (same && !k.down) released = true;
        if (same && k.down && !released) continue;
        at(kept++) = k;
    }
    count_ = kept;
}

InputEvent KeyQueue::take(ControlKey& control) {
    control = ControlKey::None;
    // The flag is cleared as it is reported, so one request gives one Quit, and the keys still
    // queued come out on later calls.
    if (quitRequested_) {
        quitRequested_ = false;
        return InputEvent::Quit;
    }
    if (count_ == 0) return InputEvent::None;
    const KeyEvent k = at(0);
    first_ = (first_ + 1) % kCapacity;
    --count_;
    bool& held = held_[static_cast<int>(k.key)];
    // A release drives no control, but it must clear held_, or the key's next press would count as
    // a repeat.
    if (!k.down) {
        held = false;
        return InputEvent::Other;
    }
    const bool repeat = held;
    held = true;
    const ControlKey c = controlOf(k.key, platform_);
    if (!repeat || controlKeyRepeats(c)) control = c;
    // Runs after the repeat itself has left the queue, so that one may still act while those
    // behind it go. Keys whose repeats don't act are thinned too.
    if (repeat) dropQueuedRepeats(k.key);
    return InputEvent::Other;
}
