#include "app/window/desktop/StateFolder.h"

#include <QDir>

namespace korslenta {

QString defaultStateFolder() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // XDG: a relative XDG_STATE_HOME is not to be used; the default takes its place.
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::home().filePath(QStringLiteral(".local/state"));
    return QDir(state).filePath(QStringLiteral("korslenta"));
}

}  // namespace korslenta
