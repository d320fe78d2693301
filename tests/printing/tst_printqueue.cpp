// Print through a real print queue: a CUPS scheduler of the test's own with a
// PDF queue as the default printer, the print dialog answered as a user
// answers it, the job followed through the scheduler to the paper it made.
#include "PdfTools.h"
#include "document/tst_documents_fixture.h"
#include "printing/PrivateCups.h"

#include <QComboBox>
#include <QMessageBox>
#include <QPrintDialog>

using namespace velmorath;
using namespace velmorath::test;

namespace {

const QString NotValid = QString::fromUtf8("A impressora selecionada não é válida.");
// The print dialog's accept button, in Qt's Portuguese.
const QString PrintButton = QStringLiteral("&Imprimir");
const QStringList Ended = {QStringLiteral("completed"), QStringLiteral("aborted"),
                           QStringLiteral("canceled")};

// Ninety numbered lines: two pages of ten-point Arial on A4 or Letter.
QByteArray twoPages()
{
    QByteArray lines;
    for (int i = 1; i <= 90; ++i)
        lines += "linha n\xFAmero " + QByteArray::number(i) + "\r\n";
    return lines;
}

enum class Confirm { Click, Enter };

// How the queue went away.
enum class Gone { BeforeOpening, WhileAsking, SchedulerStopped };

// What the print dialog offered, and the error box that followed it; the
// button stays empty when the dialog never showed one to press.
struct PrintSeen {
    QString printer, button;
    std::optional<MessageCatcher> message;
};

// Answers the next print dialog as a user does: "Imprimir" clicked, or Enter
// where the focus is. meanwhile runs while the dialog is open, before that.
std::shared_ptr<PrintSeen> answerPrintDialog(Confirm confirm, std::function<void()> meanwhile = {})
{
    auto seen = std::make_shared<PrintSeen>();
    whenModalOpens([=](QWidget *modal) {
        auto *dialog = qobject_cast<QPrintDialog *>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        if (auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers")))
            seen->printer = printers->currentText();
        if (meanwhile)
            meanwhile();
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        QPushButton *print = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
        if (!print || !print->isEnabled()) {
            dialog->reject();
            return;
        }
        seen->button = print->text();
        seen->message.emplace(5000);
        if (confirm == Confirm::Click)
            QTest::mouseClick(print, Qt::LeftButton);
        else
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog,
                            Qt::Key_Return);
        if (dialog->isVisible())
            dialog->reject();
    });
    return seen;
}

} // namespace

class TestPrintQueue : public QObject {
    Q_OBJECT

    PrivateCups cups;
    WindowFixture fx;

    // Opens the file whose name the job takes, then prints its two pages.
    std::shared_ptr<PrintSeen> printTwoPages(Confirm confirm, std::function<void()> meanwhile = {})
    {
        const QString source = fx.path(QStringLiteral("carta.txt"));
        writeBytes(source, twoPages());
        answerFileDialog(source);
        fx.form->Abrir1->trigger();
        auto seen = answerPrintDialog(confirm, std::move(meanwhile));
        fx.form->Imprimir1->trigger();
        return seen;
    }

private slots:
    void initTestCase()
    {
        const QString why = cups.start();
        if (!why.isEmpty())
            QSKIP(qPrintable(QStringLiteral("no CUPS scheduler here: ") + why));
    }
    void cleanupTestCase() { cups.stop(); }
    void init()
    {
        QVERIFY2(cups.resetQueue(), qPrintable(cups.log()));
        QVERIFY(fx.start());
    }
    void cleanup()
    {
        fx.stop();
        // A test that stopped the scheduler and failed before starting it.
        if (!cups.running())
            QVERIFY2(cups.restart().isEmpty(), qPrintable(cups.log()));
    }

    void printsTwoPagesOnTheDefaultQueue_data();
    void printsTwoPagesOnTheDefaultQueue();
    void stoppedQueueKeepsTheJob();
    void printWithoutAQueue_data();
    void printWithoutAQueue();
    void refusedJobIsReported();
};

void TestPrintQueue::printsTwoPagesOnTheDefaultQueue_data()
{
    QTest::addColumn<Confirm>("confirm");
    QTest::newRow("Imprimir clicked") << Confirm::Click;
    QTest::newRow("Enter pressed") << Confirm::Enter;
}

