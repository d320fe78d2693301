#include "formatting/ColourDialog.h"

#include "platform/DialogSettings.h"

namespace velmorath {

namespace {

// Qt's value for an unused custom colour slot.
const QColor Unused = Qt::white;

} // namespace

ColourDialog::ColourDialog(QWidget *parent) : QColorDialog(parent)
{
    setOption(QColorDialog::DontUseNativeDialog);
    DialogSettings::keepToThisRun(this);
    setCurrentColor(Qt::black);
    for (int i = 0; i < customCount(); ++i) {
        stored_.append(customColor(i));
        if (stored_.last() != Unused)
            setCustomColor(i, Unused);
    }
}

ColourDialog::~ColourDialog()
{
    // Put back what was there before this run; Qt writes the custom colours
    // when the base class goes.
    for (int i = 0; i < stored_.size(); ++i) {
        if (customColor(i) != stored_.at(i))
            setCustomColor(i, stored_.at(i));
    }
}

bool ColourDialog::execute()
{
    const QColor previous = currentColor();
    if (exec() == QDialog::Accepted)
        return true;
    setCurrentColor(previous);
    return false;
}

} // namespace velmorath
