#include "app/window/LogPane.h"

#include <QFontMetricsF>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace korslenta {

// While a block is being appended, a block not laid out yet counts as one line of the default
// font, which is also the line count the document gives it until it is laid out.
class AppendLayout : public QPlainTextDocumentLayout {
public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;

    bool appending = false;

    QRectF blockBoundingRect(const QTextBlock& block) const override {
        if (!appending || !block.isValid() || !block.isVisible() || block.layout()->lineCount() > 0)
            return QPlainTextDocumentLayout::blockBoundingRect(block);
        const qreal margin = document()->documentMargin();
        qreal height = QFontMetricsF(document()->defaultFont()).lineSpacing();
        if (!block.next().isValid()) height += margin;
        return QRectF(0, 0, documentSize().width(), height);
    }
};

LogPane::LogPane(QWidget* parent) : QPlainTextEdit(parent) {
    auto* document = new QTextDocument(this);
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
    line.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    layout_->appending = true;
    cursor.beginEditBlock();  // one change for the document: no layout between block and text
    cursor.insertBlock();
    cursor.insertText(line);
    cursor.endEditBlock();
    layout_->appending = false;
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    atEnd_ = true;
}

void LogPane::followRange(int max) {
    if (atEnd_) verticalScrollBar()->setValue(max);
}

}  // namespace korslenta
