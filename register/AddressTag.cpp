/*
 * Replaces colons and slashes in an address with underscores.
 */
#include "register/AddressTag.h"

namespace korslenta {

QString addressTag(const QString& address) {
    QString tag = address;
    return tag.replace(u':', u'_').replace(u'/', u'_');
}

}  // namespace korslenta
