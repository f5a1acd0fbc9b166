/*
 * Turns the register's answer to a write into a list of refusals. A blank body is read at once as
 * no refusals; any other is walked as JSON, feeding a collector whose stack of open objects lets
 * nested ones pair their own members.
 */
#include "register/plu/WriteAnswer.h"

#include "register/JsonReading.h"

namespace korslenta {

namespace ondemand = simdjson::ondemand;

namespace {

// Pairs each object's Code and e into one refusal, filed when the object closes.
class RefusalCollector : public json::Visitor {
public:
    explicit RefusalCollector(QList<Refusal>& out) : out_(out) {}

    json::Taken member(std::string_view key, ondemand::value& value) override {
        QString* slot = key == "Code" ? &open_.back().code
                        : key == "e"  ? &open_.back().error
                                      : nullptr;
        if (!slot) return json::Taken::no;
        return json::takeScalar(value, *slot);
    }
    void objectStart() override { open_.append(Refusal{}); }
    void objectEnd() override {
        Refusal refusal = open_.takeLast();
        // An object with neither member, such as a wrapper around the list, leaves no refusal.
        if (!refusal.code.isNull() || !refusal.error.isNull()) out_.append(std::move(refusal));
    }

private:
    QList<Refusal>& out_;
    QList<Refusal> open_;
};

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

}  // namespace

WriteAnswerReading readWriteAnswer(QStringView answer) {
    WriteAnswerReading out;
    if (std::all_of(answer.begin(), answer.end(), isBlank)) {
        out.read = true;
        return out;
    }
    const json::Utf8Text utf8(answer);
    ondemand::parser parser;
    ondemand::document document;
    RefusalCollector collector(out.refusals);
    out.read = utf8.iterate(parser, document) && json::walkDocument(document, collector);
    // simdjson parses on demand, so an error can surface after some objects have closed; their
    // refusals are dropped, never passed on as a partial list.
    if (!out.read) out.refusals.clear();
    return out;
}

}  // namespace korslenta
