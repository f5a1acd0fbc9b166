#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

#include "core/CommandUi.h"

namespace korslenta::testing {

// A CommandUi that keeps everything a command says, for assertions.
class RecordingUi : public CommandUi {
public:
    struct Box {
        QString text;
        QString caption;
        QString details = {};
        bool operator==(const Box&) const = default;
    };

    QStringList logLines;
    std::vector<Box> boxes;
    QString model = QStringLiteral("Марка");
    QString counter = QStringLiteral("0");
    QString serial = QStringLiteral("ЗН12345678");
    QString addressText;
    int eventsProcessed = 0;
    std::vector<std::optional<Credentials>> credentialAnswers;  // given in turn; then none
    QStringList credentialQuestions;                            // the user each question named
    std::vector<Credentials> credentialsTaken;

    explicit RecordingUi(QString address = {}) : addressText(std::move(address)) {}

    // The log without the cause lines that follow a failure report ("причина: …"), whose words
    // depend on how the request failed.
    QStringList steps() const {
        QStringList lines;
        for (const QString& line : logLines)
            if (!line.startsWith(QStringLiteral("причина: "))) lines << line;
        return lines;
    }

    // The boxes without the cause under a failure report's text ("\nпричина: …").
    std::vector<Box> boxSteps() const {
        std::vector<Box> steps = boxes;
        for (Box& box : steps)
            if (const qsizetype at = box.text.indexOf(QStringLiteral("\nпричина: ")); at >= 0)
                box.text.truncate(at);
        return steps;
    }

    void log(const QString& line) override { logLines << line; }
    void detailedMessageBox(const QString& text, const QString& caption,
                            const QString& details) override {
        boxes.push_back({text, caption, details});
    }
    void messageBox(const QString& text, const QString& caption) override {
        boxes.push_back({text, caption});
    }
    void setModelCaption(const QString& text) override { model = text; }
    void setCounterCaption(const QString& text) override { counter = text; }
    void setSerialCaption(const QString& text) override { serial = text; }
    QString serialCaption() const override { return serial; }
    QString address() const override { return addressText; }
    void processEvents() override { ++eventsProcessed; }
    std::optional<Credentials> askCredentials(const QString& user) override {
        credentialQuestions << user;
        const std::size_t asked = std::size_t(credentialQuestions.size());
        return asked <= credentialAnswers.size() ? credentialAnswers[asked - 1] : std::nullopt;
    }
    void credentialsAccepted(const Credentials& credentials) override {
        credentialsTaken.push_back(credentials);
    }
};

}  // namespace korslenta::testing
