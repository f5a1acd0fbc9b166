#include "app/window/desktop/WindowFonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QStringList>

namespace korslenta {

namespace {

const QString kTahoma = QStringLiteral("Tahoma");
const QString kTimes = QStringLiteral("Times New Roman");

// Where Debian's fonts-wine puts Tahoma; fontconfig does not look there.
const char* const kWineTahomaFiles[] = {"/usr/share/wine/fonts/tahoma.ttf",
                                        "/usr/share/wine/fonts/tahomabd.ttf"};

// Sizes are given in pixels: the design's point sizes are meant at 96 dots per inch.
QFont makeFont(const QString& family, int pixelSize, bool bold) {
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

}  // namespace

void installDesignFonts() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    if (!QFontDatabase::families().contains(kTahoma, Qt::CaseInsensitive))
        for (const char* file : kWineTahomaFiles)
            if (QFile::exists(QString::fromLatin1(file)))
                QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    // Same advance widths as the Windows fonts, so captions fit the design's rectangles.
    QFont::insertSubstitutions(kTahoma, {QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(
        kTimes, {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
}

QFont windowFont() {
    installDesignFonts();
    return makeFont(kTahoma, 11, false);
}

QFont counterFont() {
    installDesignFonts();
    return makeFont(kTimes, 21, true);
}

QFont addressFont() {
    installDesignFonts();
    return makeFont(kTimes, 16, true);
}

}  // namespace korslenta
