#pragma once

#include <QString>
#include <QStringList>

#include <mutex>
#include <string>

#include "emulator/EmulatorServer.h"

namespace korslenta::testing {

// The emulator in-process on a loopback port (a free one unless given), keeping its request log.
struct EmulatedRegister {
    explicit EmulatedRegister(emulator::FaultKind fault = emulator::FaultKind::none,
                              emulator::Authenticator::Settings auth = {})
        : EmulatedRegister([&] {
              emulator::RegisterOptions o;
              o.fault.kind = fault;
              o.auth = auth;
              return o;
          }()) {}

    explicit EmulatedRegister(emulator::RegisterOptions options,
                              emulator::ListenAddress listen = {"127.0.0.1", 0})
        : core([this, &options] {
              options.log = [this](const std::string& line) {
                  std::lock_guard lock(mutex);
                  requests << QString::fromStdString(line);
              };
              return std::move(options);
          }()),
          server(core, [&listen] {
              emulator::ServerOptions o;
              o.listen = listen;
              return o;
          }()) {
        server.start();
    }

    QString address() const {
        return QStringLiteral("%1:%2")
            .arg(QString::fromStdString(server.address()))
            .arg(server.port());
    }
    QString tableText() const { return QString::fromStdString(core.tableText()); }
    // The log lines of the requests so far: "peer METHOD target override status ...".
    QStringList requestLog() {
        std::lock_guard lock(mutex);
        return requests;
    }
    int count(const QString& method) {
        int n = 0;
        for (const QString& line : requestLog()) n += line.section(u' ', 1, 1) == method ? 1 : 0;
        return n;
    }

    // The order matters: the log callback uses mutex and requests, so they are built before core
    // and server and destroyed after them.
    std::mutex mutex;
    QStringList requests;
    emulator::RegisterCore core;
    emulator::EmulatorServer server;
};

}  // namespace korslenta::testing
