#include "app/window/help/PageOpener.h"

#include <QDesktopServices>
#include <QDir>

namespace korslenta {

UrlOpener desktopUrlOpener() {
    return [](const QUrl& url) {
        if (qEnvironmentVariable("KORSLENTA_NO_BROWSER") == QLatin1String("1")) return;
        QDesktopServices::openUrl(url);  // a page that cannot be opened is not reported
    };
}

QUrl pageUrl(const QString& directory, const QString& fileName) {
    return QUrl::fromLocalFile(QDir(directory).absoluteFilePath(fileName));
}

}  // namespace korslenta
