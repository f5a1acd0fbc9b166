/*
 * Turns a state answer into lists of models and serials: the text becomes UTF-8, the parser opens
 * it, and walkDocument drives a collector that appends straight into the result.
 */
#include "register/StateValues.h"

#include "register/JsonReading.h"

namespace korslenta {

namespace {

class StateCollector : public json::Visitor {
public:
    explicit StateCollector(StateValues& out) : out_(out) {}

    json::Taken member(std::string_view key, simdjson::ondemand::value& value) override {
        QStringList* list = key == "model"    ? &out_.models
                            : key == "serial" ? &out_.serials
                                              : nullptr;
        if (!list) return json::Taken::no;
        QString text;
        const json::Taken taken = json::takeScalar(value, text);
        if (taken == json::Taken::yes) *list << text;
        return taken;
    }

private:
    StateValues& out_;
};

}  // namespace

StateValues readStateAnswer(QStringView stateAnswer) {
    StateValues out;
    const json::Utf8Text utf8(stateAnswer);
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document document;
    StateCollector collector(out);
    // The collector may have stored values before the walk meets a fault, so a fresh empty result
    // is returned instead of the partly filled one.
    if (!utf8.iterate(parser, document) || !json::walkDocument(document, collector)) return {};
    return out;
}

}  // namespace korslenta
