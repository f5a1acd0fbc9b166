#include "app/window/desktop/LayoutMemory.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace korslenta {

namespace {

const QString kPlaceKey = QStringLiteral("window/geometry");
const QString kMaximizedKey = QStringLiteral("window/maximized");
const QString kColumnWidthsKey = QStringLiteral("grid/columnWidths");
// Enough of the window on a screen to take hold of it.
constexpr int kGraspable = 100;
constexpr int kNarrowestColumn = 8;
constexpr int kWidestColumn = 4000;

bool onSomeScreen(const QRect& place) {
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect shared = screen->availableGeometry().intersected(place);
        if (shared.width() >= kGraspable && shared.height() >= kGraspable / 2) return true;
    }
    return false;
}

}  // namespace

void rememberLayout(QSettings& settings, const QWidget& window, const QHeaderView& columns) {
    settings.setValue(kPlaceKey, window.normalGeometry());
    settings.setValue(kMaximizedKey, window.isMaximized());
    QVariantList widths;
    for (int col = 0; col < columns.count(); ++col) widths << columns.sectionSize(col);
    settings.setValue(kColumnWidthsKey, widths);
}

bool restoreWindowPlace(const QSettings& settings, QWidget& window) {
    const QRect place = settings.value(kPlaceKey).toRect();
    if (!place.isValid() || !onSomeScreen(place)) return false;
    window.setGeometry(place);
    if (settings.value(kMaximizedKey).toBool())
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    return true;
}

void restoreColumnWidths(const QSettings& settings, QHeaderView& columns) {
    const QVariantList widths = settings.value(kColumnWidthsKey).toList();
    for (int col = 0; col < std::min<int>(widths.size(), columns.count()); ++col) {
        bool number = false;
        const int width = widths[col].toInt(&number);
        if (number && width >= kNarrowestColumn && width <= kWidestColumn)
            columns.resizeSection(col, width);
    }
}

}  // namespace korslenta
