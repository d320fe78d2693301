// Formatting commands of the main window: style, alignment, face, size,
// font dialog and colours. The whole text has one font, held by the text
// area itself; alignment belongs to each paragraph.
#include "mainwindow/Editor.h"

#include "formatting/ColourDialog.h"
#include "formatting/FontDialog.h"
#include "formatting/FontTables.h"
#include "textarea/RichEdit.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QToolButton>
#include <optional>

namespace velmorath {

namespace {

std::optional<QColor> chooseColour(ColourDialog *dialog)
{
    if (!dialog->execute())
        return std::nullopt;
    return dialog->currentColor();
}

// An alignment button, once it has latched, stays a latching button.
void makeLatching(QToolButton *button)
{
    if (!button->isCheckable()) {
        button->setCheckable(true);
        button->setChecked(false);
    }
}

void alignSelection(RichEdit *area, Qt::Alignment alignment)
{
    area->setAlignment(int(alignment));
}

} // namespace

void TForm1::setupFormatting()
{
    // Typed names are matched exactly, character by character: the boxes
    // must not complete them.
    FontBox->setCompleter(nullptr);
    TamBox->setCompleter(nullptr);
    // The face list is replaced by the installed fonts at start.
    FontBox->addItems(FontTables::faceDisplayNames());
    FontBox->setEditText(QStringLiteral("Arial (Ocidental)"));
    TamBox->addItems(FontTables::sizeTexts());
    TamBox->setCurrentIndex(0);

    alignmentButtons = new QButtonGroup(this);
    alignmentButtons->setObjectName(QStringLiteral("alignmentButtons"));
    alignmentButtons->setExclusive(true);
    for (QToolButton *button : {ToolButton8, ToolButton10, ToolButton16}) {
        button->setCheckable(false);
        alignmentButtons->addButton(button);
    }

    Fontedlg = new FontDialog(this);
    Fontedlg->setObjectName(QStringLiteral("Fontedlg"));

    Cores = new ColourDialog(this);
    Cores->setObjectName(QStringLiteral("Cores"));
}

// ---- style -----------------------------------------------------------------

void TForm1::Negrito2Click()
{
    Negrito2->setChecked(!Negrito2->isChecked());
    Estilo();
}

void TForm1::Itlico1Click()
{
    Itlico1->setChecked(!Itlico1->isChecked());
    Estilo();
}

void TForm1::Sublinhado1Click()
{
    Sublinhado1->setChecked(!Sublinhado1->isChecked());
    Estilo();
}

void TForm1::Tachado1Click()
{
    Tachado1->setChecked(!Tachado1->isChecked());
    Estilo();
}

void TForm1::Estilo()
{
    // The checks are the whole style: whatever the font dialog set goes.
    QFont font = RichE->font();
    font.setWeight(Negrito2->isChecked() ? QFont::Bold : QFont::Normal);
    font.setStyle(Itlico1->isChecked() ? QFont::StyleItalic : QFont::StyleNormal);
    font.setUnderline(Sublinhado1->isChecked());
    font.setStrikeOut(Tachado1->isChecked());
    RichE->setFont(font);
}

// ---- alignment -------------------------------------------------------------

namespace {

// The radio rule of the alignment items: checking one unchecks the others,
// unchecking one touches no other.
void setAlignmentCheck(QAction *item, bool checked, std::initializer_list<QAction *> items)
{
    item->setChecked(checked);
    if (!checked)
        return;
    for (QAction *other : items) {
        if (other != item)
            other->setChecked(false);
    }
}

} // namespace

void TForm1::esquerda1Click()
{
    setAlignmentCheck(esquerda1, !esquerda1->isChecked(), {esquerda1, direita1, Centro1});
    if (esquerda1->isChecked())
        makeLatching(ToolButton8);
    Alinhamento();
}

void TForm1::direita1Click()
{
    setAlignmentCheck(direita1, !direita1->isChecked(), {esquerda1, direita1, Centro1});
    if (direita1->isChecked())
        makeLatching(ToolButton16);
    Alinhamento();
}

void TForm1::Centro1Click()
{
    setAlignmentCheck(Centro1, !Centro1->isChecked(), {esquerda1, direita1, Centro1});
    if (Centro1->isChecked())
        makeLatching(ToolButton10);
    Alinhamento();
}

// The button has already latched or not when its click is reported.
void TForm1::ToolButton8Click()
{
    if (esquerda1->isChecked())
        makeLatching(ToolButton8);
    esquerda1->trigger();
}

void TForm1::ToolButton10Click()
{
    if (Centro1->isChecked())
        makeLatching(ToolButton10);
    Centro1->trigger();
}

void TForm1::ToolButton16Click()
{
    if (direita1->isChecked())
        makeLatching(ToolButton16);
    direita1->trigger();
}

void TForm1::Alinhamento()
{
    const bool left = esquerda1->isChecked();
    const bool right = direita1->isChecked();
    const bool centre = Centro1->isChecked();
    if (left && !right && !centre)
        alignSelection(RichE, Qt::AlignLeft);
    if (right && !left && !centre)
        alignSelection(RichE, Qt::AlignRight);
    if (centre && !left && !right)
        alignSelection(RichE, Qt::AlignHCenter);
}

// ---- face and size pickers -------------------------------------------------

void TForm1::FontBoxChange()
{
    if (const auto face = FontTables::faceFor(FontBox->currentText())) {
        QFont font = RichE->font();
        font.setFamily(*face);
        RichE->setFont(font);
    }
}

void TForm1::TamBoxChange()
{
    if (const auto points = FontTables::pointsFor(TamBox->currentText())) {
        QFont font = RichE->font();
        font.setPointSize(*points);
        RichE->setFont(font);
    }
}

// ---- font dialog and colours -----------------------------------------------

void TForm1::FontClick()
{
    if (!Fontedlg->execute())
        return;
    RichE->setFont(Fontedlg->chosenFont());
    RichE->setColour(QPalette::Text, Fontedlg->chosenColour());
}

// The font-colour item and its button run the same steps, each its own.
void TForm1::chooseTextColour()
{
    if (const auto colour = chooseColour(Cores))
        RichE->setColour(QPalette::Text, *colour);
}

void TForm1::CordaFonte1Click()
{
    chooseTextColour();
}

void TForm1::ToolButton24Click()
{
    chooseTextColour();
}

void TForm1::Cor1Click()
{
    if (const auto colour = chooseColour(Cores))
        RichE->setColour(QPalette::Base, *colour);
}

} // namespace velmorath
