#include "document/FileDialogs.h"

#include "document/DocumentFile.h"
#include "platform/DialogSettings.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDateTime>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QStyle>
#include <QTreeView>

namespace velmorath {

namespace {

QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

bool hasWriteBit(const QFileInfo &info)
{
    return info.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther);
}

// Read-only in the sense of a file attribute: nobody may write it, whoever
// runs the program (root included), or the running user may not.
bool isReadOnly(const QFileInfo &info)
{
    return !hasWriteBit(info) || !info.isWritable();
}

} // namespace

FileDialog::FileDialog(QWidget *parent, const QString &objectName, const QString &title,
                       AcceptMode mode, const QList<Filter> &filters)
    : QFileDialog(parent), filters_(filters)
{
    setObjectName(objectName);
    setWindowTitle(title);
    setOption(DontUseNativeDialog);
    setOption(HideNameFilterDetails);
    DialogSettings::keepToThisRun(this);
    setAcceptMode(mode);
    setDefaultSuffix(QStringLiteral("txt"));
    setSizeGripEnabled(true);
    if (mode == AcceptSave) {
        // Any typed name reaches accept(), which refuses all but existing,
        // writable files with a warning; the chosen file is replaced without
        // a question, and a link is returned as itself.
        setFileMode(AnyFile);
        setOption(DontConfirmOverwrite);
        setOption(DontResolveSymlinks);
    } else {
        // No existence test: a missing name is accepted and the load fails.
        setFileMode(AnyFile);
    }

    QStringList nameFilters;
    for (const Filter &filter : filters_)
        nameFilters << filter.description + QStringLiteral(" (") +
                           QString(filter.patterns).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                           QLatin1Char(')');
    setNameFilters(nameFilters);
    // Qt trims what it shows of a hidden-details filter; the list shows each
    // description exactly, trailing blanks included.
    if (auto *types = findChild<QComboBox *>(QStringLiteral("fileTypeCombo"))) {
        for (int i = 0; i < types->count() && i < filters_.size(); ++i)
            types->setItemText(i, filters_.at(i).description);
    }
    fitDetailColumns();
}

// Qt gives the detail view's size, type and date columns fixed widths; in a
// wider face (Windows' dialog font) their headers and dates were cut
// ("Tamanh", "12/17/...:37 PM"). Each gets the room of its header and of a
// long entry, and the dialog the room for them beside the names.
void FileDialog::fitDetailColumns()
{
    auto *view = findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!view || !view->model())
        return;
    QHeaderView *header = view->header();
    const QString longest[] = {
        QString(), QStringLiteral("1023,99 KB"), QStringLiteral("File Folder"),
        locale().toString(QDateTime(QDate(2026, 12, 28), QTime(23, 58)), QLocale::ShortFormat)};
    const int headingRoom = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) +
                            style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
    const int cellRoom = 4 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 8;
    int added = 0;
    for (int column = 1; column < header->count() && column < int(std::size(longest)); ++column) {
        const QString title = view->model()->headerData(column, Qt::Horizontal).toString();
        const int wanted =
            std::max(header->fontMetrics().horizontalAdvance(title) + headingRoom,
                     view->fontMetrics().horizontalAdvance(longest[column]) + cellRoom);
        if (wanted > header->sectionSize(column)) {
            added += wanted - header->sectionSize(column);
            header->resizeSection(column, wanted);
        }
    }
    resize(width() + added, height());
}

QString FileDialog::initialFolder()
{
    return QDir::homePath();
}

bool FileDialog::execute()
{
    offerRemembered();
    if (exec() != QDialog::Accepted)
        return false;
    QString chosen = selectedFiles().value(0);
    const QFileInfo info(chosen);
    if (!testOption(DontResolveSymlinks) && info.isSymLink()) {
        // A link chosen to be opened yields the file it points to.
        chosen = info.exists() ? info.canonicalFilePath() : info.symLinkTarget();
    }
    fileName_ = QDir::toNativeSeparators(chosen);
    filterIndex_ = currentFilterIndex();
    return true;
}

