#pragma once

#include "register/RegisterLink.h"

namespace korslenta {

// "подключить": asks the register for its state, shows model and serial.
void подключитьClick(CommandContext& ctx);
// "Регистрация ПК в РРО": enters this PC into the register's permitted addresses, shows the list.
// The list request is not guarded: its failure propagates as HttpError.
void N15Click(CommandContext& ctx);
// "Отмена Регистрации": removes this PC from the list, shows the list.
void N16Click(CommandContext& ctx);

}  // namespace korslenta
