#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace korslenta {

// The register's model and serial number from its state answer, read as JSON by member name.
struct StateValues {
    QStringList models;   // every "model" member, in the order they stand; the last one counts
    QStringList serials;  // every "serial" member, likewise
};

// Members named "model" and "serial" wherever they stand, at any depth and in any order; a
// string is decoded, a number kept as written. An answer that is not JSON names neither.
StateValues readStateAnswer(QStringView stateAnswer);

}  // namespace korslenta
