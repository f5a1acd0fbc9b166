/*
 * Turns a TableSnapshot into JSON bytes and such bytes back into a snapshot. Writing walks the
 * snapshot's flat cell arrays column by column, and reading appends to the same arrays in the same
 * order, so both sides rest on one running cell order. Reading checks from the outside in: size,
 * JSON syntax, format name, version, member names, counts, then the columns. The first fault
 * throws a Refusal, which readSnapshotFile turns into the error text, so a partly filled snapshot
 * does not leave the reader.
 */
#include "table/SnapshotFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>

#include "core/JsonWriter.h"

namespace korslenta {

namespace {

// The reader looks members up by these names, while snapshotFileBytes spells the same names as
// literals: a rename has to be made in both places.
const QString kFormatKey = QStringLiteral("format");
const QString kVersionKey = QStringLiteral("version");
const QString kRowCountKey = QStringLiteral("rowCount");
const QString kColCountKey = QStringLiteral("colCount");
const QString kFixedRowsKey = QStringLiteral("fixedRows");
const QString kColumnsKey = QStringLiteral("columns");
const QString kTextsKey = QStringLiteral("texts");
const QString kMarkedKey = QStringLiteral("marked");

void writeInteger(JsonWriter& json, std::string_view key, qint64 value) {
    json.key(key);
    json.number(QString::number(value));
}

// The one way a read fails: the first fault found, nothing of the file kept.
struct Refusal {
    QString error;
};

// Both bounds are allowed. JSON numbers are read as doubles, so 3.0 passes and 3.5 fails the floor
// test. The range is tested before the cast, because casting a double that an int cannot hold is
// undefined.
std::optional<int> integer(const QJsonValue& value, int low, int high) {
    if (!value.isDouble()) return std::nullopt;
    const double number = value.toDouble();
    if (number != std::floor(number) || number < low || number > high) return std::nullopt;
    return static_cast<int>(number);
}

int integerMember(const QJsonObject& object, const QString& key, int low, int high) {
    if (!object.contains(key)) throw Refusal{QStringLiteral("нет поля %1").arg(key)};
    const std::optional<int> value = integer(object.value(key), low, high);
    if (!value)
        throw Refusal{
            QStringLiteral("поле %1 не целое число от %2 до %3").arg(key).arg(low).arg(high)};
    return *value;
}

// Checks the names in both directions, so the object must have exactly the known members. A
// misspelled member is reported as unknown rather than as missing, since unknown names are looked
// for first.
void onlyMembers(const QJsonObject& object, const QStringList& known, const QString& where) {
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!known.contains(it.key()))
            throw Refusal{QStringLiteral("%1неизвестное поле %2").arg(where, it.key())};
    for (const QString& key : known)
        if (!object.contains(key)) throw Refusal{QStringLiteral("%1нет поля %2").arg(where, key)};
}

// Appends one column's cells to the end of the flat arrays, so columns must be read in file order.
// A throw midway leaves the snapshot half filled, and readSnapshot then drops it.
void readColumn(const QJsonValue& value, int index, TableSnapshot& snapshot) {
    const QString where = QStringLiteral("столбец %1: ").arg(index + 1);
    if (!value.isObject()) throw Refusal{where + QStringLiteral("не объект")};
    const QJsonObject column = value.toObject();
    onlyMembers(column, {kTextsKey, kMarkedKey}, where);
    const QJsonValue textsValue = column.value(kTextsKey);
    const QJsonValue markedValue = column.value(kMarkedKey);
    if (!textsValue.isArray() || !markedValue.isArray())
        throw Refusal{where + QStringLiteral("поля texts и marked не массивы")};
    const QJsonArray texts = textsValue.toArray();
    const QJsonArray marked = markedValue.toArray();
    if (texts.size() > kSnapshotMaxRows)
        throw Refusal{where + QStringLiteral("строк больше %1").arg(kSnapshotMaxRows)};
    const int rows = static_cast<int>(texts.size());

    // Index of this column's row 0 in the flat marks. After columns of 3 and 2 cells it is 5, so a
    // mark on row 1 sets marks[6].
    const std::size_t first = snapshot.marks.size();
    for (int row = 0; row < rows; ++row) {
        const QJsonValue text = texts.at(row);
        if (!text.isString()) throw Refusal{where + QStringLiteral("строка %1 не текст").arg(row)};
        snapshot.chars += text.toString();
        // An empty text repeats the previous end. The size fits quint32: each UTF-16 unit takes at
        // least one byte of the file, and the file's size is limited before parsing.
        snapshot.textEnds.push_back(static_cast<quint32>(snapshot.chars.size()));
        snapshot.marks.push_back(false);
    }
    // Starting at -1 lets row 0 be marked. Rows must strictly rise: [1, 7] passes, [7, 1] and [1,
    // 1] are refused. With no texts the allowed range is 0 to -1, so any mark is refused.
    int previous = -1;
    for (const QJsonValue& mark : marked) {
        const std::optional<int> row = integer(mark, 0, rows - 1);
        if (!row || *row <= previous)
            throw Refusal{where +
                          QStringLiteral("отмеченные строки не возрастающие номера строк 0–%1")
                              .arg(rows - 1)};
        snapshot.marks[first + *row] = true;
        previous = *row;
    }
    snapshot.columnRows.push_back(rows);
}

TableSnapshot readSnapshot(const QByteArray& bytes) {
    // Tested first, so that an oversized file never reaches the parser. The shift by 20 gives the
    // limit in megabytes.
    if (bytes.size() > kSnapshotFileMaxBytes)
        throw Refusal{QStringLiteral("файл больше %1 МБ").arg(kSnapshotFileMaxBytes >> 20)};
    QJsonParseError parsed;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parsed);
    if (parsed.error != QJsonParseError::NoError)
        throw Refusal{QStringLiteral("не JSON (ошибка у байта %1)").arg(parsed.offset)};
    if (!document.isObject()) throw Refusal{QStringLiteral("не объект JSON")};
    const QJsonObject top = document.object();
    // A file of another kind says so before any of its members is named.
    if (top.value(kFormatKey) != QJsonValue(kSnapshotFileFormat))
        throw Refusal{QStringLiteral("не таблица, сохранённая korslenta")};
    // The version gets a wide range and is compared before onlyMembers: a version 2 file with
    // other members is refused for its version, not for an unknown member.
    const int version = integerMember(top, kVersionKey, 0, 1 << 30);
    if (version != kSnapshotFileVersion)
        throw Refusal{QStringLiteral("версия %1 не поддерживается (только %2)")
                          .arg(version)
                          .arg(kSnapshotFileVersion)};
    onlyMembers(top,
                {kFormatKey, kVersionKey, kRowCountKey, kColCountKey, kFixedRowsKey, kColumnsKey},
                QString());

