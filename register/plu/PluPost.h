#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

#include "register/RegisterLink.h"

namespace korslenta {

// Where the register keeps its PLU table.
inline const QString kPluTablePath = QStringLiteral("/cgi/tbl/PLU");

struct PluPost {
    QString methodOverride;                      // empty, " PATCH" or " PUT"
    std::variant<QByteArray, QStringList> body;  // a stream body, or a list body
    QStringList logBeforeSend;                   // lines logged once the client is set up
    bool cancelInSummary = false;  // a cancel is told by the command's closing box, not its own
};

// A POST to the PLU table on a fresh client. The client carries no user name, so the register's
// challenge goes to the authorization handler (authorizationForPost). A plain POST (one that
// adds) is never sent twice; one with an override may go again on a new connection when the
// kept-alive one was lost before its answer began. Credentials the register refuses may be
// replaced by the user's and the POST sent again (askNewCredentials): a 401 carried nothing out.
// A failure runs the common failure report, is kept in `failure` and gives nothing. The client is
// released before it returns.
std::optional<QString> postToPluTable(CommandContext& ctx, const PluPost& post, Failure& failure);

}  // namespace korslenta
