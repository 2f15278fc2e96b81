#include "runtime/play/keys.h"

const KeyRow kKeyRows[] = {
    {Key::Space, ControlKey::Pause, KeyPlace::Both, "Space"},
    {Key::K, ControlKey::Pause, KeyPlace::Page, "k"},
    {Key::MediaPlayPause, ControlKey::Pause, KeyPlace::Page, "the media keys"},
    {Key::Left, ControlKey::Back1s, KeyPlace::Both, "Left"},
    {Key::Right, ControlKey::Forward1s, KeyPlace::Both, "Right"},
    {Key::Down, ControlKey::Back10s, KeyPlace::Both, "Down"},
    {Key::J, ControlKey::Back10s, KeyPlace::Page, "j"},
    {Key::Up, ControlKey::Forward10s, KeyPlace::Both, "Up"},
    {Key::L, ControlKey::Forward10s, KeyPlace::Page, "l"},
    {Key::PageUp, ControlKey::PrevWindow, KeyPlace::Both, "Page Up"},
    {Key::MediaPrevious, ControlKey::PrevWindow, KeyPlace::Page, "the media keys"},
    {Key::PageDown, ControlKey::NextWindow, KeyPlace::Both, "Page Down"},
    {Key::MediaNext, ControlKey::NextWindow, KeyPlace::Page, "the media keys"},
    {Key::Home, ControlKey::Home, KeyPlace::Both, "Home"},
    {Key::L, ControlKey::Loop, KeyPlace::Native, "L"},
    {Key::ShiftL, ControlKey::Loop, KeyPlace::Page, "Shift+L"},
    {Key::T, ControlKey::Overlay, KeyPlace::Both, "T"},
    {Key::F12, ControlKey::Screenshot, KeyPlace::Native, "F12"},
};
const int kKeyRowCount = static_cast<int>(sizeof kKeyRows / sizeof kKeyRows[0]);

bool keyActsOn(KeyPlace place, KeyPlace platform) { return place == KeyPlace::Both || place == platform; }

ControlKey controlOf(Key key, KeyPlace platform) {
    for (const KeyRow& row : kKeyRows) {
        if (row.key == key && keyActsOn(row.place, platform)) return row.control;
    }
    return ControlKey::None;
}

void KeyQueue::push(KeyEvent event) {
    if (count_ < kCapacity) {
        at(count_++) = event;
        return;
    }
    // Full (thousands of keys within one frame): a screenshot still counts.
    if (!event.down || event.key != Key::F12) return;
    for (int i = count_ - 1; i >= 0; --i) {
        KeyEvent& k = at(i);
        if (!k.down || k.key != Key::F12) {
            k = event;
            return;
        }
    }
}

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
    if (quitRequested_) {
        quitRequested_ = false;
        return InputEvent::Quit;
    }
    if (count_ == 0) return InputEvent::None;
    const KeyEvent k = at(0);
    first_ = (first_ + 1) % kCapacity;
    --count_;
    bool& held = held_[static_cast<int>(k.key)];
    if (!k.down) {
        held = false;
        return InputEvent::Other;
    }
    const bool repeat = held;
    held = true;
    const ControlKey c = controlOf(k.key, platform_);
    if (!repeat || controlKeyRepeats(c)) control = c;
    if (repeat) dropQueuedRepeats(k.key);
    return InputEvent::Other;
}
