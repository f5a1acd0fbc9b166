#include "workbook/WorkbookCommands.h"

#include <stdexcept>

namespace korslenta {

void N5Click(CommandUi&, const ItemTable&, const QString&) { throw std::logic_error("not available"); }
void N4Click(CommandUi&, ItemTable&, const QString&) { throw std::logic_error("not available"); }

}  // namespace korslenta
