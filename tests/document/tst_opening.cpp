// Open under faults: whatever stops it (a file that shrinks, one too large
// for the memory left, memory running out, Cancelar), the text, its formats,
// the caret and the title stay as they were.
#include "FileFaults.h"
#include "common/LongWork.h"
#include "document/TextPieces.h"
#include "tst_documents_fixture.h"

#include <QProgressDialog>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace velmorath;
using namespace velmorath::test;

namespace {

// Lines of text, a megabyte a piece, as a file's bytes.
QList<QByteArray> linesInPieces(int megabytes)
{
    QByteArray piece;
    for (int line = 0; piece.size() < (1 << 20); ++line)
        piece += "linha de texto " + QByteArray::number(line) + "\r\n";
    piece.truncate(1 << 20);
    return QList<QByteArray>(megabytes, piece);
}

// Presses Cancelar (or Escape) in the Open progress window once its bar
// reaches `atValue` of 1000.
class CancelWhenShown {
public:
    CancelWhenShown(int atValue, bool escape)
    {
        LongWork::setShowDelayMs(0);
        QObject::connect(&timer_, &QTimer::timeout, [this, atValue, escape] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                auto *progress = qobject_cast<QProgressDialog *>(window);
                if (!progress || !progress->isVisible() || progress->value() < atValue)
                    continue;
                // Cancelling resets the bar.
                pressedAt_ = progress->value();
                if (escape) {
                    QTest::keyClick(progress, Qt::Key_Escape);
                } else {
                    auto *button = progress->findChild<QPushButton *>();
                    if (!button)
                        return;
                    caption_ = button->text();
                    QTest::mouseClick(button, Qt::LeftButton);
                }
                timer_.stop();
            }
        });
        timer_.start(0);
    }
    ~CancelWhenShown() { LongWork::setShowDelayMs(500); }
    int pressedAt() const { return pressedAt_; }
    QString caption() const { return caption_; }

private:
    QTimer timer_;
    int pressedAt_ = -1;
    QString caption_;
};

// What an Open must leave as it was.
struct Before {
    QString text;
    Qt::Alignment secondAlignment;
    int position, anchor;
    QString title;

    static Before of(const TForm1 &form)
    {
        const QTextCursor cursor = form.RichE->textCursor();
        return {form.RichE->toPlainText(),
                form.RichE->document()->begin().next().blockFormat().alignment(), cursor.position(),
                cursor.anchor(), form.windowTitle()};
    }
    bool operator==(const Before &) const = default;
};

char *toString(const Before &state)
{
    return qstrdup(qPrintable(QStringLiteral("\"%1\" aligned %2, caret %3 anchor %4, title %5")
                                  .arg(state.text.left(40))
                                  .arg(int(state.secondAlignment))
                                  .arg(state.position)
                                  .arg(state.anchor)
                                  .arg(state.title)));
}

// Two paragraphs, the second right-aligned, a selection in the first.
void setUpText(TForm1 &form)
{
    form.RichE->setPlainText(QStringLiteral("primeira linha\nsegunda linha"));
    QTextCursor cursor = form.RichE->textCursor();
    cursor.setPosition(16);
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    cursor.setBlockFormat(right);
    cursor.setPosition(3);
    cursor.setPosition(8, QTextCursor::KeepAnchor);
    form.RichE->setTextCursor(cursor);
}

} // namespace

class TestOpening : public QObject {
    Q_OBJECT
    WindowFixture fx;

private slots:
    void init() { QVERIFY(fx.start()); }
    void cleanup() { fx.stop(); }

    void fileShrinkingWhileReadIsAnError();
    void fileTooLargeIsRefusedBeforeReading();
    void memoryRunningOutWhileFillingChangesNothing();
    void fillThatFitsUnderTheSameCapLoadsWhole();
    void cancelChangesNothing_data();
    void cancelChangesNothing();
    void nameThatIsNotUtf8IsExplained();
    void memoryFailureWhileLoadingChangesNothing();
};

