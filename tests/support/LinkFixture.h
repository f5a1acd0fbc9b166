#pragma once

#include <QString>

#include <chrono>
#include <string>

#include "core/Settings.h"
#include "register/RegisterLink.h"
#include "table/ItemTable.h"
#include "tests/support/RecordingPeer.h"
#include "tests/support/RecordingUi.h"

namespace korslenta::testing {

// Short limits keep the failure cases fast.
inline RegisterSettings quickSettings() {
    RegisterSettings settings;
    settings.user = QStringLiteral("1");
    settings.password = QStringLiteral("0");
    settings.connectTimeout = std::chrono::milliseconds(300);
    settings.readTimeout = std::chrono::milliseconds(300);
    return settings;
}

inline std::string answer200(const std::string& body,
                             const std::string& contentType = "application/json") {
    return "HTTP/1.1 200 OK\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A register on the loopback address, a window's link to it and a UI that records everything.
struct LinkFixture {
    RecordingPeer peer;
    RecordingUi ui{QString::fromStdString(peer.address())};
    RegisterLink link{quickSettings()};
    ItemTable table;
    CommandContext ctx{ui, table, link};

    QString url(const char* path) const {
        return QString::fromStdString("http://" + peer.address()) + path;
    }
    HttpClient& setup() { return link.newClient(ui); }
};

}  // namespace korslenta::testing
