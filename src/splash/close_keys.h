#pragma once

class QKeyEvent;

namespace handbook {

// Whether a key press types a character, as the splash screen counts keys: printable keys,
// Enter, Esc, Backspace and Ctrl with a letter do; keys that type nothing (arrows, function
// keys, modifiers alone), Alt with a key (a menu shortcut), Tab and Delete do not.
bool typesCharacter(const QKeyEvent &event);

} // namespace handbook
