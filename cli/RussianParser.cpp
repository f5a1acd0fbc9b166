/*
 * Puts CLI11's help and its usage errors into Russian. speakRussian installs the RussianHelp
 * formatter, which swaps labels and lays names and descriptions out in columns, while the
 * validators supply Russian text both for that help and for their own error messages.
 * parseCommandLine runs the parse and turns what CLI11 throws into an exit status. On a usage
 * error, usageErrorText goes by the exception class and then searches CLI11's English message for
 * an option name and a few fixed words, so it depends on how the library words its messages.
 */
#include "cli/RussianParser.h"

#include <QLocale>

#include <cstdio>
#include <functional>
#include <sstream>

#include "cli/PrintLine.h"
#include "cli/Texts.h"
#include "core/Settings.h"

namespace korslenta::cli {

namespace {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;

std::string utf8(const QString& text) {
    return text.toStdString();
}

// The type of an option as CLI11 names it ("INT", "FLOAT", "TEXT"), followed by the descriptions
// of its checks, each after a colon.
std::string typeText(const RussianHelp& help, const std::string& typeName) {
    // Only the first colon splits the text: "INT:a:b" gives the label of INT, then ", a:b". With
    // no colon, npos makes substr take the whole name.
    const std::size_t colon = typeName.find(':');
    const std::string type = typeName.substr(0, colon);
    std::string result = help.get_label(type);
    if (colon != std::string::npos) result += ", " + typeName.substr(colon + 1);
    return result;
}

// One entry of the help: the name, then its description from the column on; a name that reaches
// the column puts the description on the next line.
std::string helpEntry(const std::string& name, const std::string& description, std::size_t column) {
    std::string entry = "  " + name;
    if (description.empty()) return entry + "\n";
    // Measured as a QString because a Cyrillic letter takes two bytes in UTF-8 but one place on
    // the screen; the byte length would pull Russian names out of line.
    const auto shown = std::size_t(QString::fromStdString(entry).size());
    // With column 32, an entry of 8 characters gets 24 spaces. One of 32 or more breaks the line
    // first, which also keeps column - shown from wrapping round below zero.
    entry += shown >= column ? "\n" + std::string(column, ' ') : std::string(column - shown, ' ');
    for (const char c : description) {
        entry += c;
        if (c == '\n') entry += std::string(column, ' ');
    }
    return entry + "\n";
}

void forEachApp(const CLI::App& app, const std::function<void(const CLI::App&)>& visit) {
    visit(app);
    // The filter that accepts everything is needed: get_subcommands() without one gives just the
    // commands found on the command line.
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; }))
        forEachApp(*sub, visit);
}

// The option a message of CLI11 speaks of: the longest name of an option that stands in it.
QString subjectOf(const std::string& message, const CLI::App& app) {
    // The longest name wins because one option's name can be the start of another's: a message
    // about "--port-range" also contains "--port". An empty name is never longer than the subject,
    // so it cannot be picked. The result is empty when no name occurs in the message.
    std::string subject;
    forEachApp(app, [&](const CLI::App& a) {
        for (const CLI::Option* option : a.get_options()) {
            const std::string name = option->get_name();
            if (name.size() > subject.size() && message.find(name) != std::string::npos)
                subject = name;
        }
    });
    return QString::fromStdString(subject);
}

// What the command line held that no option or argument took.
QStringList extrasOf(const CLI::App& app) {
    QStringList extras;
    forEachApp(app, [&](const CLI::App& a) {
        // remaining() is asked for each app's own leftovers, since forEachApp already does the
        // descent; a recursive call here would list a command's extras twice.
        for (const std::string& extra : a.remaining()) extras << QString::fromStdString(extra);
    });
    return extras;
}

// A lone "-" counts as an argument, not as an option; "-x" is reported as an unknown option.
// Several extras are joined into one line.
QString extrasText(const QStringList& extras) {
    QStringList lines;
    for (const QString& extra : extras)
        lines << ru(extra.startsWith(u'-') && extra.size() > 1 ? text::kUnknownOption
                                                               : text::kExtraArgument)
                     .arg(extra);
    return lines.join(QStringLiteral("; "));
}

