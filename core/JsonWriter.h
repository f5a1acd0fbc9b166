#pragma once

#include <QByteArray>
#include <QStringView>

#include <string_view>
#include <vector>

namespace korslenta {

// Writes JSON text as UTF-8 without white space. Strings are escaped as JSON requires (quote,
// backslash, every control character); a number goes out as the token given, so that "10.50"
// stays "10.50" — the caller hands only valid number tokens. The commas between elements and
// members are the writer's.
class JsonWriter {
public:
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    // A member's name, ASCII without characters that need escaping (the names we send).
    void key(std::string_view name);
    void string(QStringView text);
    void number(QStringView token);

    const QByteArray& bytes() const { return out_; }
    // The text so far, leaving the writer empty.
    QByteArray take();

private:
    void beforeValue();
    void open(char bracket);
    void close(char bracket);

    QByteArray out_;
    std::vector<bool> firstAtLevel_;  // whether the next element of each open level is its first
    bool afterKey_ = false;
};

}  // namespace korslenta
