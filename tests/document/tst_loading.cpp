// Long work through the real window: a file loaded in pieces keeps every
// line end and has its rows counted as the pieces go in, and long commands
// show their progress window while the window keeps painting.
#include "document/tst_documents_fixture.h"

#include "common/LongWork.h"
#include "document/DocumentCodec.h"
#include "document/ScreenLayout.h"

#include <QClipboard>
#include <QPrintDialog>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>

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

// The document's text with paragraph ends as LF.
QString textOf(const TForm1 &form)
{
    return form.RichE->document()->toRawText().replace(QChar::ParagraphSeparator, u'\n');
}

// Records the progress windows that show up and the text area's paints
// while one is on screen.
// Records the progress windows that show up and the text area's paints
// while one is on screen.
class ProgressWatch : public QObject {
public:
    explicit ProgressWatch(QWidget *area) : area_(area)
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
    int areaPaints = 0, progressPaints = 0; // while the progress window is up

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (auto *window = qobject_cast<QProgressDialog *>(watched);
            window && event->type() == QEvent::Show) {
            captions << window->labelText();
            titles << window->windowTitle();
            modal = modal && window->isModal();
            shown_ = window;
        } else if (event->type() == QEvent::Paint && shown_ && shown_->isVisible()) {
            if (watched == area_)
                ++areaPaints;
            else if (watched == shown_ || shown_->isAncestorOf(qobject_cast<QWidget *>(watched)))
                ++progressPaints;
        }
        return false;
    }

private:
    QWidget *area_;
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
};

void TestLoading::busyCursorOnlyWhileReading()
{
    TForm1 &form = *fx.form;
    const QString path = fx.path("a.txt");
    writeBytes(path, "abc");
    auto during = std::make_shared<int>(-1);
    const auto watch = connect(form.RichE, &QTextEdit::textChanged, this, [during] {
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
    QVERIFY(form.RichE->document()->isUndoAvailable());

    QSignalSpy changes(form.RichE, &QTextEdit::textChanged);
    answerFileDialog(path);
    form.Abrir1->trigger();
    QCOMPARE(changes.count(), 1);
    QVERIFY(textOf(form) == DocumentCodec::decode(file));
    QCOMPARE(form.RichE->textCursor().position(), 0);
    QCOMPARE(caretPanel(form), QStringLiteral("Linha: 1  Caracter: 1"));
    QVERIFY(!form.RichE->document()->isUndoAvailable());
    QCOMPARE(form.windowTitle(), titled(path));

    // Rows are counted from the pieces as they go in, and the load's change
    // takes those counts for every paragraph instead of counting the text
    // again; they are the same as counting the text once it is in.
    QCOMPARE(form.RichE->screenLayout()->paragraphsCountedAhead(),
             form.RichE->document()->blockCount());
    QList<int> counted;
    for (QTextBlock block = form.RichE->document()->begin(); block.isValid(); block = block.next())
        counted << block.lineCount();
    form.RichE->screenLayout()->setLongParagraph(ScreenLayout::DefaultLongParagraph);
    QList<int> recounted;
    for (QTextBlock block = form.RichE->document()->begin(); block.isValid(); block = block.next())
        recounted << block.lineCount();
    QCOMPARE(counted, recounted);
}

void TestLoading::longWorkShowsProgress_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("caption");
    QTest::newRow("open") << "open" << QString::fromUtf8("Abrindo…");
    QTest::newRow("paste") << "paste" << QString::fromUtf8("Colando…");
    QTest::newRow("save") << "save" << QString::fromUtf8("Gravando…");
    QTest::newRow("print") << "print" << QString::fromUtf8("Imprimindo…");
}

// Long commands on large texts show their progress window, and the text area
// keeps painting while text goes in. The window's delay is shortened so the
// test needs no timing.
void TestLoading::longWorkShowsProgress()
{
    QFETCH(QString, command);
    QFETCH(QString, caption);
    TForm1 &form = *fx.form;
    const QByteArray large = filler(Piece - 1) + "\r\n" + filler(2 * Piece);
    const QString expected = DocumentCodec::decode(large);
    std::optional<ProgressWatch> watch;
    if (command == "open") {
        const QString path = fx.path("grande.txt");
        writeBytes(path, large);
        answerFileDialog(path);
        watch.emplace(form.RichE->viewport());
        form.Abrir1->trigger();
        QVERIFY(textOf(form) == expected);
    } else if (command == "paste") {
        form.RichE->setFocus();
        QTest::keyClicks(form.RichE, QStringLiteral("antesdepois"));
        QTextCursor cursor = form.RichE->textCursor();
        cursor.setPosition(5);
        cursor.setPosition(6, QTextCursor::KeepAnchor); // "d"
        form.RichE->setTextCursor(cursor);
        form.Copiar1->trigger();
        QGuiApplication::clipboard()->setText(QString::fromLatin1(large));
        QSignalSpy changes(form.RichE, &QTextEdit::textChanged);
        watch.emplace(form.RichE->viewport());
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
        watch.emplace(form.RichE->viewport());
        form.Salvar1->trigger();
        QCOMPARE(readBytes(path), large);
    } else {
        form.RichE->setPlainText(DocumentCodec::decode(filler(Piece / 3)));
        const QString pdf = fx.path("grande.pdf");
        printToPdf(form, pdf);
        watch.emplace(form.RichE->viewport());
        form.Imprimir1->trigger();
        QVERIFY(QFileInfo::exists(pdf));
    }
    QCOMPARE(watch->captions, QStringList{caption});
    QCOMPARE(watch->titles, QStringList{AppTitle});
    QVERIFY(watch->modal);
    // The windows keep painting: the bar moves, and pasted text shows up as
    // it goes in (an opened file shows once whole, the old text until then).
    if (command == "open" || command == "paste")
        QVERIFY2(watch->progressPaints > 1, "the progress window painted as the work went on");
    if (command == "paste")
        QVERIFY2(watch->areaPaints > 0, "the text area painted while text went in");
    for (QProgressDialog *window : form.findChildren<QProgressDialog *>())
        QVERIFY(!window->isVisible());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

VELMORATH_TEST_MAIN(TestLoading)
#include "tst_loading.moc"