// The name of the command whose help fits the error: the command given, else the program.
std::string helpFor(const CLI::App& app) {
    // Returns on the first pass, so it names the first command that was parsed, as in "program
    // command"; with none parsed the loop body does not run.
    for (const CLI::App* sub : app.get_subcommands()) return app.get_name() + " " + sub->get_name();
    return app.get_name();
}

}  // namespace

RussianHelp::RussianHelp() {
    column_width(32);
    label("Usage", text::kLabelUsage);
    label("OPTIONS", text::kLabelOptions);
    label("SUBCOMMAND", text::kLabelCommand);
    label("SUBCOMMANDS", text::kLabelCommands);
    label("Options", text::kGroupOptions);
    label("Positionals", text::kGroupArguments);
    label("REQUIRED", text::kLabelRequired);
    label("TEXT", text::kLabelText);
    label("INT", text::kLabelNumber);
    label("UINT", text::kLabelNumber);
    label("FLOAT", text::kLabelNumber);
    label("Env", text::kLabelEnvironment);
    label("Needs", text::kLabelNeeds);
    label("Excludes", text::kLabelExcludes);
}

std::string RussianHelp::make_group(std::string group, bool isPositional,
                                    std::vector<const CLI::Option*> options) const {
    // A group that has no label keeps its own name, as get_label gives back a key it does not
    // know.
    return CLI::Formatter::make_group(get_label(group), isPositional, std::move(options));
}

std::string RussianHelp::make_option_opts(const CLI::Option* option) const {
    // Text set by hand on an option replaces the type, default and required marks altogether.
    if (!option->get_option_text().empty()) return " " + option->get_option_text();
    std::ostringstream out;
    // A type size of 0 is a flag, which takes no value, so nothing is shown after its name.
    if (option->get_type_size() != 0) {
        if (!option->get_type_name().empty())
            out << " " << typeText(*this, option->get_type_name());
        if (!option->get_default_str().empty()) out << "=" << option->get_default_str();
        // CLI11 uses this maximum for an option that takes any number of values.
        if (option->get_expected_max() == CLI::detail::expected_max_vector_size) out << " ...";
        if (option->get_required()) out << " " << get_label("REQUIRED");
    }
    return out.str();
}

std::string RussianHelp::make_option(const CLI::Option* option, bool isPositional) const {
    return helpEntry(make_option_name(option, isPositional) + make_option_opts(option),
                     make_option_desc(option), get_column_width());
}

std::string RussianHelp::make_subcommand(const CLI::App* command) const {
    return helpEntry(command->get_display_name(true), command->get_description(),
                     get_column_width());
}

void speakRussian(CLI::App& app) {
    app.formatter(std::make_shared<RussianHelp>());
    app.set_help_flag("-h,--help", text::kHelpOption);
    app.group(text::kGroupCommands);  // commands added later take their parent's group
}

CLI::Validator positiveNumber() {
    return CLI::Validator(
        [](std::string& input) -> std::string {
            bool ok = false;
            const double value = QString::fromStdString(input).toDouble(&ok);
            if (ok && value > 0) return {};
            return utf8(
                ru(text::kNotANumber).arg(ru(text::kPositive), QString::fromStdString(input)));
        },
        text::kPositive);
}

CLI::Validator limitInSeconds() {
    QLocale russian(QLocale::Russian);
    // Keeps a limit of a thousand or more in one piece, without a space between its digit groups.
    russian.setNumberOptions(QLocale::OmitGroupSeparator);
    const QString range =
        ru(text::kSecondsRange)
            .arg(russian.toString(kShortestLimitSeconds), russian.toString(kLongestLimitSeconds));
    // The lambda holds its own copy of the range text because the validator outlives this call.
    // That text only describes the limits; limitSeconds decides what is accepted.
    return CLI::Validator(
        [range](std::string& input) -> std::string {
            if (limitSeconds(QString::fromStdString(input))) return {};
            return utf8(ru(text::kNotANumber).arg(range, QString::fromStdString(input)));
        },
        utf8(range));
}

