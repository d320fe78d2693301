// Long work through the real window: a file read in pieces keeps every line
// end and has its rows counted from the pieces' bytes, and long commands
// show their progress window while the window keeps painting; a long paste
// goes in at once, without one.
#include "document/tst_documents_fixture.h"

#include "common/LongWork.h"
#include "document/DocumentCodec.h"
#include "textarea/AreaTwin.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QPrintDialog>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

using namespace velmorath;
using namespace velmorath::test;

namespace {

constexpr qsizetype Piece = 1 << 20;

// Text lines of letters, exactly `size` bytes, ending in a letter.
QByteArray filler(qsizetype size)
{
    QByteArray bytes;
    bytes.reserve(size);
    while (bytes.size() < size)
        bytes += "linha de texto com acentua\xE7\xE3o e n\xFAmeros 0123456789 do documento\r\n";
    bytes.truncate(size);
    bytes.back() = 'z';
    return bytes;
}

// The area's text as it holds it, paragraph ends as LF.
QString textOf(const TForm1 &form)
{
    return form.RichE->store().text();
}

// The display line and column of a text's end in a bare QTextEdit set up as
// the area is, at its size.
TextArea::DisplayPlace twinPlaceOfEnd(const TextArea &area, const QString &text)
{
    QWidget window;
    window.resize(area.size());
    auto *twin = new QTextEdit(&window);
    setUpAsArea(*twin, area);
    twin->setGeometry(QRect(QPoint(), area.size()));
    twin->setPlainText(text);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return {-1, -1};
    QTextDocument *document = twin->document();
    const QTextBlock last = document->lastBlock();
    document->documentLayout()->blockBoundingRect(last);
    qsizetype line = 0;
    for (QTextBlock block = document->begin(); block != last; block = block.next())
        line += block.layout()->lineCount();
    const QTextLine row = last.layout()->lineForTextPosition(last.length() - 1);
    return {line + row.lineNumber(), last.length() - 1 - row.textStart()};
}

// Records the progress windows that show up and their paints.
class ProgressWatch : public QObject {
public:
    ProgressWatch()
    {
        LongWork::setShowDelayMs(0);
        qApp->installEventFilter(this);
    }
    ~ProgressWatch() override
    {
        qApp->removeEventFilter(this);
        LongWork::setShowDelayMs(500);
    }
    QStringList captions, titles;
    bool modal = true;
    int progressPaints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (auto *window = qobject_cast<QProgressDialog *>(watched);
            window && event->type() == QEvent::Show) {
            captions << window->labelText();
            titles << window->windowTitle();
            modal = modal && window->isModal();
            shown_ = window;
        } else if (event->type() == QEvent::Paint && shown_ && shown_->isVisible() &&
                   (watched == shown_ || shown_->isAncestorOf(qobject_cast<QWidget *>(watched)))) {
            ++progressPaints;
        }
        return false;
    }

private:
    QPointer<QProgressDialog> shown_;
};

} // namespace

class TestLoading : public QObject {
    Q_OBJECT
    WindowFixture fx;

private slots:
    void init() { QVERIFY(fx.start()); }
    void cleanup() { fx.stop(); }

    void busyCursorOnlyWhileReading();
    void openInPiecesKeepsEveryLineEnd_data();
    void openInPiecesKeepsEveryLineEnd();
    void longWorkShowsProgress_data();
    void longWorkShowsProgress();
    void fileTakesKeysWhileTheRestIsRead_data();
    void fileTakesKeysWhileTheRestIsRead();
};

void TestLoading::busyCursorOnlyWhileReading()
{
    TForm1 &form = *fx.form;
    const QString path = fx.path("a.txt");
    writeBytes(path, "abc");
    auto during = std::make_shared<int>(-1);
    const auto watch = connect(form.RichE, &TextArea::textChanged, this, [during] {
        const QCursor *cursor = QApplication::overrideCursor();
        *during = cursor ? int(cursor->shape()) : -1;
    });
    form.loadDocument(path);
    disconnect(watch);
    QCOMPARE(*during, int(Qt::WaitCursor));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QVERIFY_THROWS_EXCEPTION(CommandError, form.loadDocument(fx.path("missing")));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestLoading::openInPiecesKeepsEveryLineEnd_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("CR LF split between pieces") << filler(Piece - 1) + "\r\nfim";
    QTest::newRow("lone CR ending a piece") << filler(Piece - 1) + "\rfim";
    QTest::newRow("lone LF starting a piece") << filler(Piece) + "\nfim";
    QTest::newRow("NUL and undefined bytes across pieces")
        << filler(Piece - 3) + QByteArray("\0\x81\x8D\x8F\x90\x9D\0", 7) + filler(Piece);
    QTest::newRow("three pieces and a bit") << filler(3 * Piece + 17);
    QTest::newRow("a long paragraph across pieces")
        << filler(Piece - 20000) + QByteArray(45000, 'y') + "\r\n" + filler(3000);
    QTest::newRow("paragraphs wider than the area")
        << filler(Piece - 9).replace("\r\n", " ") + "\r\n\r\n" + filler(Piece).replace("\r\n", " ");
}

