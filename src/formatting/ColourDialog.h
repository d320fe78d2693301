#pragma once

#include <QColorDialog>
#include <QList>

namespace velmorath {

// The colour dialog shared by the colour commands. Qt keeps the custom
// colours in the user's shared Qt settings, read once per run and written
// back when a colour dialog is destroyed. This dialog offers none at start,
// keeps the user's for this run only, and leaves the shared settings as they
// were, so no state passes from one run to the next or to other programs.
class ColourDialog : public QColorDialog {
    Q_OBJECT
public:
    explicit ColourDialog(QWidget *parent = nullptr);
    ~ColourDialog() override;

    // Shows the dialog on its current colour. On OK the chosen colour becomes
    // the current one and is returned as true; on cancel the dialog keeps
    // the colour it opened with.
    bool execute();

private:
    QList<QColor> stored_;
};

} // namespace velmorath
