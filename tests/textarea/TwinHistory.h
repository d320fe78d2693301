// A document edited twice over: QTextDocument through QTextCursor, as the
// text area edits it today (the expected behaviour), and a TextStore through
// EditHistory, with its ParagraphAlignments.
#pragma once

#include "document/DocumentCodec.h"
#include "textarea/EditHistory.h"
#include "textarea/ParagraphAlignments.h"
#include "textarea/TextStore.h"

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <memory>

namespace velmorath::test {

struct Step {
    enum Op {
        Type,
        Commit,
        Backspace,
        Delete,
        Enter,
        Paste,
        LongPaste,
        Cut,
        Align,
        Undo,
        Redo,
        Load,
        Saved, // marked unmodified, as a save does
        Move   // the selection dragged to `count` and dropped
    };
    Op op = Type;
    int anchor = 0;
    int position = 0;
    QString text;
    int count = 0; // keys pressed; the alignment; the piece size
};

inline Step type(int at, const QString &text)
{
    return {Step::Type, at, at, text, 0};
}
// The first character typed over the selection, the rest after it.
inline Step typeOver(int anchor, int position, const QString &text)
{
    return {Step::Type, anchor, position, text, 0};
}
// What an input method commits, as the area's control inserts it.
inline Step commit(int anchor, int position, const QString &text)
{
    return {Step::Commit, anchor, position, text, 0};
}
inline Step backspace(int at, int times)
{
    return {Step::Backspace, at, at, {}, times};
}
inline Step del(int at, int times)
{
    return {Step::Delete, at, at, {}, times};
}
inline Step enter(int anchor, int position = -1)
{
    return {Step::Enter, anchor, position < 0 ? anchor : position, {}, 0};
}
inline Step paste(int anchor, int position, const QString &text)
{
    return {Step::Paste, anchor, position, text, 0};
}
inline Step longPaste(int anchor, int position, const QString &text, int pieceChars)
{
    return {Step::LongPaste, anchor, position, text, pieceChars};
}
inline Step cut(int anchor, int position)
{
    return {Step::Cut, anchor, position, {}, 0};
}
inline Step align(int anchor, int position, Qt::Alignment alignment)
{
    return {Step::Align, anchor, position, {}, int(alignment)};
}
// A file opened in the document's place, read in pieces of pieceBytes (0:
// whole); its bytes are Latin-1 here.
inline Step load(const QString &file, int pieceBytes = 0)
{
    return {Step::Load, 0, 0, file, pieceBytes};
}
inline Step saved()
{
    return {Step::Saved, 0, 0, {}, 0};
}
// The selection's text dragged and dropped at `to` in the same text.
inline Step move(int anchor, int position, int to, const QString &text)
{
    return {Step::Move, anchor, position, text, to};
}
inline Step undo()
{
    return {Step::Undo, 0, 0, {}, 0};
}
inline Step redo()
{
    return {Step::Redo, 0, 0, {}, 0};
}

class TwinHistory {
public:
    // Loads `text` as a file both ways: the document a piece at a time as
    // the area once filled it, the store from the bytes.
    explicit TwinHistory(const QByteArray &file, int pieceBytes = 0)
        : store_(piecesOf(file, pieceBytes)), history_(store_, alignments_)
    {
        loadDocument(piecesOf(file, pieceBytes));
    }

    static QList<QByteArray> piecesOf(const QByteArray &file, int pieceBytes)
    {
        if (pieceBytes <= 0)
            return {file};
        QList<QByteArray> pieces;
        for (qsizetype from = 0; from < file.size(); from += pieceBytes)
            pieces << file.mid(from, pieceBytes);
        return pieces;
    }

    QTextDocument *document() const { return edit_.document(); }
    const TextStore &store() const { return store_; }
    const ParagraphAlignments &alignments() const { return alignments_; }
    const EditHistory &history() const { return history_; }

    // Makes the step both ways and compares; `where` names it in failures.
    void apply(const Step &step, const QByteArray &at)
    {
        const QByteArray where = at + " (op " + QByteArray::number(step.op) + ", " +
                                 QByteArray::number(step.anchor) + ".." +
                                 QByteArray::number(step.position) + ", \"" + step.text.toUtf8() +
                                 "\" " + QByteArray::number(step.count) + ")";
        const int expectedCaret = applyToDocument(step);
        const qsizetype caret = applyToStore(step);
        if (step.op == Step::Undo || step.op == Step::Redo)
            QVERIFY2(caret == expectedCaret, where + " caret " + QByteArray::number(caret) +
                                                 " expected " + QByteArray::number(expectedCaret));
        compare(where);
    }

