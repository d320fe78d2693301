// File and clipboard commands of the main window, and the caret indicator.
#include "mainwindow/Editor.h"

#include "common/ErrorBox.h"
#include "common/LongWork.h"
#include "common/Settings.h"
#include "document/CaretText.h"
#include "document/DocumentFile.h"
#include "document/FileDialogs.h"
#include "document/OpenLimit.h"
#include "document/SaveCopies.h"
#include "mainwindow/WindowTitle.h"
#include "platform/Memory.h"
#include "platform/PrintSpooler.h"
#include "textarea/PrintCopy.h"
#include "textarea/RichEdit.h"
#include "textarea/SaveBytes.h"
#include "widgets/StatusLine.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace velmorath {

namespace {

// The wait cursor while a file is read, written or printed; restored on every
// way out, errors included.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

// Texts this long take more than about half a second to print.
constexpr int LargePrintChars = 256 * 1024;

// A save that did not end (the program was killed, the disk failed) leaves
// the file's earlier content in a copy; the user hears where it is whenever
// the file is opened or saved.
void tellOfKeptCopies(const QString &fileName)
{
    const QString notice = SaveCopies::keptCopiesNotice(
        fileName, SaveCopies::keptCopiesOf(fileName, Settings::documentCopiesFolder()));
    if (!notice.isEmpty())
        ErrorBox::showMessage(notice);
}

} // namespace

FileDialog *TForm1::newOpenDialog()
{
    return createOpenDialog(this);
}

FileDialog *TForm1::newSaveDialog()
{
    return createSaveDialog(this);
}

QPrintDialog *TForm1::newPrintDialog()
{
    // The dialog owns its printer. It offers the printer and its properties
    // only: no page range, no selection, no printing to a file.
    auto *dialog = new QPrintDialog(this);
    dialog->setObjectName(QStringLiteral("imprimir"));
    dialog->setOptions(QAbstractPrintDialog::PrintDialogOptions());
    return dialog;
}

void TForm1::disableEditCommands()
{
    // The toolbar buttons follow their items (buildToolbars).
    for (QAction *item : {Recortar1, Copiar1, Colar1})
        item->setEnabled(false);
}

void TForm1::loadDocument(const QString &fileName)
{
    const BusyCursor busy;
    const qint64 size = QFileInfo(fileName).size();
    // A file the text area cannot hold is refused before it is read.
    OpenLimit::check(fileName, size, 0, Memory::available());
    // A file longer than a piece shows and takes keys from its first piece
    // on, the rest going in at its end as it is read. The area keeps its
    // old text aside until the file is whole, so that a failed or cancelled
    // read leaves it as it was.
    LongWork work(this, LongWork::Opening, size, LongWork::Stop::Cancel);
    OpenLimit::ParagraphCount paragraphs;
    QByteArray whole;
    try {
        DocumentFile::readEach(
            fileName, [&](qint64 done, qint64) { work.step(done); },
            [&](QByteArray piece) {
                paragraphs.add(piece);
                if (RichE->isLoading()) {
                    RichE->appendLoaded(std::move(piece));
                } else if (piece.size() < size) {
                    RichE->beginLoad(TextStore(std::move(piece)));
                    work.letInputTo(RichE, {Recortar1, Copiar1, Colar1});
                    QApplication::changeOverrideCursor(Qt::BusyCursor);
                } else {
                    whole = std::move(piece);
                }
            });
        OpenLimit::check(fileName, size, paragraphs.paragraphs(), Memory::available());
    } catch (...) {
        if (RichE->isLoading())
            RichE->abandonLoad();
        throw;
    }
    if (RichE->isLoading())
        RichE->endLoad();
    else
        RichE->setStore(TextStore(std::move(whole)));
}

void TForm1::saveDocument(const QString &fileName)
{
    const BusyCursor busy;
    const TextStore &store = RichE->store();
    const qsizetype length = store.length();
    // Two passes, each half the bar: the first checks every character and
    // counts the bytes, the second writes them a piece at a time, so the
    // encoded text is never whole in memory.
    LongWork work(this, LongWork::Saving, 2 * qint64(length));
    const SaveMeasure measure =
        measureForSave(store, [&](qsizetype position) { work.step(position); });
    DocumentFile::refuseUnrepresentable(fileName, measure.problem);
    DocumentFile::write(fileName, {measure.bytes, [&](const ReplaceFile::Content::Sink &sink) {
                                       return produceForSave(store, sink, [&](qsizetype position) {
                                           work.step(length + position);
                                       });
                                   }});
}

