#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace korslenta {

// Hands a page (a help file or the developer's site) to the desktop. Never a command line.
using UrlOpener = std::function<void(const QUrl&)>;

// The desktop's URL opener; does nothing when KORSLENTA_NO_BROWSER=1 (test and headless runs).
UrlOpener desktopUrlOpener();

// file:// URL of a page that lies in the given directory.
QUrl pageUrl(const QString& directory, const QString& fileName);

}  // namespace korslenta