    TableSnapshot snapshot;
    snapshot.rowCount = integerMember(top, kRowCountKey, 1, kSnapshotMaxRows);
    snapshot.colCount = integerMember(top, kColCountKey, 1, kSnapshotMaxColumns);
    snapshot.fixedRows = integerMember(top, kFixedRowsKey, 0, 1);
    if (snapshot.fixedRows >= snapshot.rowCount)
        throw Refusal{QStringLiteral("закреплённых строк не меньше, чем строк")};
    const QJsonValue columnsValue = top.value(kColumnsKey);
    if (!columnsValue.isArray()) throw Refusal{QStringLiteral("поле columns не массив")};
    const QJsonArray columns = columnsValue.toArray();
    // The array is held to the column limit, not to colCount: a snapshot packs the stored columns
    // and drops empty ones at the end, so the two numbers may differ.
    if (columns.size() > kSnapshotMaxColumns)
        throw Refusal{QStringLiteral("столбцов больше %1").arg(kSnapshotMaxColumns)};
    for (qsizetype c = 0; c < columns.size(); ++c)
        readColumn(columns.at(c), static_cast<int>(c), snapshot);
    return snapshot;
}

}  // namespace

QByteArray snapshotFileBytes(const TableSnapshot& snapshot) {
    JsonWriter json;
    json.beginObject();
    json.key("format");
    json.string(kSnapshotFileFormat);
    writeInteger(json, "version", kSnapshotFileVersion);
    writeInteger(json, "rowCount", snapshot.rowCount);
    writeInteger(json, "colCount", snapshot.colCount);
    writeInteger(json, "fixedRows", snapshot.fixedRows);
    json.key("columns");
    json.beginArray();
    const QStringView chars(snapshot.chars);
    // Runs on over all columns without a reset, as textEnds and marks do.
    std::size_t cell = 0;
    for (const int rows : snapshot.columnRows) {
        const std::size_t first = cell;
        json.beginObject();
        json.key("texts");
        json.beginArray();
        for (int row = 0; row < rows; ++row, ++cell) {
            // A text starts where the one before it ends, across column borders too. For "код" and
            // "1" the ends are 3 and 4, so cell 1 is one character from position 3.
            const quint32 start = cell == 0 ? 0 : snapshot.textEnds[cell - 1];
            json.string(chars.sliced(start, snapshot.textEnds[cell] - start));
        }
        json.endArray();
        json.key("marked");
        json.beginArray();
        // By now cell is past this column, so marks are found from first. Going up the rows gives
        // the rising order readColumn demands.
        for (int row = 0; row < rows; ++row)
            if (snapshot.marks[first + row]) json.number(QString::number(row));
        json.endArray();
        json.endObject();
    }
    json.endArray();
    json.endObject();
    return json.take();
}

// Gives either a snapshot with an empty error or no snapshot and the cause. Only Refusal is
// caught; other exceptions go on to the caller.
SnapshotFileRead readSnapshotFile(const QByteArray& bytes) {
    try {
        return {readSnapshot(bytes), {}};
    } catch (const Refusal& refusal) {
        return {std::nullopt, refusal.error};
    }
}

}  // namespace korslenta
