#pragma once

#include "register/RegisterLink.h"

namespace korslenta {

// "Считать": replaces the item rows with the register's PLU table, sorted by code.
void считатьClick(CommandContext& ctx);
// "Записать": writes the item rows to the register in batches of 100.
void ЗаписатьClick(CommandContext& ctx);
// "Удалить всё": empties the register's PLU table.
void Button3Click(CommandContext& ctx);

}  // namespace korslenta
