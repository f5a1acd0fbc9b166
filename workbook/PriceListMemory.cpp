/*
 * Stores how a price list was read under the texts of its header row and gives it back for the
 * next list with the same texts. headerKey turns a header row into the key, and group turns the
 * key into a settings path, so keep and recall meet at the same place. A recall that cannot trust
 * what it finds returns nothing.
 */
#include "workbook/PriceListMemory.h"

#include <QCryptographicHash>
#include <QSettings>
#include <QStringList>

#include <stdexcept>

#include "table/ItemTable.h"

namespace korslenta {

namespace {

const QString kColumns = QStringLiteral("columns");
const QString kFill = QStringLiteral("fill");
const QString kHeaders = QStringLiteral("headers");

}  // namespace

PriceListMemory::PriceListMemory(QSettings& settings) : settings_(settings) {}

QString PriceListMemory::headerKey(const WorkbookGrid& sheet, int headerRow) {
    QStringList texts;
    // simplified() also turns tabs and line breaks inside a header into single spaces, so a tab in
    // the key can only be a separator.
    for (int col = 0; col < sheet.cols; ++col) texts << sheet.at(headerRow, col).simplified();
    while (!texts.isEmpty() && texts.back().isEmpty()) texts.removeLast();
    return texts.join(u'\t');
}

QString PriceListMemory::group(const QString& headers) const {
    // Settings keys take no slashes and not every character: the headers go in by their hash and
    // are kept beside it for whoever reads the file.
    return QStringLiteral("priceLists/") +
           QString::fromLatin1(
               QCryptographicHash::hash(headers.toUtf8(), QCryptographicHash::Sha1).toHex());
}

std::optional<PriceListOptions> PriceListMemory::recall(const QString& headers) const {
    const QString at = group(headers);
    // A group that was never written reads as an empty text and fails this comparison for a
    // non-empty key, as does one holding other headers.
    if (settings_.value(at + u'/' + kHeaders).toString() != headers) return std::nullopt;
    PriceListOptions options;
    try {
        options.columns = parseColumnList(settings_.value(at + u'/' + kColumns).toString());
    } catch (const std::invalid_argument&) {
        return std::nullopt;  // edited by hand into something else: asked again
    }
    const QStringList fills = settings_.value(at + u'/' + kFill).toStringList();
    for (const QString& fill : fills) {
        const std::optional<ColumnValue> pair = parseColumnValue(fill);
        // A fill for a column the mapping already has is dropped, because readPriceList throws on
        // one.
        if (pair && !options.columns->has(pair->column))
            options.fill[size_t(pair->column)] = pair->value;
    }
    return options;
}

void PriceListMemory::keep(const QString& headers, const PriceListOptions& options) {
    const QString at = group(headers);
    QStringList fills;
    for (int column = 0; column < kColumnCount; ++column)
        if (const std::optional<QString>& fill = options.fill[size_t(column)])
            fills << QString::fromUtf16(kColumnHeaders[column]) + u'=' + *fill;
    settings_.setValue(at + u'/' + kHeaders, headers);
    settings_.setValue(at + u'/' + kColumns,
                       options.columns ? columnListText(*options.columns) : QString());
    // The whole list is replaced, so fills from an earlier keep do not linger.
    settings_.setValue(at + u'/' + kFill, fills);
    settings_.sync();
}

}  // namespace korslenta