    void compare(const QByteArray &where) const
    {
        QString expected = document()->toRawText();
        expected.replace(QChar::ParagraphSeparator, u'\n');
        QVERIFY2(store_.text() == expected, where + " text \"" + store_.text().toUtf8() +
                                                "\" expected \"" + expected.toUtf8() + '"');
        QCOMPARE(alignments_.count(), qsizetype(document()->blockCount()));
        int paragraph = 0;
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
            const QTextBlockFormat format = block.blockFormat();
            const int alignment =
                format.hasProperty(QTextFormat::BlockAlignment) ? int(format.alignment()) : 0;
            QVERIFY2(alignments_.at(paragraph) == alignment,
                     where + " alignment of paragraph " + QByteArray::number(paragraph) + ": " +
                         QByteArray::number(alignments_.at(paragraph)) + " expected " +
                         QByteArray::number(alignment));
            ++paragraph;
        }
        QVERIFY2(history_.isUndoAvailable() == document()->isUndoAvailable(), where + " undo");
        QVERIFY2(history_.isRedoAvailable() == document()->isRedoAvailable(), where + " redo");
        QVERIFY2(history_.isModified() == document()->isModified(), where + " modified");
    }

private:
    // The whole text replaced by the file's, decoded piece by piece and
    // inserted at the end in one edit block with undo off (which also drops
    // the history); the first paragraph loses its formats and the caret goes
    // to the start. A text just opened is unmodified.
    void loadDocument(const QList<QByteArray> &pieces)
    {
        QTextDocument *doc = document();
        doc->setUndoRedoEnabled(false);
        QTextCursor end(doc);
        end.beginEditBlock();
        end.select(QTextCursor::Document);
        end.removeSelectedText();
        // Cleared before the text goes in: new paragraphs take the format
        // of the one they are inserted from.
        end.setBlockFormat(QTextBlockFormat());
        end.setBlockCharFormat(QTextCharFormat());
        end.setCharFormat(QTextCharFormat());
        DocumentCodec::Decoder decoder;
        for (const QByteArray &piece : pieces) {
            decoder.feed(piece.constData(), piece.size());
            end.insertText(decoder.takeText());
        }
        end.insertText(decoder.finish());
        end.endEditBlock();
        doc->setUndoRedoEnabled(true);
        doc->setModified(false);
        edit_.setTextCursor(QTextCursor(doc));
    }

    // A long paste as plain insertions of pieces of at most pieceChars,
    // never splitting a CR LF or a surrogate pair, joined in one undo step.
    static void insertInPieces(QTextCursor &cursor, QStringView text, qsizetype pieceChars)
    {
        qsizetype from = 0;
        do {
            qsizetype end = std::min(text.size(), from + pieceChars);
            if (end < text.size() && end > from) {
                const QChar last = text[end - 1];
                if ((last == u'\r' && text[end] == u'\n') || last.isHighSurrogate())
                    ++end;
            }
            if (from == 0)
                cursor.beginEditBlock();
            else
                cursor.joinPreviousEditBlock();
            cursor.insertText(text.sliced(from, end - from).toString());
            cursor.endEditBlock();
            from = end;
        } while (from < text.size());
    }