// Qt calls a printer valid when nothing stands behind it (no printer
// installed, or a file output without a file) and then paints nowhere.
static bool printerCanPrint(const QPrinter &printer)
{
    if (!printer.isValid())
        return false;
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return !printer.outputFileName().isEmpty();
    return QPrinterInfo::availablePrinterNames().contains(printer.printerName());
}

void TForm1::printDocument(const QString &jobTitle)
{
    const BusyCursor busy;
    QPrinter *printer = imprimir->printer();
    if (!printerCanPrint(*printer))
        throw CommandError(QString::fromUtf8("A impressora selecionada não é válida"));
    printer->setDocName(jobTitle);
    // The printing itself reports no steps: a large text shows its window
    // before it starts.
    LongWork work(this, LongWork::Printing, 0);
    if (RichE->length() > LargePrintChars)
        work.showNow();
    const QPalette &colours = RichE->palette();
    printableCopy(RichE->store(), RichE->alignments(), RichE->font(), colours.color(QPalette::Text),
                  colours.color(QPalette::Base))
        ->print(printer);
    // A job that could not start or went wrong is an error; Qt only says so
    // through the printer's state, and not at all when the spooler refused
    // the job.
    const bool refused =
        printer->outputFormat() == QPrinter::NativeFormat && PrintSpooler::lastJobRefused();
    if (refused || printer->printerState() == QPrinter::Error ||
        printer->printerState() == QPrinter::Aborted) {
        const QString where = printer->outputFormat() == QPrinter::PdfFormat
                                  ? printer->outputFileName()
                                  : printer->printerName();
        throw CommandError(QString::fromUtf8("Erro ao imprimir em %1").arg(where));
    }
}

void TForm1::Novo1Click()
{
    // Removing the text as an edit keeps the paragraph's alignment, which a
    // plain clear would reset.
    RichE->replaceRange(0, RichE->length(), {});
    disableEditCommands();
    setWindowTitle(windowTitleFor(QString()));
    RichE->setColour(QPalette::Base, Qt::white);
    RichE->setColour(QPalette::Text, Qt::black);
    QFont font = RichE->font();
    font.setPointSize(10);
    font.setFamily(QStringLiteral("Arial"));
    RichE->setFont(font);
}

void TForm1::Abrir1Click()
{
    if (!Abrir->execute())
        return;
    loadDocument(Abrir->fileName());
    setWindowTitle(windowTitleFor(Abrir->fileName()));
    tellOfKeptCopies(Abrir->fileName());
}

void TForm1::Salvar1Click()
{
    if (!Salvar->execute())
        return;
    saveDocument(Salvar->fileName());
    setWindowTitle(windowTitleFor(Salvar->fileName()));
    tellOfKeptCopies(Salvar->fileName());
}

void TForm1::SalvarTudo1Click()
{
    if (!Salvar->execute())
        return;
    saveDocument(Salvar->fileName());
    tellOfKeptCopies(Salvar->fileName());
}

void TForm1::Imprimir1Click()
{
    const QString jobTitle = Abrir->fileName();
    if (imprimir->exec() != QDialog::Accepted)
        return;
    printDocument(jobTitle);
}

void TForm1::Recortar1Click()
{
    RichE->cut();
    Colar1->setEnabled(true);
}

void TForm1::Copiar1Click()
{
    RichE->copy();
    Colar1->setEnabled(true);
}

void TForm1::Colar1Click()
{
    RichE->paste();
}

void TForm1::RichEChange()
{
    indicatorPlace_ = RichE->selectionStart();
    showCaretPlace();

    Recortar1->setEnabled(true);
    Copiar1->setEnabled(true);
}

} // namespace velmorath

namespace velmorath {

// The indicator shows the place of the caret at the last change. Its line
// counts the wrapped rows above it, some of which may still be counting
// after a load or a new width: it is shown once they are counted.
void TForm1::showCaretPlace()
{
    if (indicatorPlace_ < 0 || !RichE->displayPlaceExact(indicatorPlace_))
        return;
    const TextArea::DisplayPlace where = RichE->displayPlace(indicatorPlace_);
    Status->setPanelText(2, caretText(where.line + 1, where.column + 1));
    indicatorPlace_ = -1;
}

} // namespace velmorath