CLI::Validator numberRange(int first, int last) {
    const QString range = ru(text::kRange).arg(first).arg(last);
    return CLI::Validator(
        [first, last, range](std::string& input) -> std::string {
            bool ok = false;
            const int value = QString::fromStdString(input).toInt(&ok);
            // Both ends belong to the range: for 1 to 5, 5 passes and 6 does not. Text, fractions
            // and numbers too large for an int leave ok false and get the same message.
            if (ok && value >= first && value <= last) return {};
            return utf8(ru(text::kNotANumber).arg(range, QString::fromStdString(input)));
        },
        utf8(range));
}

// Each case needs its exception class and, for most, a subject found in the message; an error that
// lacks either falls through to the general line at the end, which quotes CLI11's own text.
QString usageErrorText(const CLI::ParseError& error, const CLI::App& app) {
    const std::string message = error.what();
    const QString subject = subjectOf(message, app);
    if (dynamic_cast<const CLI::ExtrasError*>(&error)) {
        const QStringList extras = extrasOf(app);
        if (!extras.isEmpty()) return extrasText(extras);
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) && !subject.isEmpty()) {
        // The same class covers too few and too many values, and only the wording tells them
        // apart.
        const bool missing = message.find("missing") != std::string::npos ||
                             message.find("least") != std::string::npos;
        return ru(missing ? text::kMissingValue : text::kTooManyValues).arg(subject);
    }
    if (dynamic_cast<const CLI::ValidationError*>(&error) && !subject.isEmpty()) {
        // Our checks say what they want in Russian after the option's name.
        const std::size_t colon = message.find(": ");
        // Cuts at the first ": " and skips both characters, so "--port: reason" gives "reason" and
        // later colons stay in it.
        const QString why = colon == std::string::npos
                                ? QString()
                                : QString::fromStdString(message.substr(colon + 2));
        return ru(text::kOutOfRange).arg(subject, why);
    }
    if (dynamic_cast<const CLI::ConversionError*>(&error) && !subject.isEmpty()) {
        const std::size_t equals = message.find(" = ");
        if (equals == std::string::npos) return ru(text::kBadValueNoValue).arg(subject);
        // The value is what follows " = ": "--port = abc" gives "abc".
        return ru(text::kBadValue).arg(subject, QString::fromStdString(message.substr(equals + 3)));
    }
    if (dynamic_cast<const CLI::RequiredError*>(&error)) {
        const QStringList extras = extrasOf(app);
        // CLI11 checks for required commands before it looks at extras, so a mistyped command
        // arrives here as a missing one, with the word itself among the leftovers. Once a command
        // has been parsed, leftovers no longer explain the error.
        if (subject.isEmpty() && !extras.isEmpty() && app.get_subcommands().empty())
            return ru(text::kUnknownCommand).arg(extras.first());
        if (subject.isEmpty()) return ru(text::kCommandMissing);
        return ru(text::kRequiredMissing).arg(subject);
    }
    return ru(text::kOtherUsageError).arg(QString::fromStdString(message));
}

int parseCommandLine(CLI::App& app, int argc, char** argv) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& help) {
        // Success derives from ParseError, so it has to be caught first or a request for help
        // would be reported as a usage error. app.exit prints the help.
        return app.exit(help) == 0 ? kExitOk : kExitUsage;
    } catch (const CLI::ParseError& error) {
        printLine(stderr, ru(text::kUsageErrorLine).arg(usageErrorText(error, app)));
        // The app keeps the commands it parsed before the error, which lets this line point to the
        // help of that command.
        printLine(stderr, ru(text::kUsageHelpLine).arg(QString::fromStdString(helpFor(app))));
        return kExitUsage;
    }
    // Lies outside the exit statuses used here, so a caller can tell "go on" from "done".
    return -1;
}

}  // namespace korslenta::cli
