#pragma once

#include <QString>

namespace korslenta {

// Where the program keeps what it makes for this user beyond settings (the log, tables not yet
// saved): $XDG_STATE_HOME/korslenta, by default ~/.local/state/korslenta.
QString defaultStateFolder();

}  // namespace korslenta
