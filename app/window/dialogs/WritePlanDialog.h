#pragma once

#include <QString>

class QWidget;

namespace korslenta {

struct WritePlan;

// The dialog "Проверить запись": what a write of the table would do to the register (nothing has
// been sent): the totals, then each row the write sends with its code, what happens to it and the
// fields that change, then the codes only the register holds, which stay. Gives true when the
// user chooses "Записать".
bool showWritePlan(QWidget* parent, const WritePlan& plan, const QString& address);

}  // namespace korslenta
