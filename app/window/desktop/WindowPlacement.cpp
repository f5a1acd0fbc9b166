/*
 * Works out the frame's new rectangle first, pulls it inside the screen's available area, then
 * moves the window once.
 */
#include "app/window/desktop/WindowPlacement.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace korslenta {

void centreOn(QWidget& window, const QWidget* owner) {
    const QScreen* screen = owner ? owner->screen() : window.screen();
    QRect frame = window.frameGeometry();
    if (owner)
        frame.moveCenter(owner->frameGeometry().center());
    else if (screen)
        frame.moveCenter(screen->availableGeometry().center());
    if (screen) {
        const QRect room = screen->availableGeometry();
        // The outer max wins for a frame larger than the room, so its top left corner stays on the
        // screen.
        frame.moveLeft(std::max(room.left(), std::min(frame.left(), room.right() - frame.width())));
        frame.moveTop(std::max(room.top(), std::min(frame.top(), room.bottom() - frame.height())));
    }
    window.move(frame.topLeft());
}

}  // namespace korslenta
