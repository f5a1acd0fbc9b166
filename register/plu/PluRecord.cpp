#include "register/plu/PluRecord.h"

#include "table/ItemTable.h"

namespace korslenta {

QString applyCommaRule(const QString& text) {
    QString out = text;
    if (const qsizetype comma = out.indexOf(u','); comma >= 0) out[comma] = u'.';
    return out;
}

QString recordText(const ItemTable& table, int row) {
    QString r;
    r.reserve(96);
    r += u"{\"Code\":";
    r += table.textRef(kCodeColumn, row);
    r += u",\"Name\":\"";
    r += table.textRef(kNameColumn, row);
    r += u"\",\"Price\":";
    r += applyCommaRule(table.text(kPriceColumn, row));
    r += u",\"Dep\":";
    r += table.textRef(kDepartmentColumn, row);
    r += u",\"Grp\":";
    r += table.textRef(kGroupColumn, row);
    r += u",\"Tax\":";
    r += table.textRef(kTaxColumn, row);
    r += u",\"Qty\":";
    r += applyCommaRule(table.text(kQuantityColumn, row));
    r += u",\"Flg\":";
    r += table.textRef(kFlagsColumn, row);
    r += u"},";
    return r;
}

}  // namespace korslenta