// A file larger than a piece reads as the whole-file decoder reads it, with
// one change event, the caret at the start and no undo history.
void TestLoading::openInPiecesKeepsEveryLineEnd()
{
    QFETCH(QByteArray, file);
    TForm1 &form = *fx.form;
    const QString path = fx.path("grande.txt");
    writeBytes(path, file);
    form.RichE->setFocus();
    QTest::keyClicks(form.RichE, QStringLiteral("antes"));
    QVERIFY(form.RichE->isUndoAvailable());

    QSignalSpy changes(form.RichE, &TextArea::textChanged);
    answerFileDialog(path);
    form.Abrir1->trigger();
    QCOMPARE(changes.count(), 1);
    const QString text = DocumentCodec::decode(file);
    QVERIFY(textOf(form) == text);
    QCOMPARE(form.RichE->position(), 0);
    QCOMPARE(caretPanel(form), QStringLiteral("Linha: 1  Caracter: 1"));
    QVERIFY(!form.RichE->isUndoAvailable());
    QCOMPARE(form.windowTitle(), titled(path));

    // The rows are counted in the background from the pieces' bytes, line
    // ends cut between pieces included; once counted, the text's end is on
    // the display line where Qt puts it.
    RowCounter &counter = form.RichE->rowCounter();
    QTRY_VERIFY_WITH_TIMEOUT(counter.allCounted(), 60000);
    QVERIFY(form.RichE->displayPlaceExact(form.RichE->length()));
    const TextArea::DisplayPlace end = form.RichE->displayPlace(form.RichE->length());
    const TextArea::DisplayPlace expected = twinPlaceOfEnd(*form.RichE, text);
    QCOMPARE(end.line, expected.line);
    QCOMPARE(end.column, expected.column);
}

void TestLoading::longWorkShowsProgress_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("open") << "open" << QStringList{QString::fromUtf8("Abrindo…")};
    // A paste goes into the text at once: nothing to show.
    QTest::newRow("paste") << "paste" << QStringList();
    QTest::newRow("save") << "save" << QStringList{QString::fromUtf8("Gravando…")};
    QTest::newRow("print") << "print" << QStringList{QString::fromUtf8("Imprimindo…")};
}

// Long commands on large texts show their progress window, which keeps
// painting as the work goes on. The window's delay is shortened so the test
// needs no timing.
void TestLoading::longWorkShowsProgress()
{
    QFETCH(QString, command);
    QFETCH(QStringList, captions);
    TForm1 &form = *fx.form;
    const QByteArray large = filler(Piece - 1) + "\r\n" + filler(2 * Piece);
    const QString expected = DocumentCodec::decode(large);
    std::optional<ProgressWatch> watch;
    if (command == "open") {
        const QString path = fx.path("grande.txt");
        writeBytes(path, large);
        answerFileDialog(path);
        watch.emplace();
        form.Abrir1->trigger();
        QVERIFY(textOf(form) == expected);
    } else if (command == "paste") {
        form.RichE->setFocus();
        QTest::keyClicks(form.RichE, QStringLiteral("antesdepois"));
        form.RichE->setSelection(5, 6); // "d"
        form.Copiar1->trigger();
        QGuiApplication::clipboard()->setText(QString::fromLatin1(large));
        QSignalSpy changes(form.RichE, &TextArea::textChanged);
        watch.emplace();
        form.Colar1->trigger();
        QCOMPARE(changes.count(), 1);
        QVERIFY(textOf(form) == QStringLiteral("antes") + expected + QStringLiteral("epois"));
        // The whole paste is one step to undo and redo.
        form.RichE->undo();
        QCOMPARE(textOf(form), QStringLiteral("antesdepois"));
        form.RichE->redo();
        QVERIFY(textOf(form) == QStringLiteral("antes") + expected + QStringLiteral("epois"));
    } else if (command == "save") {
        form.RichE->setPlainText(expected);
        const QString path = fx.path("gravado.txt");
        writeBytes(path, "");
        answerFileDialog(path);
        watch.emplace();
        form.Salvar1->trigger();
        QCOMPARE(readBytes(path), large);
    } else {
        form.RichE->setPlainText(DocumentCodec::decode(filler(Piece / 3)));
        const QString pdf = fx.path("grande.pdf");
        printToPdf(form, pdf);
        watch.emplace();
        form.Imprimir1->trigger();
        QVERIFY(QFileInfo::exists(pdf));
    }
    QCOMPARE(watch->captions, captions);
    QCOMPARE(watch->titles, QStringList(captions.size(), AppTitle));
    // An opened file takes keys while it is read: its window blocks nothing.
    QCOMPARE(watch->modal, command != "open");
    // The bar moves as the file is read.
    if (command == "open")
        QVERIFY2(watch->progressPaints > 1, "the progress window painted as the work went on");
    for (QProgressDialog *window : form.findChildren<QProgressDialog *>())
        QVERIFY(!window->isVisible());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestLoading::fileTakesKeysWhileTheRestIsRead_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("read to the end") << false;
    QTest::newRow("Cancelar") << true;
}

