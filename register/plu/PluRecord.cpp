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
    r += table.textRef(0, row);
    r += u",\"Name\":\"";
    r += table.textRef(1, row);
    r += u"\",\"Price\":";
    r += applyCommaRule(table.text(2, row));
    r += u",\"Dep\":";
    r += table.textRef(3, row);
    r += u",\"Grp\":";
    r += table.textRef(4, row);
    r += u",\"Tax\":";
    r += table.textRef(5, row);
    r += u",\"Qty\":";
    r += applyCommaRule(table.text(6, row));
    r += u",\"Flg\":";
    r += table.textRef(7, row);
    r += u"},";
    return r;
}

QStringList memberValues(QStringView text, const ValuePattern& pattern) {
    QStringList values;
    values.reserve(text.size() / 64);  // a record is some 100 characters long
    qsizetype from = 0;
    for (;;) {
        // The leftmost key with a terminator after it starts the next match; when the first key
        // found has no terminator after it, no later key has one either.
        const qsizetype key = text.indexOf(pattern.key, from);
        if (key < 0) break;
        const qsizetype valueStart = key + pattern.key.size();
        const qsizetype end = text.indexOf(pattern.terminator, valueStart);
        if (end < 0) break;
        values << text.mid(valueStart, end - valueStart).toString();
        from = end + pattern.terminator.size();
    }
    return values;
}

}  // namespace korslenta
