#pragma once

#include "textarea/ParagraphAlignments.h"
#include "textarea/TextStore.h"

#include <QStringView>
#include <QtGlobal>
#include <memory>
#include <vector>

namespace velmorath {

// The edits of a document held in a TextStore, with its paragraphs'
// alignments, and their undo: each edit of the text area is made here, as
// the QTextCursor call the area makes for it would make it, and is kept as
// QTextDocument keeps it, so that its undo steps, what each one restores
// and where it leaves the caret are those users know from the text area.
//
// An edit is kept as the positions it touched and where its text lies in
// the store (TextStore::Span), never as a copy of the text: a step costs
// the same whatever it removed. A selection is anchor..position; without
// one both are the caret.
class EditHistory {
public:
    EditHistory(TextStore &store, ParagraphAlignments &alignments);

    // Typing, and a selection typed over (QTextCursor::insertText). Returns
    // where the caret ends.
    qsizetype insertText(qsizetype anchor, qsizetype position, QStringView text);
    // Text an input method commits: its own step, over the selection if
    // there is one.
    qsizetype insertCommitted(qsizetype anchor, qsizetype position, QStringView text);
    // A paste: plain text as a fragment, whose new paragraphs have no
    // alignment (QTextCursor::insertFragment).
    qsizetype insertFragment(qsizetype anchor, qsizetype position, QStringView text);
    // Text dragged from the selection and dropped at `to` in the same
    // text: the selection removed and the text put in as a fragment, one
    // step. Returns where the caret ends.
    qsizetype moveText(qsizetype anchor, qsizetype position, qsizetype to, QStringView text);
    // A long text inserted in pieces of pieceChars joined into one step, as
    // a QTextCursor inserting it piece by piece in one edit block.
    qsizetype insertInPieces(qsizetype anchor, qsizetype position, QStringView text,
                             qsizetype pieceChars);
    // Enter, as the area's control makes it: a paragraph break
    // (QTextCursor::insertBlock), but on an empty paragraph first a step
    // that takes its alignment away, and nothing more if it had one.
    qsizetype insertBlock(qsizetype anchor, qsizetype position);
    // One Backspace or Delete without a selection: the character (or pair)
    // it takes.
    void removeChars(qsizetype from, qsizetype count);
    // Cut, and Backspace or Delete over a selection.
    void removeSelection(qsizetype anchor, qsizetype position);
    // An alignment command over the paragraphs a selection touches
    // (QTextCursor::mergeBlockFormat); 0 takes the alignment away.
    void setAlignment(qsizetype anchor, qsizetype position, int alignment);

    // After the store's whole text was replaced (a load), before any edit:
    // no alignment on any paragraph, nothing to undo. The store's file
    // pieces are taken for the pieces the area's load inserted one by one.
    void reset();
    // The store took the file's next piece (TextStore::appendFilePiece),
    // which no step undoes.
    void fileGrew();

    // The steps of a text set aside while another is loaded, to come back
    // with it if the load does not end (the store and the alignments are
    // set aside with them).
    struct Kept;
    std::unique_ptr<Kept> keep();
    void restore(std::unique_ptr<Kept> kept);

    // Each returns where the caret goes, with no selection, as undo leaves
    // the area's caret; -1 when there was nothing to do.
    qsizetype undo() { return undoRedo(true); }
    qsizetype redo() { return undoRedo(false); }
    bool isUndoAvailable() const { return state_ > 0; }
    bool isRedoAvailable() const { return state_ < qsizetype(items_.size()); }

    // Whether the text differs from where it was last marked saved: undo
    // and redo back to that step make it unmodified again.
    bool isModified() const { return modified_; }
    void setModified(bool modified);

