#include "register/ConnectCommands.h"

#include <stdexcept>

namespace korslenta {

void подключитьClick(CommandContext&) { throw std::logic_error("not available"); }
void N15Click(CommandContext&) { throw std::logic_error("not available"); }
void N16Click(CommandContext&) { throw std::logic_error("not available"); }

}  // namespace korslenta
