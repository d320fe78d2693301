#pragma once

#include "textarea/TextStoreBytes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>
#include <vector>

namespace velmorath {

// A document's text, held once: the opened file's own bytes as read
// (TextStoreBytes) and the text added since in one buffer that only grows,
// stitched together by a table of pieces kept in a balanced tree (a treap).
// Each subtree knows its characters and its line ends, so that a position,
// a paragraph or an edit is found in O(log n).
//
// Positions are those of QTextEdit for the same text: UTF-16 units, each line
// end one character. Line ends read back as '\n'. A line end of the file is
// what DocumentCodec makes one (CR LF, a lone CR, a lone LF). In added text
// '\n', U+2029, a lone CR and CR LF each make one, as QTextCursor::insertText
// makes one paragraph of each; U+2028 stays a character within its paragraph.
// Any character is kept: one Windows-1252 cannot hold is refused at Save.
class TextStore {
public:
    TextStore();
    // Takes the file's bytes as they are, without copying them.
    explicit TextStore(QByteArray fileBytes);
    // The same for a file read in pieces: a CR at the end of one piece and an
    // LF at the start of the next are one line end.
    explicit TextStore(const QList<QByteArray> &filePieces);
    // The file's next piece, read while the text is already edited, goes at
    // the end of the text, without copying it. Its leading LF completes a
    // CR only while that CR, the file's last byte so far, still ends the
    // text. Observers hear it as an insertion; returns the characters added.
    qsizetype appendFilePiece(QByteArray bytes);
    explicit TextStore(QStringView text);
    ~TextStore();
    TextStore(TextStore &&) noexcept;
    TextStore &operator=(TextStore &&) noexcept;

    // Hears of every change of the text as it is made. Observers stay with
    // the store when another store's text is moved into it.
    class Observer {
    public:
        virtual ~Observer() = default;
        // Before [from, from + count) is taken out, and after.
        virtual void aboutToRemove(qsizetype from, qsizetype count) = 0;
        virtual void removed(qsizetype from, qsizetype count) = 0;
        // After `count` characters were put in at `from`.
        virtual void inserted(qsizetype from, qsizetype count) = 0;
    };
    void addObserver(Observer *observer) { observers_.list.push_back(observer); }
    void removeObserver(Observer *observer) { std::erase(observers_.list, observer); }

    qsizetype length() const;
    qsizetype paragraphCount() const;
    // The position of the paragraph's first character; its length leaves
    // its line end out.
    qsizetype paragraphStart(qsizetype paragraph) const;
    qsizetype paragraphLength(qsizetype paragraph) const;
    // The paragraph holding `position`; length() is in the last one.
    qsizetype paragraphAt(qsizetype position) const;

    QChar at(qsizetype position) const;
    QString text(qsizetype from, qsizetype count) const;
    QString text() const { return text(0, length()); }

    // Returns the characters inserted: fewer than text.size() by one for
    // each CR LF pair.
    qsizetype insert(qsizetype position, QStringView text);
    void remove(qsizetype position, qsizetype count);

    // Hands [from, from + count) to `take` in order, in runs of at most
    // 16,384 characters, without making the whole text: Save feeds an
    // encoder, printing its copy. A run is valid only during the call.
    using Take = std::function<void(QStringView run)>;
    void visit(qsizetype from, qsizetype count, const Take &take) const;
    void visit(const Take &take) const { visit(0, length(), take); }

    // Where a character came from: its place in one buffer that only grows,
    // as QTextDocument keeps its text, where the file's pieces and the text
    // added go in the order they came: the file's characters from 0, the
    // text typed after the load next, a piece of the file read after it
    // next. A removed run still lies there, so undo puts it back from where
    // it came instead of a copy.
    struct Span {
        qsizetype origin = 0;
        qsizetype length = 0;
    };
    // [from, from + count) as runs of consecutive origins.
    std::vector<Span> spans(qsizetype from, qsizetype count) const;
    // Puts back at `position` a run spans() gave.
    void insertSpan(qsizetype position, Span span);
    // The origin of the next text insert() adds.
    qsizetype nextOrigin() const { return originEnd_; }
    // The pieces of the file as read, in order: where each lies among the
    // origins, and whether it holds a line end.
    qsizetype filePieceCount() const { return qsizetype(file_.size()); }
    Span filePieceSpan(qsizetype piece) const;
    bool filePieceHasLineEnd(qsizetype piece) const;

    // Whole paragraphs from `paragraph` on as the file's own bytes, where
    // they lie unedited in one piece of it: [from, to) of `bytes` holds
    // `paragraphs` of them, each with its line end but the document's last.
    // At most `maxParagraphs` and, beyond the first, about `maxBytes`.
    // Nothing when the paragraph does not lie so. The bytes are shared,
    // never changed: another thread may decode them (TextStoreBytes).
    struct FileRun {
        QByteArray bytes;
        qsizetype from = 0;
        qsizetype to = 0;
        qsizetype paragraphs = 0;
    };
    std::optional<FileRun> fileRun(qsizetype paragraph, qsizetype maxParagraphs,
                                   qsizetype maxBytes) const;

    // What the store holds beyond the file's bytes: their line index, the
    // pieces and the added text (the whole buffer, removed text included).
    qsizetype memoryBytes() const;
    // Pieces in the table; a test and a benchmark see the table stay small.
    qsizetype pieceCount() const;

private:
    struct Piece;
    struct Node;
    struct Found;

    void loadBytes(const QList<QByteArray> &pieces);
    qsizetype addFileRun(QByteArray bytes, bool afterCr);
    Piece piece(int source, qsizetype start, qsizetype end) const;
    int newNode(const Piece &piece);
    void freeTree(int root);
    void update(int node);
    int merge(int left, int right);
    void split(int root, qsizetype position, int &left, int &right);
    void splitPiece(int node, qsizetype chars, int &left, int &right);
    bool extendLast(int root, qsizetype start, qsizetype units, qsizetype lineEnds);
    int lastNode(int root) const;
    qsizetype appendAdded(QStringView text, qsizetype &lineEnds);
    Found descend(qsizetype target, bool byLineEnds) const;
    Found find(qsizetype position) const;
    Found findLineEnd(qsizetype n) const;
    qsizetype lineEndsBefore(const Piece &piece, qsizetype chars) const;
    qsizetype charsBeforeLineEnd(const Piece &piece, qsizetype n) const;
    void appendText(const Piece &piece, qsizetype from, qsizetype to, QString &out) const;
    qsizetype originOf(const Piece &piece) const;
    Piece pieceAt(qsizetype origin, qsizetype length) const;
    std::optional<Piece> addedPieceAt(qsizetype origin, qsizetype length) const;

    std::vector<TextStoreBytes> file_;
    // The origin of each file run's first character, and its characters.
    std::vector<qsizetype> fileOrigin_;
    std::vector<qsizetype> fileChars_;
    // The added text, in stretches of consecutive origins: one for what was
    // added between two pieces of the file.
    QString added_;
    struct AddedStretch {
        qsizetype origin = 0;
        qsizetype start = 0; // in added_
    };
    std::vector<AddedStretch> addedStretches_;
    bool addingOn_ = false; // the last origins given are added text's
    qsizetype originEnd_ = 0;
    std::vector<Node> nodes_;
    std::vector<int> freeNodes_;
    int root_ = -1;
    quint32 seed_ = 0x9E3779B9u;
    // Not moved with the text.
    struct Observers {
        std::vector<Observer *> list;
        Observers() = default;
        Observers(Observers &&) noexcept {}
        Observers &operator=(Observers &&) noexcept { return *this; }
    };
    Observers observers_;
};

} // namespace velmorath
