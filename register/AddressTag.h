#pragma once

#include <QString>

namespace korslenta {

// A register's address as part of a file name: "10.0.0.5:8080" becomes "10.0.0.5_8080".
QString addressTag(const QString& address);

}  // namespace korslenta
