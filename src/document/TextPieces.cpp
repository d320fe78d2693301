#include "document/TextPieces.h"

#include "document/DocumentCodec.h"

#include <QScopeGuard>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <array>
#include <cstdlib>
#include <new>
#include <utility>

namespace velmorath::TextPieces {

namespace {

// A paragraph as a load leaves it: no alignment, no character format.
void clearFormats(QTextCursor cursor)
{
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.setBlockCharFormat(QTextCharFormat());
}

// What Qt's document keeps per paragraph and per run of text (a block and a
// fragment in its trees), rounded up.
constexpr qsizetype BlockBytes = 64;
constexpr qsizetype FragmentBytes = 32;
// Room for what follows a piece: the cursors' and the layout's own needs.
constexpr qsizetype SpareBytes = 16 << 20;

// Qt's document grows its paragraph arrays without checking the allocation,
// so memory running out inside it is a crash, not an exception. Before each
// piece goes in, the room its arrays and text may need to grow (to twice
// their size, in one run of addresses each) is taken and given back: its
// lack is then a bad_alloc thrown here, before the document is touched.
void claimRoomFor(const QTextDocument *document, QStringView text)
{
    const qsizetype blocks = document->blockCount() + text.count(u'\n');
    const qsizetype chars = document->characterCount() + text.size();
    const std::array<qsizetype, 4> sizes{2 * blocks * BlockBytes, 4 * blocks * FragmentBytes,
                                         2 * chars * qsizetype(sizeof(QChar)), SpareBytes};
    std::array<void *, 4> taken{};
    // Kept where the compiler must assume it is read, so that no
    // allocation is left out as unused.
    [[maybe_unused]] static void *volatile seen = nullptr;
    bool enough = true;
    for (size_t i = 0; i < sizes.size() && enough; ++i) {
        taken[i] = std::malloc(size_t(sizes[i]));
        seen = taken[i];
        enough = taken[i] != nullptr;
    }
    for (void *block : taken)
        std::free(block);
    seen = nullptr;
    if (!enough)
        throw std::bad_alloc();
}

} // namespace

void replaceWithFile(QTextEdit *edit, QList<QByteArray> &pieces, const Step &step,
                     const Ahead &ahead, const std::function<void()> &abandoned)
{
    QTextDocument *document = edit->document();
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    // The text area keeps showing the old text until the new one is whole.
    edit->setUpdatesEnabled(false);
    QTextCursor end(document);
    end.movePosition(QTextCursor::End);
    // One edit block for the whole load: the layout then hears of one
    // change, the whole text, and lays it out from the top as it does for
    // setPlainText, instead of all of it piece by piece.
    end.beginEditBlock();
    const auto restore = qScopeGuard([&] {
        end.endEditBlock();
        edit->setUpdatesEnabled(true);
        document->setUndoRedoEnabled(undo);
    });
    // The new text goes in after the old, which stays whole until the new
    // one is: a load that fails or is cancelled half-way (no memory left,
    // Cancelar) takes its part out again and leaves the text as it was.
    const int oldEnd = end.position();
    end.insertBlock(QTextBlockFormat(), QTextCharFormat());
    try {
        DocumentCodec::Decoder decoder;
        qint64 done = 0;
        for (QByteArray &piece : pieces) {
            decoder.feed(piece.constData(), piece.size());
            done += piece.size();
            piece = QByteArray();
            const QString text = decoder.takeText();
            claimRoomFor(document, text);
            if (ahead)
                ahead(text);
            end.insertText(text);
            if (step)
                step(done);
        }
    } catch (...) {
        if (abandoned)
            abandoned();
        QTextCursor added(document);
        added.setPosition(oldEnd);
        added.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        added.removeSelectedText();
        throw;
    }
    // The old text and the break after it go; the first paragraph, which
    // the new one joins, loses its formats as a load clears them.
    QTextCursor old(document);
    old.setPosition(oldEnd + 1, QTextCursor::KeepAnchor);
    old.removeSelectedText();
    clearFormats(old);
    edit->setTextCursor(QTextCursor(document));
}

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

void insert(QTextCursor &cursor, QStringView text, const Step &step, qsizetype pieceChars)
{
    qsizetype from = 0;
    do {
        const qsizetype end = pieceEnd(text, from, pieceChars);
        const QStringView piece = text.sliced(from, end - from);
        claimRoomFor(cursor.document(), piece);
        // Each piece joins the first one's edit block: one undo step.
        if (from == 0)
            cursor.beginEditBlock();
        else
            cursor.joinPreviousEditBlock();
        // Plain insertion: a fragment (what a short paste inserts) costs
        // twice as much, and a long paste's new paragraphs then keep the
        // alignment of the one it went into.
        cursor.insertText(piece.toString());
        cursor.endEditBlock();
        from = end;
        if (step)
            step(from);
    } while (from < text.size());
}

} // namespace velmorath::TextPieces