    // As the text area edits: returns the caret undo and redo leave.
    int applyToDocument(const Step &step)
    {
        QTextCursor cursor(document());
        cursor.setPosition(step.anchor);
        cursor.setPosition(step.position, QTextCursor::KeepAnchor);
        switch (step.op) {
        case Step::Type:
            for (QChar c : step.text)
                cursor.insertText(QString(c));
            break;
        case Step::Commit:
            cursor.beginEditBlock();
            cursor.removeSelectedText();
            cursor.insertText(step.text);
            cursor.endEditBlock();
            break;
        case Step::Backspace:
            for (int i = 0; i < step.count; ++i)
                cursor.deletePreviousChar();
            break;
        case Step::Delete:
            for (int i = 0; i < step.count; ++i)
                cursor.deleteChar();
            break;
        case Step::Enter:
            // The area's own Enter, as its control makes it.
            edit_.setTextCursor(cursor);
            QTest::keyClick(&edit_, Qt::Key_Return);
            break;
        case Step::Paste:
            cursor.insertFragment(QTextDocumentFragment::fromPlainText(step.text));
            break;
        case Step::LongPaste:
            insertInPieces(cursor, step.text, step.count);
            break;
        case Step::Cut:
            cursor.removeSelectedText();
            break;
        case Step::Align: {
            QTextBlockFormat format;
            format.setAlignment(Qt::Alignment(step.count));
            cursor.mergeBlockFormat(format);
            break;
        }
        case Step::Load:
            loadDocument(piecesOf(step.text.toLatin1(), step.count));
            break;
        case Step::Saved:
            document()->setModified(false);
            break;
        case Step::Move: {
            // As Qt's control drops text dragged from its own selection.
            QTextCursor insertion(document());
            insertion.setPosition(step.count);
            insertion.beginEditBlock();
            cursor.removeSelectedText();
            insertion.insertFragment(QTextDocumentFragment::fromPlainText(step.text));
            insertion.endEditBlock();
            break;
        }
        case Step::Undo:
        case Step::Redo: {
            const bool undo = step.op == Step::Undo;
            const bool available =
                undo ? document()->isUndoAvailable() : document()->isRedoAvailable();
            // The cursor selects all first: undo that leaves the caret as
            // it was would leave the selection too.
            cursor.setPosition(0);
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            if (undo)
                document()->undo(&cursor);
            else
                document()->redo(&cursor);
            return !available || cursor.hasSelection() ? -1 : cursor.position();
        }
        }
        return -1;
    }

    // The character (or surrogate pair) a key removes on either side.
    qsizetype charBefore(qsizetype at) const
    {
        return at >= 2 && store_.at(at - 1).isLowSurrogate() && store_.at(at - 2).isHighSurrogate()
                   ? 2
                   : 1;
    }
    qsizetype charAfter(qsizetype at) const
    {
        return at + 1 < store_.length() && store_.at(at).isHighSurrogate() &&
                       store_.at(at + 1).isLowSurrogate()
                   ? 2
                   : 1;
    }

    qsizetype applyToStore(const Step &step)
    {
        qsizetype anchor = step.anchor;
        qsizetype caret = step.position;
        switch (step.op) {
        case Step::Type:
            for (QChar c : step.text) {
                caret = history_.insertText(anchor, caret, QStringView(&c, 1));
                anchor = caret;
            }
            break;
        case Step::Commit:
            history_.insertCommitted(anchor, caret, step.text);
            break;
        case Step::Backspace:
        case Step::Delete:
            for (int i = 0; i < step.count; ++i) {
                if (anchor != caret) {
                    history_.removeSelection(anchor, caret);
                    caret = anchor = std::min(anchor, caret);
                } else if (step.op == Step::Backspace && caret > 0) {
                    const qsizetype n = charBefore(caret);
                    history_.removeChars(caret - n, n);
                    caret -= n;
                    anchor = caret;
                } else if (step.op == Step::Delete && caret < store_.length()) {
                    history_.removeChars(caret, charAfter(caret));
                }
            }
            break;
        case Step::Enter:
            history_.insertBlock(anchor, caret);
            break;
        case Step::Paste:
            history_.insertFragment(anchor, caret, step.text);
            break;
        case Step::LongPaste:
            history_.insertInPieces(anchor, caret, step.text, step.count);
            break;
        case Step::Cut:
            history_.removeSelection(anchor, caret);
            break;
        case Step::Align:
            history_.setAlignment(anchor, caret, step.count);
            break;
        case Step::Load:
            store_ = TextStore(piecesOf(step.text.toLatin1(), step.count));
            history_.reset();
            break;
        case Step::Saved:
            history_.setModified(false);
            break;
        case Step::Move:
            history_.moveText(anchor, caret, step.count, step.text);
            break;
        case Step::Undo:
            return history_.undo();
        case Step::Redo:
            return history_.redo();
        }
        return -1;
    }

    QTextEdit edit_;
    TextStore store_;
    ParagraphAlignments alignments_;
    EditHistory history_;
};

} // namespace velmorath::test
