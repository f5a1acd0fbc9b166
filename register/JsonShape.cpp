#include "register/JsonShape.h"

#include <nlohmann/json.hpp>

namespace korslenta {

bool isWholeJson(const QByteArray& utf8) {
    // accept() runs the SAX parser without keeping what it reads; its stack is its own, so a
    // deeply nested answer costs memory, not the call stack.
    return nlohmann::json::accept(utf8.cbegin(), utf8.cend());
}

bool isWholeJson(QStringView text) {
    return isWholeJson(text.toUtf8());
}

}  // namespace korslenta