void FileDialog::offerRemembered()
{
    const QFileInfo remembered(fileName_);
    const bool hasFolder =
        !fileName_.isEmpty() && QDir::isAbsolutePath(QDir::fromNativeSeparators(fileName_));
    setDirectory(hasFolder ? remembered.absolutePath() : initialFolder());
    if (fileName_.isEmpty()) {
        // selectFile ignores an empty name and would keep a cancelled entry.
        if (auto *name = findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            name->clear();
    } else {
        selectFile(remembered.fileName());
    }
    const int index = filterIndex_ >= 1 && filterIndex_ <= filters_.size() ? filterIndex_ : 1;
    // Qt would look the entry up by its trimmed text; the list's row is the
    // entry, and Qt applies a file type when the list reports it chosen.
    if (auto *types = findChild<QComboBox *>(QStringLiteral("fileTypeCombo"))) {
        types->setCurrentIndex(index - 1);
        emit types->activated(index - 1);
    }
}

int FileDialog::currentFilterIndex() const
{
    // The list shows trimmed descriptions; its row is the entry.
    const auto *types = findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    return types && types->currentIndex() >= 0 ? types->currentIndex() + 1 : filterIndex_;
}

QString FileDialog::refusalForSave(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir())
        return utf8("%1\nA pasta não existe.\nVerifique se o caminho está correto.")
            .arg(info.absolutePath());
    if (info.isDir())
        return QString();
    if (DocumentFile::nameLostBytes(fileName))
        return utf8("%1\nO nome do arquivo tem bytes que não formam texto UTF-8.\nRenomeie o "
                    "arquivo para gravá-lo.")
            .arg(info.fileName());
    if (!info.exists())
        return utf8("%1\nO arquivo não existe.\nVerifique se o nome do arquivo está correto.")
            .arg(info.fileName());
    if (isReadOnly(info) || isReadOnly(folder))
        return utf8("%1\nO arquivo ou a pasta é somente leitura.\nEscolha outro arquivo.")
            .arg(info.fileName());
    return QString();
}

void FileDialog::accept()
{
    if (acceptMode() == AcceptSave) {
        const QString chosen = selectedFiles().value(0);
        const QString refusal = refusalForSave(chosen);
        if (!refusal.isEmpty()) {
            QMessageBox::warning(this, windowTitle(), refusal);
            return;
        }
    }
    QFileDialog::accept();
}

void FileDialog::hideEvent(QHideEvent *event)
{
    // A name typed into a folder the dialog has not read yet brings up the
    // completion list once the folder is read, even when the dialog has
    // closed in between (slow drives, Wine); that stray list would take the
    // next click. The name field hands its completer back on focus.
    if (auto *name = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        name && name->completer()) {
        name->completer()->setWidget(nullptr);
        if (QWidget *list = name->completer()->popup())
            list->hide();
    }
    QFileDialog::hideEvent(event);
}

FileDialog *createOpenDialog(QWidget *parent)
{
    return new FileDialog(
        parent, QStringLiteral("Abrir"), QStringLiteral("Abrir"), QFileDialog::AcceptOpen,
        {{utf8("Arquivos de texto (*.txt):"), QStringLiteral("*.txt")},
         {utf8("Documentos (*.Doc):"), QStringLiteral("*.Doc")},
         {utf8("Rich Text (*.Rft):"), QStringLiteral("*.Rft")},
         {utf8("Arquivos HTML (*.HTML):"), QStringLiteral("*.html")},
         {utf8("Todos os formatos: "), QStringLiteral("*.txt;*.doc;*.rft;*.html")},
         {utf8("Todas: (*.*)"), QStringLiteral("*.*")}});
}

FileDialog *createSaveDialog(QWidget *parent)
{
    return new FileDialog(
        parent, QStringLiteral("Salvar"), QStringLiteral("Salvar"), QFileDialog::AcceptSave,
        {{utf8("Arquivos de Texto (*.txt):"), QStringLiteral("*.txt")},
         {utf8("Documentos (*.Doc):"), QStringLiteral("*.Doc")},
         {utf8("Rich Text (*.Rtf):"), QStringLiteral("*.Rtf")},
         {utf8("Arquivos html:"), QStringLiteral("*.Html")},
         {utf8("Todos os Formatos:"), QStringLiteral("*.txt;*.doc;*.Rft;*.html")}});
}

} // namespace velmorath
