#pragma once

#include <QString>
#include <QStringList>

namespace korslenta {

// Every value between a key and the first terminator after it, searched from the start of the
// text, each search going on where the previous match ended (so matches never overlap). This is
// the lazy, dot-matches-all pattern key(.*?)terminator: values may span lines, and a terminator
// missing after the last key gives no value for it.
QStringList lazyValues(const QString& text, const QString& key, const QString& terminator);

// The register's model: "\"model\":\"(.*?)\"".
QStringList modelValues(const QString& stateAnswer);
// The register's serial number: "\"serial\":\"(.*?)\",". A serial last in its object runs on to
// the next "\"," anywhere later.
QStringList serialValues(const QString& stateAnswer);

}  // namespace korslenta
