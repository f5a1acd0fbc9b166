/*
 * Maps one key press to the characters it stands for: named keys first, then Ctrl+letter, then the
 * event's own text.
 */
#include "app/window/grid/TypedCharacter.h"

#include <QKeyEvent>

namespace korslenta {

QString typedCharacters(const QKeyEvent& event) {
    const int key = event.key();
    const Qt::KeyboardModifiers mods = event.modifiers();
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return QString(QChar(13));
        case Qt::Key_Escape:
            return QString(QChar(27));
        case Qt::Key_Backspace:
            return QString(QChar(8));
        default:
            break;
    }
    // Ctrl+V gives 'V' - 'A' + 1 = 22. With Alt held too, as AltGr may report, the event's text is
    // used instead.
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && key >= Qt::Key_A &&
        key <= Qt::Key_Z)
        return QString(QChar(char16_t(key - Qt::Key_A + 1)));
    const QString text = event.text();
    for (QChar ch : text)
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7f) return {};  // Delete and other keys
    return text;
}

}  // namespace korslenta
