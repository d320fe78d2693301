#include "document/TextPieces.h"

#include "document/DocumentCodec.h"

#include <QScopeGuard>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <utility>

namespace velmorath::TextPieces {

void replaceWithFile(QTextEdit *edit, QList<QByteArray> &pieces, const Step &step,
                     const Ahead &ahead)
{
    QTextDocument *document = edit->document();
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    // The text area keeps showing the old text until the new one is whole.
    edit->setUpdatesEnabled(false);
    QTextCursor end(document);
    // One edit block from the clearing to the last piece: the layout then
    // hears of one change, the whole text, and lays it out from the top as
    // it does for setPlainText, instead of all of it piece by piece.
    end.beginEditBlock();
    const auto restore = qScopeGuard([&] {
        end.endEditBlock();
        edit->setUpdatesEnabled(true);
        document->setUndoRedoEnabled(undo);
    });
    // Clears the old text and its paragraph formats, as a load does.
    document->clear();
    DocumentCodec::Decoder decoder;
    qint64 done = 0;
    bool first = true;
    for (QByteArray &piece : pieces) {
        decoder.feed(piece.constData(), piece.size());
        done += piece.size();
        piece = QByteArray();
        const QString text = decoder.takeText();
        if (ahead)
            ahead(text);
        end.insertText(text);
        if (std::exchange(first, false)) {
            // The caret was carried along by the first piece; back to the
            // start, where the later pieces cannot move it.
            edit->setTextCursor(QTextCursor(document));
        }
        if (step)
            step(done);
    }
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
        // Plain insertion: a fragment (what a short paste inserts) costs
        // twice as much, and a long paste's new paragraphs then keep the
        // alignment of the one it went into.
        cursor.insertText(text.sliced(from, end - from).toString());
        cursor.endEditBlock();
        from = end;
        if (step)
            step(from);
    } while (from < text.size());
}

} // namespace velmorath::TextPieces
