#pragma once

#include <QString>

#include "core/CommandUi.h"

namespace korslenta {

class ItemTable;

// "Сохранить": saves the whole table as a workbook named fileName (the user chose it).
void N5Click(CommandUi& ui, const ItemTable& table, const QString& fileName);
// "Открыть": fills the table from the workbook fileName and sorts it by code.
void N4Click(CommandUi& ui, ItemTable& table, const QString& fileName);

}  // namespace korslenta