void TestOpening::fileShrinkingWhileReadIsAnError()
{
    TForm1 &form = *fx.form;
    const QString path = fx.path("encolhe.txt");
    QByteArray content;
    for (int line = 0; content.size() < 8 * 1024 * 1024; ++line)
        content += "linha " + QByteArray::number(line) + "\r\n";
    writeBytes(path, content);
    setUpText(form);
    const Before before = Before::of(form);
    // Cut to 1 MB as soon as it is first read.
    std::optional<OnFirstRead> shrinker;
    auto seen = answerFileDialog(path, Reply::Accept, 0, 3000, [&] {
        shrinker.emplace(path, [](const QByteArray &native) {
            return ::truncate(native.constData(), 1024 * 1024) == 0;
        });
    });
    form.Abrir1->trigger();
    QVERIFY(shrinker && shrinker->acted());
    shrinker.reset();
    QVERIFY(seen->message->seen());
    QCOMPARE(seen->message->text(),
             QString::fromUtf8("O arquivo %1 não pôde ser lido por inteiro: ficou menor durante "
                               "a leitura. O texto não foi alterado.")
                 .arg(path));
    QCOMPARE(Before::of(form), before);
}

// A file past what the area's positions hold (2 GB) is refused at once,
// without reading a byte: a sparse file of 3 GB takes no room.
void TestOpening::fileTooLargeIsRefusedBeforeReading()
{
    TForm1 &form = *fx.form;
    const QString path = fx.path("imenso.txt");
    QFile huge(path);
    QVERIFY(huge.open(QIODevice::WriteOnly));
    QVERIFY(huge.resize(qint64(3) << 30));
    huge.close();
    setUpText(form);
    const Before before = Before::of(form);
    LongWork::setShowDelayMs(0);
    auto seen = answerFileDialog(path, Reply::Accept, 0, 3000);
    QElapsedTimer clock;
    clock.start();
    form.Abrir1->trigger();
    LongWork::setShowDelayMs(500);
    QVERIFY(seen->message->seen());
    const QRegularExpression refused(
        QString::fromUtf8("^O arquivo %1 é grande demais para ser aberto: tem 3.072,0 MB, e o "
                          "limite neste computador agora é de [\\d.]+,\\d MB\\. O texto não foi "
                          "alterado\\.$")
            .arg(QRegularExpression::escape(path)));
    QVERIFY2(refused.match(seen->message->text()).hasMatch(), qPrintable(seen->message->text()));
    QCOMPARE(Before::of(form), before);
    // No progress window was ever built: nothing was read.
    for (QWidget *window : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<QProgressDialog *>(window));
}

// Memory running out while the text goes into the area (the bytes were
// read) takes the new text out again: the old one, its formats and the
// caret are as they were, and the area still works.
void TestOpening::memoryRunningOutWhileFillingChangesNothing()
{
    if (!AddressSpaceCap::Usable)
        QSKIP(AddressSpaceCap::Unusable);
    TForm1 &form = *fx.form;
    setUpText(form);
    const Before before = Before::of(form);
    QList<QByteArray> pieces = linesInPieces(160);
    bool ranOut = false;
    {
        // The text needs twice the bytes' room, and its buffer grows by copying.
        const AddressSpaceCap cap(200LL * 1024 * 1024);
        try {
            TextPieces::replaceWithFile(form.RichE, pieces);
        } catch (const std::bad_alloc &) {
            ranOut = true;
        }
    }
    QVERIFY(ranOut);
    pieces.clear();
    QCOMPARE(Before::of(form), before);
    QCOMPARE(form.RichE->document()->blockCount(), 2);
    QTest::keyClicks(form.RichE, QStringLiteral("X"));
    QCOMPARE(form.RichE->toPlainText(), QStringLiteral("priX linha\nsegunda linha"));
}