// A file longer than a piece is shown by the text area itself from its
// first piece on and takes keys at once, while the rest goes in at its end.
// Meanwhile the menu's keys do nothing, the progress window leaves the
// area the focus, and a cancel brings the old text back as it was.
void TestLoading::fileTakesKeysWhileTheRestIsRead()
{
    QFETCH(bool, cancel);
    TForm1 &form = *fx.form;
    form.RichE->setFocus();
    QTest::keyClicks(form.RichE, QStringLiteral("antes"));
    form.RichE->setSelection(1, 3);
    const QString path = fx.path("grande.txt");
    const QByteArray file = filler(8 * Piece);
    writeBytes(path, file);
    struct Seen {
        bool loading = false;
        qsizetype length = -1;
        bool progressShown = false;
        bool progressModal = true;
        QWidget *focus = nullptr;
    };
    Seen seen;
    ProgressWatch watch;
    // At the load's first step, once its first piece is in.
    QTimer::singleShot(0, this, [&] {
        seen.loading = form.RichE->isLoading();
        seen.length = form.RichE->length();
        QTest::keyClicks(form.RichE, QStringLiteral("XY"));
        // New (Ctrl+A) would clear the text, Bold (Ctrl+N) change its font.
        QTest::keyClick(form.RichE, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(form.RichE, Qt::Key_N, Qt::ControlModifier);
        seen.focus = QApplication::focusWidget();
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *progress = qobject_cast<QProgressDialog *>(window)) {
                seen.progressShown = progress->isVisible();
                seen.progressModal = progress->isModal();
                if (cancel)
                    progress->cancel();
            }
        }
    });
    if (cancel)
        QVERIFY_THROWS_EXCEPTION(CommandCancelled, form.loadDocument(path));
    else
        form.loadDocument(path);
    QVERIFY(seen.loading);
    // 16,131 lines of 65 bytes, each ending in CR LF, and 61 bytes more.
    QCOMPARE(seen.length, 1032445);
    QVERIFY(seen.progressShown);
    QVERIFY(!seen.progressModal);
    QCOMPARE(seen.focus, form.RichE);
    QVERIFY(!form.RichE->isLoading());
    QVERIFY(!form.Negrito2->isChecked());
    QVERIFY(!form.RichE->font().bold());
    if (cancel) {
        QCOMPARE(textOf(form), QStringLiteral("antes"));
        QCOMPARE(form.RichE->anchor(), 1);
        QCOMPARE(form.RichE->position(), 3);
        QVERIFY(form.RichE->isModified());
        form.RichE->undo();
        QCOMPARE(textOf(form), QString());
        return;
    }
    const QString loaded = DocumentCodec::decode(file);
    QVERIFY(textOf(form) == QStringLiteral("XY") + loaded);
    QCOMPARE(form.RichE->position(), 2);
    QVERIFY(!form.RichE->hasSelection());
    // What was typed is the one step to undo; the file is not.
    QVERIFY(form.RichE->isModified());
    form.RichE->undo();
    QVERIFY(textOf(form) == loaded);
    QVERIFY(!form.RichE->isModified());
    QVERIFY(!form.RichE->isUndoAvailable());
}

VELMORATH_TEST_MAIN(TestLoading)
#include "tst_loading.moc"
