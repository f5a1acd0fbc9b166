#include "app/window/log/LogPane.h"

#include <QFontMetricsF>
#include <QMetaObject>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QStringView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace korslenta {

namespace {

// Lines up to this length are laid out at once, as the text box does; only longer ones wait.
constexpr int kLongBlock = 4096;

}  // namespace

// While a long block is being appended and is not laid out yet, it counts as one line of the
// default font, which is also the line count the document gives it until it is laid out. Once it
// is laid out its real line count makes the text box measure its scroll range again.
class AppendLayout : public QPlainTextDocumentLayout {
public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;

    bool appending = false;

    QRectF blockBoundingRect(const QTextBlock& block) const override {
        if (!block.isValid() || !block.isVisible() || block.length() <= kLongBlock)
            return QPlainTextDocumentLayout::blockBoundingRect(block);
        if (appending && block.layout()->lineCount() == 0) {
            counted_ = true;
            const qreal margin = document()->documentMargin();
            qreal height = QFontMetricsF(document()->defaultFont()).lineSpacing();
            if (!block.next().isValid()) height += margin;
            return QRectF(0, 0, documentSize().width(), height);
        }
        const QRectF laidOut = QPlainTextDocumentLayout::blockBoundingRect(block);
        if (counted_ && !appending) {
            // The range was measured with the one-line count; measured again once this call
            // (a paint, a scroll) is over.
            counted_ = false;
            auto* self = const_cast<AppendLayout*>(this);
            QMetaObject::invokeMethod(
                self, [self] { emit self->documentSizeChanged(self->documentSize()); },
                Qt::QueuedConnection);
        }
        return laidOut;
    }

private:
    mutable bool counted_ = false;
};

namespace {

// The block state that marks a block as the continuation of the line of the block before it.
constexpr int kContinuation = 1;

}  // namespace

LogPane::LogPane(QWidget* parent, int keptCharacters, bool folding)
    : QPlainTextEdit(parent), keptCharacters_(keptCharacters), folding_(folding) {
    auto* document = new QTextDocument(this);
    document->setDefaultFont(font());  // later changes of the font reach it through the box
    // Nobody undoes the log; an undo stack would keep every line ever appended or dropped.
    document->setUndoRedoEnabled(false);
    layout_ = new AppendLayout(document);
    document->setDocumentLayout(layout_);
    setDocument(document);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this,
            [this](int, int max) { followRange(max); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { atEnd_ = value == verticalScrollBar()->maximum(); });
}

void LogPane::appendLine(const QString& text) {
    // Register answers may end their lines with CR LF or a lone CR; each is one line break.
    QString line = text;
    if (line.contains(u'\r'))  // one quick scan of a long answer instead of two replacing ones
        line.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    layout_->appending = true;
    QTextCursor cursor(document());
    // One change for the document, and no layout between block and text. Inside the edit block
    // the cursor also leaves the x position in the last block unmeasured, which would lay out
    // the line appended before (the previous answer) on every append.
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock();
    insertLine(cursor, line);
    cursor.endEditBlock();
    dropOldestLines();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    layout_->appending = false;
    atEnd_ = true;
}

// Into the cursor's (empty) block; a folding pane puts each further kFoldedLength characters into
// a block of its own, marked as the line's continuation.
void LogPane::insertLine(QTextCursor& cursor, const QString& line) {
    cursor.block().setUserState(-1);
    if (!folding_ || line.size() <= kFoldedLength) {
        cursor.insertText(line);
        return;
    }
    for (qsizetype at = 0; at < line.size(); at += kFoldedLength) {
        if (at > 0) {
            cursor.insertBlock();
            cursor.block().setUserState(kContinuation);
        }
        cursor.insertText(QStringView(line).mid(at, kFoldedLength).toString());
    }
}

void LogPane::setLines(const QString& text) {
    layout_->appending = true;
    document()->clear();
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    bool first = true;
    for (const QStringView line : QStringView(text).split(u'\n')) {
        if (!first) cursor.insertBlock();
        first = false;
        insertLine(cursor, line.toString());
    }
    cursor.endEditBlock();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    layout_->appending = false;
    atEnd_ = true;
}

QString LogPane::text() const {
    if (!folding_) return toPlainText();
    QString text;
    text.reserve(document()->characterCount());
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next()) {
        if (block != document()->firstBlock() && block.userState() != kContinuation) text += u'\n';
        text += block.text();
    }
    return text;
}

void LogPane::dropOldestLines() {
    QTextDocument* log = document();
    const int excess = log->characterCount() - keptCharacters_;
    if (excess <= 0) return;
    QTextBlock keptFrom = log->firstBlock();
    while (keptFrom.position() < excess && keptFrom != log->lastBlock()) keptFrom = keptFrom.next();
    if (keptFrom == log->firstBlock()) return;
    QTextCursor cursor(log);
    cursor.setPosition(keptFrom.position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void LogPane::followRange(int max) {
    if (atEnd_) verticalScrollBar()->setValue(max);
}

}  // namespace korslenta