// The room taken before each piece must not refuse a text that fits: 8 MB
// of short lines under the cap that stops 160 MB.
void TestOpening::fillThatFitsUnderTheSameCapLoadsWhole()
{
    if (!AddressSpaceCap::Usable)
        QSKIP(AddressSpaceCap::Unusable);
    TForm1 &form = *fx.form;
    setUpText(form);
    QList<QByteArray> pieces = linesInPieces(8);
    {
        const AddressSpaceCap cap(200LL * 1024 * 1024);
        TextPieces::replaceWithFile(form.RichE, pieces);
    }
    // 8 pieces of 1,048,576 bytes with 48,167 line ends each.
    QTextDocument *document = form.RichE->document();
    QCOMPARE(document->blockCount(), 8 * 48'167 + 1);
    QVERIFY(
        document->toPlainText().startsWith(QStringLiteral("linha de texto 0\nlinha de texto 1\n")));
}

void TestOpening::cancelChangesNothing_data()
{
    QTest::addColumn<int>("atValue"); // of 1000: reading is the first half
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancelar while reading") << 0 << false;
    QTest::newRow("Cancelar while filling the area") << 600 << false;
    QTest::newRow("Escape while filling the area") << 600 << true;
}

void TestOpening::cancelChangesNothing()
{
    QFETCH(int, atValue);
    QFETCH(bool, escape);
    TForm1 &form = *fx.form;
    const QString path = fx.path("grande.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    for (const QByteArray &piece : linesInPieces(40))
        file.write(piece);
    file.close();
    setUpText(form);
    const Before before = Before::of(form);
    const bool pasteEnabled = form.Colar1->isEnabled();
    auto seen = answerFileDialog(path, Reply::Accept, 0, 1000);
    std::optional<CancelWhenShown> canceller;
    canceller.emplace(atValue, escape);
    form.Abrir1->trigger();
    QVERIFY(canceller->pressedAt() >= atValue);
    if (atValue == 0)
        QVERIFY2(canceller->pressedAt() < 500, "pressed after the reading");
    if (!escape)
        QCOMPARE(canceller->caption(), QStringLiteral("Cancelar"));
    canceller.reset();
    QVERIFY2(!seen->message->seen(), qPrintable(seen->message->text()));
    QCOMPARE(Before::of(form), before);
    QCOMPARE(form.Colar1->isEnabled(), pasteEnabled);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// A name whose bytes are not UTF-8 cannot come back from the dialog as it
// is on disk: Open and the save dialog say so instead of "does not exist".
void TestOpening::nameThatIsNotUtf8IsExplained()
{
    TForm1 &form = *fx.form;
    const QByteArray bytes = QFile::encodeName(fx.folder()) + "/relat\xF3rio.txt";
    const int fd = ::open(bytes.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, "antigo", 6), ssize_t(6));
    ::close(fd);
    const QString shown = QFile::decodeName(bytes);
    QVERIFY(shown.contains(QChar::ReplacementCharacter));
    setUpText(form);
    const Before before = Before::of(form);

    auto opened = answerFileDialog(shown, Reply::Accept, 0, 3000);
    form.Abrir1->trigger();
    QVERIFY(opened->message->seen());
    QCOMPARE(opened->message->text(),
             QString::fromUtf8("Não é possível abrir o arquivo %1: o nome do arquivo tem bytes que "
                               "não formam texto UTF-8. Renomeie o arquivo para abri-lo.")
                 .arg(shown));
    QCOMPARE(Before::of(form), before);

    auto saved = answerFileDialog(shown, Reply::Accept, 0, 3000);
    form.Salvar1->trigger();
    QVERIFY(saved->stayedOpen);
    QVERIFY(saved->message->seen());
    QCOMPARE(saved->message->text(),
             QString::fromUtf8("relat\uFFFDrio.txt\nO nome do arquivo tem bytes que não formam "
                               "texto UTF-8.\nRenomeie o arquivo para gravá-lo."));
    QCOMPARE(form.windowTitle(), before.title);
    struct stat st {};
    QCOMPARE(::stat(bytes.constData(), &st), 0);
    QCOMPARE(qint64(st.st_size), qint64(6));
}

// A file larger than the memory left can hold in the text area is refused
// before it is read, with its size and the limit, and the text as it was.
void TestOpening::memoryFailureWhileLoadingChangesNothing()
{
    if (!AddressSpaceCap::Usable)
        QSKIP(AddressSpaceCap::Unusable);
    TForm1 &form = *fx.form;
    const QString path = fx.path("enorme.txt");
    QFile huge(path);
    QVERIFY(huge.open(QIODevice::WriteOnly));
    QVERIFY(huge.resize(qint64(1) << 30)); // a hole: no room taken
    huge.close();
    form.RichE->setPlainText(QStringLiteral("antes"));

    std::optional<AddressSpaceCap> limit;
    auto seen =
        answerFileDialog(path, Reply::Accept, 0, 3000, [&] { limit.emplace(512LL * 1024 * 1024); });
    form.Abrir1->trigger();
    limit.reset();
    QVERIFY(seen->message->seen());
    // The limit is what the capped address space holds: 512 MB at 18 bytes
    // of room per byte of text, less what the window took meanwhile.
    const QRegularExpression refused(
        QString::fromUtf8("^O arquivo %1 é grande demais para ser aberto: tem 1.024,0 MB, e o "
                          "limite neste computador agora é de 2[5-8],\\d MB\\. O texto não foi "
                          "alterado\\.$")
            .arg(QRegularExpression::escape(path)));
    QVERIFY2(refused.match(seen->message->text()).hasMatch(), qPrintable(seen->message->text()));
    QCOMPARE(form.RichE->toPlainText(), QStringLiteral("antes"));
    QCOMPARE(form.windowTitle(), Untitled);
}

VELMORATH_TEST_MAIN(TestOpening)
#include "tst_opening.moc"
