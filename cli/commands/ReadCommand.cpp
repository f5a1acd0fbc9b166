#include "cli/commands/ReadCommand.h"

#include "cli/GlobalOptions.h"
#include "cli/JobLines.h"
#include "cli/TableFile.h"
#include "cli/TextTable.h"
#include "cli/Texts.h"
#include "register/plu/ReadPluTable.h"

namespace korslenta::cli {

ReadCommand::ReadCommand(CLI::App& app)
    : FleetCommand(app, "read", text::kRead, text::kReadFooter) {
    command_->add_option("-o,--output", outputFile_, text::kReadOutput);
}

std::optional<Stop> ReadCommand::prepare(const QStringList& addresses,
                                         const GlobalOptions& globals) {
    severalRegisters_ = addresses.size() > 1;
    // Plain text of several tables would run together with nothing to tell whose rows they are;
    // JSON objects carry their address.
    if (outputFile_.empty() && severalRegisters_ && !globals.json())
        return Stop{kExitUsage, ru(text::kReadNeedsFile)};
    return std::nullopt;
}

RegisterResult ReadCommand::runOn(const QString& address, const JobEnvironment& env) const {
    RegisterSession s(address, env);
    RegisterResult r;
    const ReadOutcome read = readPluTable(s.ctx);
    if (!read.answered) {
        fail(r, noConnection(read.failure));
        return r;
    }
    const int items = read.codes - read.notFitted;
    if (read.notFitted > 0) fail(r, ru(text::kNotFitted).arg(read.notFitted));
    r.json[QStringLiteral("items")] = items;
    if (!outputFile_.empty()) {
        const QString file = QString::fromStdString(outputFile_);
        const QString output = severalRegisters_ ? perRegisterFileName(file, address) : file;
        saveTable(s.table, items, output, QStringLiteral("PLU"));
        r.json[QStringLiteral("file")] = output;
    } else if (env.json) {
        r.json[QStringLiteral("table")] = tableRows(s.table, items);
    } else {
        r.table = tableToTsv(s.table, items);
    }
    return r;
}

}  // namespace korslenta::cli