    qsizetype memoryBytes() const;

private:
    enum class Kind : quint8 {
        Inserted,
        Removed,
        BlockInserted, // a line end that split a paragraph
        BlockRemoved,  // one that joined two
        BlockAdded,    // an empty paragraph's line end
        BlockDeleted,
        Aligned,
        // Lines removed or inserted inside a block as one (QTextDocument
        // keeps an item per run of text and per line end, to the same
        // effect), and the same when undone.
        LinesRemoved,
        LinesInserted,
        LinesAdded,
        LinesTaken,
        // The selection given the plain character format: nothing changes
        // but the caret undo leaves.
        CharsFormatted,
        CharsUnformatted,
        // Where the caret was when an edit began away from it (a drop):
        // undo leaves the caret there.
        CursorMoved,
    };
    // One change, as QTextDocument keeps one: text items are one run of
    // consecutive origins, within a paragraph.
    struct Item {
        qsizetype pos = 0;    // Aligned: the first paragraph
        qsizetype length = 0; // Aligned: paragraphs
        qsizetype origin = 0; // Lines*: the index of its Lines; Chars*: the end
        Kind kind = Kind::Inserted;
        bool blockPart = false; // made inside an edit block
        bool blockEnd = false;  // the block's last item
        quint8 alignment = 0;   // block items: the paragraph's kept; Aligned: the next to set
        quint8 other = 0;       // Aligned: the one after that
    };
    // What removed lines leave to undo: where their text lies, and the
    // alignments of the paragraphs they touched.
    struct Lines {
        std::vector<TextStore::Span> spans;
        std::vector<ParagraphAlignments::Run> alignments;
    };
    // The stretch an undo changed, as QTextDocument sums it up.
    struct Change {
        qsizetype from = -1;
        qsizetype oldLength = 0;
        qsizetype length = 0;
    };

    void beginBlock();
    void joinPreviousBlock();
    void endBlock();
    void append(Item item);
    bool tryMerge(Item &last, const Item &next) const;
    bool follows(qsizetype origin, qsizetype next) const;
    void fileGrew(qsizetype piece);

    qsizetype insertSegment(qsizetype at, QStringView text);
    void insertBreak(qsizetype at, int alignment);
    void removeRange(qsizetype from, qsizetype count);
    void removeBreak(qsizetype at);
    void formatChars(qsizetype from, qsizetype to);
    void removeLines(qsizetype from, qsizetype count, Lines &lines, bool keepFirst);
    qsizetype newLines();
    void insertLines(qsizetype at, const Lines &lines);
    void dropRedo();
    qsizetype insertPlain(qsizetype at, QStringView text, int newAlignment, bool fragment);

    qsizetype undoRedo(bool undo);
    void apply(Item &item, qsizetype &editPos, qsizetype &editLength);
    void applyBreak(Item &item, qsizetype &editPos, qsizetype &editLength);
    void applyAlignment(Item &item);
    void changed(qsizetype from, qsizetype addedOrRemoved);
    void changedFormat(qsizetype from, qsizetype length);

    // Sets the modified state as each whole edit ends, as QTextDocument does.
    class Settle {
    public:
        explicit Settle(EditHistory &history) : history_(history) {}
        ~Settle();

    private:
        EditHistory &history_;
    };

    TextStore &store_;
    ParagraphAlignments &alignments_;
    std::vector<Item> items_;
    std::vector<Lines> lines_;
    qsizetype state_ = 0; // items done; those after it are redone by redo
    int editBlock_ = 0;
    qsizetype cleanState_ = 0; // the step the text was saved at; -1 none
    bool modified_ = false;
    // Origins where the text added before does not run on into the text
    // added after, for QTextDocument: it keeps a line break's text and its
    // paragraph separator both, so consecutive typing does not merge there.
    std::vector<qsizetype> seams_;
    Change change_;
};

struct EditHistory::Kept {
    std::vector<Item> items;
    std::vector<Lines> lines;
    qsizetype state = 0;
    qsizetype cleanState = 0;
    bool modified = false;
    std::vector<qsizetype> seams;
};

} // namespace velmorath
