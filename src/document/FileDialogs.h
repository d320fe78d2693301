#pragma once

#include <QFileDialog>

namespace velmorath {

// An open or save dialog that remembers, like the classic common dialogs, the
// file name and file-type entry last accepted in it and offers them again; a
// cancelled run changes neither. Qt's own dialog, so that every setting holds
// on every desktop.
class FileDialog : public QFileDialog {
    Q_OBJECT
public:
    struct Filter {
        QString description;
        QString patterns; // separated by ";"
    };

    FileDialog(QWidget *parent, const QString &objectName, const QString &title, AcceptMode mode,
               const QList<Filter> &filters);

    // Shows the dialog modally; true when the user confirmed a name.
    bool execute();

    QString fileName() const { return fileName_; }
    void setFileName(const QString &name) { fileName_ = name; }
    // 1-based entry of the file-type list.
    int filterIndex() const { return filterIndex_; }
    void setFilterIndex(int index) { filterIndex_ = index; }

    // Folder shown while no remembered name gives one.
    static QString initialFolder();

    // Why the save dialog refuses a name, or an empty text when it takes it.
    static QString refusalForSave(const QString &fileName);

    void accept() override;

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void offerRemembered();
    void fitDetailColumns();
    int currentFilterIndex() const;

    QList<Filter> filters_;
    QString fileName_;
    int filterIndex_ = 1;
};

// The open dialog "Abrir" and the save dialog "Salvar" with their file types.
FileDialog *createOpenDialog(QWidget *parent);
FileDialog *createSaveDialog(QWidget *parent);

} // namespace velmorath
