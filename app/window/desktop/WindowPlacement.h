#pragma once

class QWidget;

namespace korslenta {

// Moves a window so that its frame is centred on the owner's frame (on the owner's screen, kept
// within it); without an owner, on the screen it is on.
void centreOn(QWidget& window, const QWidget* owner);

}  // namespace korslenta
