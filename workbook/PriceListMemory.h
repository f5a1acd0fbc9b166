#pragma once

#include <QString>

#include <optional>

#include "workbook/PriceList.h"

class QSettings;

namespace korslenta {

// The mappings the user chose to keep for price lists, each under the texts of its header row,
// so that the next list with the same headers is read the same way without asking.
class PriceListMemory {
public:
    // Kept in these settings (the user's); the object must outlive this one.
    explicit PriceListMemory(QSettings& settings);

    // The texts of a sheet's header row as one key: each trimmed, the empty ones at its end
    // dropped, joined by tabs.
    static QString headerKey(const WorkbookGrid& sheet, int headerRow);

    std::optional<PriceListOptions> recall(const QString& headers) const;
    void keep(const QString& headers, const PriceListOptions& options);

private:
    QString group(const QString& headers) const;

    QSettings& settings_;
};

}  // namespace korslenta
