#pragma once

#include <QString>

#include <functional>

namespace korslenta {

// Told the register's PLU table text, as read, right before the first request that changes the
// register (a backup is made there); false stops the command before anything is sent.
using BeforeChange = std::function<bool(const QString& registerTable)>;

}  // namespace korslenta
