#include "workbook/ColumnNames.h"

#include <array>
#include <initializer_list>

#include "table/Columns.h"

namespace korslenta {

namespace {

// Per item table column, the header keys that name it. The item table's own headers come first,
// so that a workbook the export wrote names each of its columns.
const std::array<std::initializer_list<const char16_t*>, kColumnCount> kNames = {{
    {u"код", u"код товара", u"код товару", u"код plu", u"код плу", u"plu", u"plu код", u"плу",
     u"номер plu", u"code", u"item code", u"product code", u"plu code"},
    {u"название", u"наименование", u"наименование товара", u"название товара", u"товар",
     u"номенклатура", u"найменування", u"найменування товару", u"назва", u"назва товару", u"name",
     u"item", u"item name", u"product", u"product name", u"description"},
    {u"цена", u"цена продажи", u"цена розничная", u"розничная цена", u"цена с ндс", u"цена за ед",
     u"цена за единицу", u"ціна", u"ціна продажу", u"роздрібна ціна", u"ціна з пдв", u"ціна за од",
     u"price", u"retail price", u"unit price", u"sale price"},
    {u"отдел", u"отд", u"номер отдела", u"секция", u"відділ", u"секція", u"department", u"dept",
     u"dep"},
    {u"группа", u"товарная группа", u"група", u"товарна група", u"group", u"grp"},
    {u"налог", u"налоговая группа", u"налоговая ставка", u"ставка ндс", u"ставка налога",
     u"податок", u"податкова група", u"ставка пдв", u"tax", u"tax group", u"vat"},
    {u"кол-во", u"количество", u"кол", u"к-во", u"кількість", u"к-сть", u"qty", u"quantity",
     u"остаток", u"залишок"},
    {u"признак", u"признаки", u"флаг", u"флаги", u"ознака", u"ознаки", u"flag", u"flags", u"flg"},
}};

// Words a header may end with that name a unit or a currency, not the column.
const std::initializer_list<const char16_t*> kUnitWords = {
    u"руб", u"р", u"коп", u"грн", u"rub", u"uah", u"usd", u"eur", u"₽", u"$", u"€", u"шт", u"%"};

bool isTrailingPunctuation(QChar c) {
    return c == u' ' || c == u'.' || c == u':' || c == u';' || c == u'*' || c == u'-' ||
           c == u'–' || c == u'—';
}

// Drops trailing punctuation, then a trailing unit word with what trails it, as long as a name
// is left before it.
void dropTrailingUnits(QString& key) {
    for (;;) {
        qsizetype end = key.size();
        while (end > 0 && isTrailingPunctuation(key[end - 1])) --end;
        key.truncate(end);
        const qsizetype space = key.lastIndexOf(u' ');
        const QStringView last = QStringView(key).mid(space + 1);
        bool unit = false;
        for (const char16_t* word : kUnitWords) unit = unit || last == QStringView(word);
        // A currency sign may follow the name without a blank ("Цена$").
        const bool sign = !unit && key.size() > 1 &&
                          (key.back() == u'₽' || key.back() == u'$' || key.back() == u'€');
        if (sign) {
            key.chop(1);
            continue;
        }
        if (!unit || space < 0) return;
        key.truncate(space);
    }
}

}  // namespace

QString headerKey(QStringView header) {
    QString key;
    key.reserve(header.size());
    bool blank = false;
    for (QChar c : header.toString().toCaseFolded()) {
        if (c.isSpace()) {
            blank = !key.isEmpty();
            continue;
        }
        if (c == u',' || c == u'(' || c == u'[' || c == u'/') break;
        if (blank) key.append(u' ');
        blank = false;
        key.append(c == u'ё' ? QChar(u'е') : c);
    }
    dropTrailingUnits(key);
    return key;
}

std::optional<int> registerColumnNamed(QStringView header) {
    const QString key = headerKey(header);
    if (key.isEmpty()) return std::nullopt;
    for (int column = 0; column < kColumnCount; ++column)
        for (const char16_t* name : kNames[size_t(column)])
            if (key == QStringView(name)) return column;
    return std::nullopt;
}

}  // namespace korslenta
