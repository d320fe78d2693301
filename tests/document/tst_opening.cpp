// Open under faults: whatever stops it (a file that shrinks, one too large
// for the memory left, memory running out, Cancelar), the text, its
// alignments, the caret and the title stay as they were.
#include "FileFaults.h"
#include "common/LongWork.h"
#include "tst_documents_fixture.h"

#include <QProgressDialog>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace velmorath;
using namespace velmorath::test;

namespace {

// A file of short lines, megabytes long: each megabyte holds 48,167 line
// ends.
void writeLines(const QString &path, int megabytes)
{
    QByteArray piece;
    for (int line = 0; piece.size() < (1 << 20); ++line)
        piece += "linha de texto " + QByteArray::number(line) + "\r\n";
    piece.truncate(1 << 20);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    for (int i = 0; i < megabytes; ++i)
        QCOMPARE(file.write(piece), piece.size());
}

// A file of `bytes` NUL bytes that takes no room on disk.
void writeHole(const QString &path, qint64 bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(bytes));
}

// The Open progress window, while it shows.
QProgressDialog *shownProgress()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *progress = qobject_cast<QProgressDialog *>(window);
        if (progress && progress->isVisible())
            return progress;
    }
    return nullptr;
}

// Presses Cancelar (or Escape) in the Open progress window once its bar
// reaches `atValue` of 1000.
class CancelWhenShown {
public:
    CancelWhenShown(int atValue, bool escape)
    {
        LongWork::setShowDelayMs(0);
        QObject::connect(&timer_, &QTimer::timeout, [this, atValue, escape] {
            QProgressDialog *progress = shownProgress();
            if (!progress || progress->value() < atValue)
                return;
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

// Caps the address space, leaving `room`, once the Open progress window's
// bar reaches `atValue` of 1000, and lifts the cap as soon as the text area
// has taken a text or the window has gone.
class CapWhileOpening {
public:
    CapWhileOpening(qint64 room, int atValue)
    {
        LongWork::setShowDelayMs(0);
        QObject::connect(&timer_, &QTimer::timeout, [this, room, atValue] {
            QProgressDialog *progress = shownProgress();
            if (!capped_ && progress && progress->value() >= atValue) {
                cap_.emplace(room);
                capped_ = true;
            } else if (capped_ && !progress) {
                lift();
            }
        });
        timer_.start(0);
    }
    ~CapWhileOpening()
    {
        lift();
        LongWork::setShowDelayMs(500);
    }
    bool capped() const { return capped_; }

private:
    void lift()
    {
        cap_.reset();
        timer_.stop();
    }
    QTimer timer_;
    std::optional<AddressSpaceCap> cap_;
    bool capped_ = false;
};

// What an Open must leave as it was.
struct Before {
    QString text;
    int secondAlignment;
    qsizetype position, anchor;
    QString title;

    static Before of(const TForm1 &form)
    {
        const TextArea &area = *form.RichE;
        return {area.toPlainText(), area.alignmentAt(area.store().paragraphStart(1)),
                area.position(), area.anchor(), form.windowTitle()};
    }
    bool operator==(const Before &) const = default;
};

char *toString(const Before &state)
{
    return qstrdup(qPrintable(QStringLiteral("\"%1\" aligned %2, caret %3 anchor %4, title %5")
                                  .arg(state.text.left(40))
                                  .arg(state.secondAlignment)
                                  .arg(state.position)
                                  .arg(state.anchor)
                                  .arg(state.title)));
}

// Two paragraphs, the second right-aligned, a selection in the first.
void setUpText(TForm1 &form)
{
    form.RichE->setPlainText(QStringLiteral("primeira linha\nsegunda linha"));
    form.RichE->setCaret(16);
    form.RichE->setAlignment(Qt::AlignRight);
    form.RichE->setSelection(3, 8);
    QCOMPARE(form.RichE->alignmentAt(16), int(Qt::AlignRight));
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
    void memoryRunningOutChangesNothing_data();
    void memoryRunningOutChangesNothing();
    void fileThatFitsUnderTheSameCapLoadsWhole();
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

// Memory running out while the file is read, or too little of it left once
// read for the text area to index the bytes: the old text, its alignments,
// the caret and the title are as they were, and the area still works.
void TestOpening::memoryRunningOutChangesNothing_data()
{
    QTest::addColumn<bool>("hole");     // the file: 256 MB of NUL, else 64 MB of short lines
    QTest::addColumn<int>("capAt");     // the bar's value, of 1000, when the cap comes
    QTest::addColumn<qint64>("room");   // what the cap leaves
    QTest::addColumn<QString>("error"); // %1: the file's path; a pattern
    QTest::newRow("while the bytes are read")
        << true << 0 << qint64(128) * 1024 * 1024
        << QString::fromUtf8("^Memória insuficiente para abrir o arquivo %1\\. O texto não foi "
                             "alterado\\.$");
    // Once read, the file's 3.3 million lines need some 27 MB of index.
    QTest::newRow("once read, too little left for the store")
        << false << 999 << qint64(8) * 1024 * 1024
        << QString::fromUtf8("^O arquivo %1 é grande demais para ser aberto: tem 64,0 MB, e o "
                             "limite neste computador agora é de [\\d.]+,\\d MB\\. O texto não "
                             "foi alterado\\.$");
}

void TestOpening::memoryRunningOutChangesNothing()
{
    QFETCH(bool, hole);
    QFETCH(int, capAt);
    QFETCH(qint64, room);
    QFETCH(QString, error);
    if (!AddressSpaceCap::Usable)
        QSKIP(AddressSpaceCap::Unusable);
    TForm1 &form = *fx.form;
    const QString path = fx.path("grande.txt");
    if (hole)
        writeHole(path, qint64(256) * 1024 * 1024);
    else
        writeLines(path, 64);
    setUpText(form);
    const Before before = Before::of(form);
    auto seen = answerFileDialog(path, Reply::Accept, 0, 30000);
    {
        const CapWhileOpening cap(room, capAt);
        form.Abrir1->trigger();
        QVERIFY(cap.capped());
    }
    QVERIFY(seen->message->seen());
    const QRegularExpression expected(error.arg(QRegularExpression::escape(path)));
    QVERIFY2(expected.match(seen->message->text()).hasMatch(), qPrintable(seen->message->text()));
    QCOMPARE(Before::of(form), before);
    QCOMPARE(form.RichE->store().paragraphCount(), 2);
    QTest::keyClicks(form.RichE, QStringLiteral("X"));
    QCOMPARE(form.RichE->toPlainText(), QStringLiteral("priX linha\nsegunda linha"));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// The cap that stops the reading above does not refuse a file that fits:
// 2 MB of short lines load whole under it.
void TestOpening::fileThatFitsUnderTheSameCapLoadsWhole()
{
    if (!AddressSpaceCap::Usable)
        QSKIP(AddressSpaceCap::Unusable);
    TForm1 &form = *fx.form;
    const QString path = fx.path("cabe.txt");
    writeLines(path, 2);
    setUpText(form);
    auto seen = answerFileDialog(path, Reply::Accept, 0, 1000);
    {
        const CapWhileOpening cap(qint64(128) * 1024 * 1024, 0);
        form.Abrir1->trigger();
        QVERIFY(cap.capped());
    }
    QVERIFY2(!seen->message->seen(), qPrintable(seen->message->text()));
    // 2 pieces of 1,048,576 bytes with 48,167 line ends each.
    QCOMPARE(form.RichE->store().paragraphCount(), 2 * 48'167 + 1);
    QCOMPARE(form.RichE->length(), 2 * (1'048'576 - 48'167));
    QCOMPARE(form.RichE->text(0, 34), QStringLiteral("linha de texto 0\nlinha de texto 1\n"));
    QCOMPARE(form.RichE->position(), 0);
    QCOMPARE(form.windowTitle(), titled(path));
}

void TestOpening::cancelChangesNothing_data()
{
    QTest::addColumn<int>("atValue"); // of 1000: the bar follows the reading
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancelar early in the reading") << 0 << false;
    QTest::newRow("Cancelar late in the reading") << 600 << false;
    QTest::newRow("Escape late in the reading") << 600 << true;
}

void TestOpening::cancelChangesNothing()
{
    QFETCH(int, atValue);
    QFETCH(bool, escape);
    TForm1 &form = *fx.form;
    const QString path = fx.path("grande.txt");
    writeLines(path, 40);
    setUpText(form);
    const Before before = Before::of(form);
    const bool pasteEnabled = form.Colar1->isEnabled();
    auto seen = answerFileDialog(path, Reply::Accept, 0, 1000);
    std::optional<CancelWhenShown> canceller;
    canceller.emplace(atValue, escape);
    form.Abrir1->trigger();
    QVERIFY(canceller->pressedAt() >= atValue);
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
    // The limit is what the capped address space holds: 512 MB at 2 bytes
    // of room per byte of text, less what the window took meanwhile.
    const QRegularExpression refused(
        QString::fromUtf8("^O arquivo %1 é grande demais para ser aberto: tem 1.024,0 MB, e o "
                          "limite neste computador agora é de (\\d+),\\d MB\\. O texto não foi "
                          "alterado\\.$")
            .arg(QRegularExpression::escape(path)));
    const QRegularExpressionMatch match = refused.match(seen->message->text());
    QVERIFY2(match.hasMatch(), qPrintable(seen->message->text()));
    const int limitMb = match.captured(1).toInt();
    QVERIFY2(limitMb >= 64 && limitMb <= 256, qPrintable(seen->message->text()));
    QCOMPARE(form.RichE->toPlainText(), QStringLiteral("antes"));
    QCOMPARE(form.windowTitle(), Untitled);
}

VELMORATH_TEST_MAIN(TestOpening)
#include "tst_opening.moc"
