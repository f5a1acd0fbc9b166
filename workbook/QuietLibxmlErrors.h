// Keeps libxml2 from writing to standard error while a reader parses.
#pragma once

#include <libxml/globals.h>
#include <libxml/xmlerror.h>

namespace korslenta {

// While it lives, the errors libxml2 raises outside a parser's own handlers (bytes that the
// declared encoding cannot convert, an encoder that gives up) go to nobody on this thread rather
// than to standard error: the reader says in its own words what is wrong with the file. The
// handler is the thread's own, so readers on other threads keep theirs.
class QuietLibxmlErrors {
public:
    QuietLibxmlErrors() : handler_(xmlStructuredError), context_(xmlStructuredErrorContext) {
        xmlSetStructuredErrorFunc(nullptr, &ignore);
    }
    ~QuietLibxmlErrors() { xmlSetStructuredErrorFunc(context_, handler_); }
    QuietLibxmlErrors(const QuietLibxmlErrors&) = delete;
    QuietLibxmlErrors& operator=(const QuietLibxmlErrors&) = delete;

private:
    static void ignore(void*, xmlErrorPtr) {}

    xmlStructuredErrorFunc handler_;
    void* context_;
};

}  // namespace korslenta