// The queue is the default: the dialog offers it, and the job runs through
// the queue's filters to two pages titled with the opened file's name.
void TestPrintQueue::printsTwoPagesOnTheDefaultQueue()
{
    QFETCH(Confirm, confirm);
    const int before = cups.lastJobId();
    const int submitted = cups.submissions();
    const auto seen = printTwoPages(confirm);
    QCOMPARE(seen->button, PrintButton);
    QCOMPARE(seen->printer, PrivateCups::Queue);
    QVERIFY2(!seen->message->seen(), qPrintable(seen->message->text()));

    const CupsJob job = cups.waitForJob(before, Ended);
    QVERIFY2(job.id > before, qPrintable(cups.log()));
    QCOMPARE(job.state, QStringLiteral("completed"));
    QCOMPARE(job.title, fx.path(QStringLiteral("carta.txt")));
    QCOMPARE(job.pages, 2);
    QCOMPARE(cups.submissions(), submitted + 1);
    QCOMPARE(pdfInfo(cups.output(), QStringLiteral("Pages")).toInt(), 2);
    const QString printed =
        outputOf(QStringLiteral("pdftotext"), {cups.output(), QStringLiteral("-")});
    QVERIFY2(printed.contains(QString::fromUtf8("linha número 1\n")),
             qPrintable(printed.left(200)));
    QVERIFY(printed.contains(QString::fromUtf8("linha número 90\n")));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// A stopped queue takes the job and holds it, as a paused printer does: no
// error, nothing printed until the queue starts again.
void TestPrintQueue::stoppedQueueKeepsTheJob()
{
    QVERIFY(cups.run(QStringLiteral("cupsdisable"), {PrivateCups::Queue}));
    const int before = cups.lastJobId();
    const auto seen = printTwoPages(Confirm::Click);
    QCOMPARE(seen->button, PrintButton);
    QVERIFY2(!seen->message->seen(), qPrintable(seen->message->text()));
    const CupsJob held = cups.waitForJob(before, {QStringLiteral("pending")});
    QVERIFY2(held.id > before, qPrintable(cups.log()));
    QVERIFY(!QFileInfo::exists(cups.output()));

    QVERIFY(cups.run(QStringLiteral("cupsenable"), {PrivateCups::Queue}));
    const CupsJob job = cups.waitForJob(before, Ended);
    QCOMPARE(job.id, held.id);
    QCOMPARE(job.state, QStringLiteral("completed"));
    QCOMPARE(pdfInfo(cups.output(), QStringLiteral("Pages")).toInt(), 2);
}

void TestPrintQueue::printWithoutAQueue_data()
{
    QTest::addColumn<Gone>("gone");
    QTest::newRow("no queue at all") << Gone::BeforeOpening;
    QTest::newRow("queue removed while the dialog is open") << Gone::WhileAsking;
    QTest::newRow("scheduler stopped while the dialog is open") << Gone::SchedulerStopped;
}

// With no queue behind the printer the print is refused in the error box, and
// the scheduler gets no job.
void TestPrintQueue::printWithoutAQueue()
{
    QFETCH(Gone, gone);
    const int before = cups.submissions();
    const auto remove = [this] {
        QVERIFY(cups.run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), PrivateCups::Queue}));
    };
    std::function<void()> meanwhile = remove;
    if (gone == Gone::BeforeOpening) {
        remove();
        fx.stop();
        QVERIFY(fx.start());
        meanwhile = {};
    } else if (gone == Gone::SchedulerStopped) {
        meanwhile = [this] { cups.stop(); };
    }
    const auto seen = printTwoPages(Confirm::Click, meanwhile);
    QCOMPARE(seen->button, PrintButton);
    QCOMPARE(seen->printer, gone == Gone::BeforeOpening ? QString() : PrivateCups::Queue);
    QVERIFY(seen->message->seen());
    QCOMPARE(seen->message->text(), NotValid);
    QCOMPARE(seen->message->icon(), int(QMessageBox::Critical));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    if (!cups.running())
        QVERIFY2(cups.restart().isEmpty(), qPrintable(cups.log()));
    QVERIFY2(cups.submissions() == before, qPrintable(cups.accessLog()));
}

// A queue that refuses jobs answers the job with an error, which reaches the
// error box; once it accepts jobs again the same window prints without one.
void TestPrintQueue::refusedJobIsReported()
{
    QVERIFY(cups.run(QStringLiteral("cupsreject"), {PrivateCups::Queue}));
    const int before = cups.lastJobId();
    const int submitted = cups.submissions();
    auto seen = printTwoPages(Confirm::Click);
    QCOMPARE(seen->button, PrintButton);
    QCOMPARE(cups.submissions(), submitted + 1);
    QVERIFY(seen->message->seen());
    QCOMPARE(seen->message->text(), QString::fromUtf8("Erro ao imprimir em PDF_de_teste."));
    QCOMPARE(seen->message->icon(), int(QMessageBox::Critical));
    QCOMPARE(cups.lastJobId(), before);
    QCOMPARE(QApplication::overrideCursor(), nullptr);

    QVERIFY(cups.run(QStringLiteral("cupsaccept"), {PrivateCups::Queue}));
    seen = printTwoPages(Confirm::Click);
    QCOMPARE(seen->button, PrintButton);
    QVERIFY2(!seen->message->seen(), qPrintable(seen->message->text()));
    const CupsJob job = cups.waitForJob(before, Ended);
    QCOMPARE(job.state, QStringLiteral("completed"));
    QCOMPARE(pdfInfo(cups.output(), QStringLiteral("Pages")).toInt(), 2);
}

VELMORATH_TEST_MAIN(TestPrintQueue)
#include "tst_printqueue.moc"
