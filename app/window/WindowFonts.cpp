/*
 * Builds the window's three fonts by trying a list of families in order of preference and fixing
 * the size in pixels.
 */
#include "app/window/WindowFonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace korslenta {

namespace {

// Returns the first listed family that is installed, ignoring case. When none is, the last name is
// returned anyway and Qt picks a substitute, so the list must not be empty.
QString firstInstalled(const QStringList& families) {
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : families)
        if (installed.contains(family, Qt::CaseInsensitive)) return family;
    return families.last();
}

// Sizes are given in pixels: the design's point sizes are meant at 96 dots per inch.
QFont makeFont(const QStringList& families, int pixelSize, bool bold) {
    QFont font(firstInstalled(families));
    // At 96 dots per inch 8 pt is 8 * 96 / 72 = 10.67, rounded to 11 pixels.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

}  // namespace

QFont windowFont() {
    return makeFont({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")}, 11, false);
}

QFont counterFont() {
    return makeFont({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"),
                     QStringLiteral("DejaVu Serif")},
                    21, true);
}

QFont addressFont() {
    return makeFont({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"),
                     QStringLiteral("DejaVu Serif")},
                    16, true);
}

}  // namespace korslenta
