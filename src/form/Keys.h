#pragma once
// The keys the windows' logic decides about, as a view reports them: a view passes the key
// and where it was pressed, the logic acts and answers whether the key is used up (then the
// view's control does not get it).
namespace trevalo {

enum class Key {
  kEnter,        // Enter on the main keyboard, whatever the modifiers (Alt+Enter too)
  kKeypadEnter,  // the keypad's Enter, whatever the modifiers
  kEscape,
  kF12,
  kCopy,  // the toolkit's copy shortcut (Ctrl+C, Ctrl+Insert)
  kOther,
};

struct KeyPress {
  Key key = Key::kOther;
  // Held down: the key's repeats after the first press.
  bool repeat = false;
};

inline bool IsEnter(Key key) {
  return key == Key::kEnter || key == Key::kKeypadEnter;
}

}  // namespace trevalo
