// Print through the real window and its dialog, into real PDF files read
// back with the poppler tools.
#include "document/tst_documents_fixture.h"

#include "PdfTools.h"
#include "textarea/PrintBreaks.h"

#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinterInfo>

using namespace velmorath;
using namespace velmorath::test;

class TestPrinting : public QObject {
    Q_OBJECT
    WindowFixture fx;

private slots:
    void init() { QVERIFY(fx.start()); }
    void cleanup() { fx.stop(); }

    void printsWholeTextUnderOpenDialogName();
    void cancelledPrintPrintsNothing();
    void printFailuresReachTheErrorBox_data();
    void printFailuresReachTheErrorBox();
    void breakOpportunitiesOnlyInLongRuns_data();
    void breakOpportunitiesOnlyInLongRuns();
    void printsALineWithoutSpaces();
    void printCarriesFontAndColours();
};

void TestPrinting::printsWholeTextUnderOpenDialogName()
{
    TForm1 &form = *fx.form;
    const QString source = fx.path("carta.txt"), pdf = fx.path("out.pdf");
    QByteArray lines;
    for (int i = 1; i <= 150; ++i)
        lines += "linha n\xFAmero " + QByteArray::number(i) + "\r\n";
    writeBytes(source, lines);
    answerFileDialog(source);
    form.Abrir1->trigger();
    form.Novo1->trigger(); // the job keeps the open dialog's name
    form.RichE->setPlainText(QString::fromLatin1(lines).replace("\r\n", "\n"));

    printerToPdf(form, pdf);
    auto shown = std::make_shared<QString>();
    whenModalOpens([shown](QWidget *modal) {
        *shown = modal->metaObject()->className();
        // Confirm without the dialog copying its own printer choice over the
        // PDF output.
        static_cast<QDialog *>(modal)->done(QDialog::Accepted);
    });
    form.Imprimir1->trigger();
    QCOMPARE(*shown, QStringLiteral("QPrintDialog"));
    QVERIFY(!form.imprimir->testOption(QAbstractPrintDialog::PrintToFile));
    QVERIFY(!form.imprimir->testOption(QAbstractPrintDialog::PrintPageRange));
    QVERIFY(!form.imprimir->testOption(QAbstractPrintDialog::PrintSelection));
    QVERIFY(QFileInfo::exists(pdf));
    QCOMPARE(pdfInfo(pdf, "Title"), source);
    QVERIFY2(pdfInfo(pdf, "Pages").toInt() >= 2, qPrintable(pdfInfo(pdf, "Pages")));
    const QString printed = outputOf(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY2(printed.contains(QString::fromUtf8("linha número 1\n")),
             qPrintable(printed.left(200)));
    QVERIFY(printed.contains(QString::fromUtf8("linha número 150")));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestPrinting::cancelledPrintPrintsNothing()
{
    TForm1 &form = *fx.form;
    const QString pdf = fx.path("nada.pdf");
    form.RichE->setPlainText(QStringLiteral("texto"));
    printerToPdf(form, pdf);
    whenModalOpens([](QWidget *modal) { static_cast<QDialog *>(modal)->reject(); });
    form.Imprimir1->trigger();
    QVERIFY(!QFileInfo::exists(pdf));

    // Before any Open the job has no title.
    whenModalOpens([](QWidget *modal) { static_cast<QDialog *>(modal)->done(QDialog::Accepted); });
    form.Imprimir1->trigger();
    QVERIFY(QFileInfo::exists(pdf));
    QCOMPARE(pdfInfo(pdf, "Title"), QString());
}

// A print that cannot happen is reported, never passed over: with no
// printer configured, or with an output that cannot be written. A print
// that works reports nothing.
void TestPrinting::printFailuresReachTheErrorBox_data()
{
    QTest::addColumn<QString>("output"); // empty: the printer the dialog offers
    QTest::addColumn<QString>("error");  // empty: none expected
    QTest::newRow("no printer configured")
        << QString() << QString::fromUtf8("A impressora selecionada não é válida.");
    QTest::newRow("file in a missing folder")
        << "falta/saida.pdf" << QString::fromUtf8("Erro ao imprimir em ");
    QTest::newRow("file") << "saida.pdf" << QString();
}

void TestPrinting::printFailuresReachTheErrorBox()
{
    QFETCH(QString, output);
    QFETCH(QString, error);
    TForm1 &form = *fx.form;
    form.RichE->setPlainText(QStringLiteral("texto"));
    const QString pdf = output.isEmpty() ? QString() : fx.path(output);
    if (pdf.isEmpty()) {
        if (!QPrinterInfo::availablePrinterNames().isEmpty())
            QSKIP("a printer is configured on this machine");
    } else {
        printerToPdf(form, pdf);
    }
    // The error box is caught once the print dialog has gone.
    auto message = std::make_shared<std::optional<MessageCatcher>>();
    whenModalOpens([usePdf = !pdf.isEmpty(), caught = std::weak_ptr(message)](QWidget *modal) {
        auto *dialog = static_cast<QDialog *>(modal);
        if (!usePdf) {
            // As a user would: OK in the dialog, on whatever it offers.
            auto *buttons = dialog->findChild<QDialogButtonBox *>();
            QPushButton *ok = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
            if (ok && ok->isEnabled())
                QTest::mouseClick(ok, Qt::LeftButton);
        }
        // With a PDF output, confirmed without the dialog putting its printer
        // in the file's place.
        if (dialog->isVisible())
            dialog->done(QDialog::Accepted);
        if (const auto message = caught.lock())
            message->emplace(3000);
    });
    form.Imprimir1->trigger();
    QVERIFY(message->has_value());
    const MessageCatcher &box = **message;
    if (error.isEmpty()) {
        QVERIFY2(!box.seen(), qPrintable(box.text()));
        QVERIFY(QFileInfo(pdf).size() > 0);
        return;
    }
    QVERIFY(box.seen());
    QCOMPARE(box.icon(), int(QMessageBox::Critical));
    QVERIFY2(box.text().startsWith(error), qPrintable(box.text()));
    if (!pdf.isEmpty())
        QVERIFY2(box.text().contains(pdf), qPrintable(box.text()));
    QVERIFY(pdf.isEmpty() || !QFileInfo::exists(pdf));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestPrinting::breakOpportunitiesOnlyInLongRuns_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("added");
    const QString run(PrintBreaks::LongRun, QLatin1Char('m'));
    QTest::newRow("short") << QStringLiteral("curto") << 0;
    QTest::newRow("a run just long enough to stay") << run + QStringLiteral(" fim") << 0;
    QTest::newRow("long words with spaces") << (run + QLatin1Char(' ')).repeated(20) << 0;
    // From the run's LongRun-th character on, one every Spacing characters.
    QTest::newRow("one character past") << run + QStringLiteral("x") << 1;
    QTest::newRow("a long run") << run + QString(80, QLatin1Char('x')) << 10;
    QTest::newRow("NUL bytes") << QString(PrintBreaks::LongRun + 17, QChar(0)) << 3;
    QTest::newRow("runs after a space start again")
        << run + QStringLiteral("x ") + run + QStringLiteral("yy") << 2;
    // -1: where a cluster would be split the opportunity moves on.
    QTest::newRow("combining marks stay on their letter")
        << run + QStringLiteral("ae\u0301").repeated(30) << -1;
    QTest::newRow("surrogate pairs stay whole")
        << run + QStringLiteral("a\U0001F600").repeated(30) << -1;
}

// Zero-width spaces go only into runs without white space longer than
// LongRun, at most Spacing characters apart, never inside a cluster; taking
// them out gives the text back.
void TestPrinting::breakOpportunitiesOnlyInLongRuns()
{
    QFETCH(QString, text);
    QFETCH(int, added);
    const QString broken = PrintBreaks::withBreakOpportunities(text);
    if (added >= 0)
        QCOMPARE(broken.count(QChar(0x200b)), added);
    else
        QVERIFY(broken.count(QChar(0x200b)) > 0);
    QCOMPARE(QString(broken).remove(QChar(0x200b)), text);
    for (qsizetype at = broken.indexOf(QChar(0x200b)); at >= 0;
         at = broken.indexOf(QChar(0x200b), at + 1)) {
        QVERIFY(!broken[at + 1].isMark());
        QVERIFY(!broken[at + 1].isLowSurrogate());
    }
}

// Qt's layout takes time growing with the square of a run without a break
// opportunity: a megabyte without a space took about a minute to print.
void TestPrinting::printsALineWithoutSpaces()
{
    TForm1 &form = *fx.form;
    const QString pdf = fx.path("linha.pdf");
    QString line;
    while (line.size() < 400'000)
        line += QString::fromUtf8("coraçãopãoavô");
    form.RichE->setPlainText(line);
    printToPdf(form, pdf);
    form.Imprimir1->trigger();
    // Page by page, without the page number Qt prints under each.
    QString printed;
    const QStringList pages = outputOf(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")})
                                  .split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    for (int page = 0; page < pages.size(); ++page) {
        QStringList rows = pages[page].split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (!rows.isEmpty() && rows.last() == QString::number(page + 1))
            rows.removeLast();
        printed += rows.join(QString());
    }
    printed.remove(QChar(0x200b));
    qsizetype differ = 0;
    while (differ < printed.size() && differ < line.size() && printed[differ] == line[differ])
        ++differ;
    QVERIFY2(printed == line, qPrintable(QStringLiteral("from %1: \"%2\", printed \"%3\"")
                                             .arg(differ)
                                             .arg(line.mid(differ, 20), printed.mid(differ, 20))));
}

void TestPrinting::printCarriesFontAndColours()
{
    TForm1 &form = *fx.form;
    const QString pdf = fx.path("cores.pdf");
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPointSize(14);
    font.setBold(true);
    form.RichE->setFont(font);
    QPalette colours = form.RichE->palette();
    colours.setColor(QPalette::Base, QColor(255, 255, 0));
    colours.setColor(QPalette::Text, QColor(0, 0, 255));
    form.RichE->setPalette(colours);
    form.RichE->setPlainText(QString(8, QLatin1Char('M')));
    form.RichE->selectAll();
    form.RichE->setAlignment(Qt::AlignRight);

    printToPdf(form, pdf);
    form.Imprimir1->trigger();

    QVERIFY2(
        outputOf(QStringLiteral("pdffonts"), {pdf}).contains(QStringLiteral("DejaVuSerif-Bold")),
        "the text area's font is printed");
    const QString image = fx.path("page");
    outputOf(QStringLiteral("pdftoppm"),
             {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-png"),
              QStringLiteral("-singlefile"), pdf, image});
    const QImage page(image + QStringLiteral(".png"));
    QVERIFY(!page.isNull());
    // Background inside the margins, and ink only on the right half.
    QCOMPARE(page.pixelColor(page.width() / 2, page.height() / 2), QColor(255, 255, 0));
    int blueLeft = 0, blueRight = 0;
    for (int y = 0; y < page.height() / 4; ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (c.blue() > 150 && c.red() < 100 && c.green() < 100)
                ++(x < page.width() / 2 ? blueLeft : blueRight);
        }
    }
    QVERIFY2(blueRight > 0 && blueLeft < blueRight / 4,
             qPrintable(QStringLiteral("blue left %1, right %2").arg(blueLeft).arg(blueRight)));
}

VELMORATH_TEST_MAIN(TestPrinting)
#include "tst_printing.moc"
