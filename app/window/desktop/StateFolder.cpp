#include "app/window/desktop/StateFolder.h"

#include <QDir>

namespace korslenta {

QString defaultStateFolder() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // The base directory specification: a relative path there is to be ignored.
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::home().filePath(QStringLiteral(".local/state"));
    return QDir(state).filePath(QStringLiteral("korslenta"));
}

}  // namespace korslenta
