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

    // The text so far, leaving the writer empty.
    QByteArray take();

private:
    void beforeValue();
    void open(char bracket);
    void close(char bracket);
    // Where `bytes` more may be written; written() then counts what was.
    char* room(qsizetype bytes);
    void written(const char* end) { used_ = end - out_.constData(); }

    QByteArray out_;  // written up to used_, room beyond it
    qsizetype used_ = 0;
    std::vector<char> firstAtLevel_;  // whether the next element of each open level is its first
    bool afterKey_ = false;
};

}  // namespace korslenta
