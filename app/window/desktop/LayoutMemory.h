#pragma once

class QHeaderView;
class QSettings;
class QWidget;

namespace korslenta {

// The window's place and size and the widths of the grid's columns, kept in the user's settings
// from one run to the next (never in prog.ini, which belongs to the start folder).
void rememberLayout(QSettings& settings, const QWidget& window, const QHeaderView& columns);

// Gives the window its place and size of last time and true; false, with the window as it was,
// when there is none or it lies off every screen there is now (a monitor unplugged since).
bool restoreWindowPlace(const QSettings& settings, QWidget& window);

// The widths kept, for the columns there are; a width no one could have dragged is left out.
void restoreColumnWidths(const QSettings& settings, QHeaderView& columns);

}  // namespace korslenta
