#include "TextPieces.h"

#include "DocumentCodec.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace velmorath::TextPieces {

void replaceWithFile(QTextEdit *edit, QList<QByteArray> &pieces, const Step &step)
{
    QTextDocument *document = edit->document();
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    DocumentCodec::Decoder decoder;
    QTextCursor end(document);
    qint64 done = 0;
    bool first = true;
    for (QByteArray &piece : pieces) {
        decoder.feed(piece.constData(), piece.size());
        done += piece.size();
        piece = QByteArray();
        const QString text = decoder.takeText();
        if (first) {
            // Through the edit, so that its caret stays at the start rather
            // than following the text in (which would lay the text out).
            edit->setPlainText(text);
            first = false;
        } else {
            end.movePosition(QTextCursor::End);
            end.insertText(text);
        }
        if (step)
            step(done);
    }
    if (first)
        edit->setPlainText(QString());
    document->setUndoRedoEnabled(undo);
}

namespace {

// The end of the next piece starting at `from`.
qsizetype pieceEnd(QStringView text, qsizetype from, qsizetype pieceChars)
{
    qsizetype end = std::min(text.size(), from + pieceChars);
    if (end < text.size() && end > from) {
        const QChar last = text[end - 1];
        if ((last == u'\r' && text[end] == u'\n') || last.isHighSurrogate())
            ++end;
    }
    return end;
}

} // namespace

void insert(QTextCursor &cursor, QStringView text, const Step &step, qsizetype pieceChars)
{
    qsizetype from = 0;
    do {
        const qsizetype end = pieceEnd(text, from, pieceChars);
        // Each piece joins the first one's edit block: one undo step.
        if (from == 0)
            cursor.beginEditBlock();
        else
            cursor.joinPreviousEditBlock();
        cursor.insertText(text.sliced(from, end - from).toString());
        cursor.endEditBlock();
        from = end;
        if (step)
            step(from);
    } while (from < text.size());
}

} // namespace velmorath::TextPieces
