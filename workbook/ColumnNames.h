#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace korslenta {

// The text a header cell is compared by: case folded, "ё" as "е", every run of blanks and line
// breaks one space, and what trails the name dropped: a unit after a comma, a slash or in
// brackets ("Цена, руб." and "Цена (грн)" are "цена"), a unit word ("Кол-во шт"), dots, colons
// and stars.
QString headerKey(QStringView header);

// The item table column (Column) a header names, by the names the price lists of Russian,
// Ukrainian and English programs give it ("Наименование", "Ціна, грн", "PLU", "Qty"); nothing
// for any other header ("Ед.", "Штрихкод", "№").
std::optional<int> registerColumnNamed(QStringView header);

}  // namespace korslenta
