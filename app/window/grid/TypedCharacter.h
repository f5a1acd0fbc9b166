#pragma once

#include <QString>

class QKeyEvent;

namespace korslenta {

// The characters a key press types, as the typing rules see them: Enter 13, Esc 27, Backspace 8,
// Ctrl+letter its control code (Ctrl+V 22, Ctrl+I 9), otherwise the event's text. Empty for keys
// that type nothing (arrows, F2, Delete, Home, ...) and for the Tab key, which moves the focus
// on to the next control before any rule could see it.
QString typedCharacters(const QKeyEvent& event);

}  // namespace korslenta
