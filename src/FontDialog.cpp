#include "FontDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>

namespace velmorath {

namespace {

constexpr FontDialog::BasicColour BasicColours[] = {
    {"Preto", 0x000000},         {"Marrom", 0x800000},       {"Verde", 0x008000},
    {"Verde-oliva", 0x808000},   {"Azul-marinho", 0x000080}, {"Roxo", 0x800080},
    {"Azul-petróleo", 0x008080}, {"Cinza", 0x808080},        {"Prateado", 0xC0C0C0},
    {"Vermelho", 0xFF0000},      {"Verde-limão", 0x00FF00},  {"Amarelo", 0xFFFF00},
    {"Azul", 0x0000FF},          {"Fúcsia", 0xFF00FF},       {"Azul-piscina", 0x00FFFF},
    {"Branco", 0xFFFFFF},
};

QIcon swatch(QRgb rgb)
{
    QPixmap picture(24, 12);
    picture.fill(QColor(rgb));
    return QIcon(picture);
}

// Qt's dialog groups underline and strike-out in a box of their own; the
// colour joins them there, as in the classic dialog. Found by content so that
// a different arrangement only moves the colour to the bottom.
QGroupBox *effectsBox(QFontDialog *dialog)
{
    for (QGroupBox *box : dialog->findChildren<QGroupBox *>()) {
        if (box->findChild<QCheckBox *>())
            return box;
    }
    return nullptr;
}

// Qt's dialog has a face, a style and a size list, in that order.
QListView *listAt(const QFontDialog *dialog, int position)
{
    const QList<QListView *> lists = dialog->findChildren<QListView *>();
    return lists.size() == 3 ? lists.at(position) : nullptr;
}

QFont initialFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

} // namespace

std::span<const FontDialog::BasicColour> FontDialog::basicColours()
{
    return BasicColours;
}

FontDialog::FontDialog(QWidget *parent)
    : QFontDialog(parent), font_(initialFont()),
      colour_(QApplication::palette().color(QPalette::WindowText))
{
    setOption(QFontDialog::DontUseNativeDialog);

    colourBox_ = new QComboBox;
    colourBox_->setObjectName(QStringLiteral("colourBox"));
    for (const BasicColour &colour : BasicColours)
        colourBox_->addItem(swatch(colour.rgb), QString::fromUtf8(colour.name), QColor(colour.rgb));
    connect(colourBox_, &QComboBox::activated, this, [this] { colourPicked_ = true; });

    auto *label = new QLabel(QStringLiteral("&Cor:"));
    label->setBuddy(colourBox_);
    if (QGroupBox *effects = effectsBox(this); effects && effects->layout()) {
        auto *row = new QHBoxLayout;
        row->addWidget(label);
        row->addWidget(colourBox_, 1);
        if (auto *box = qobject_cast<QBoxLayout *>(effects->layout()))
            box->addLayout(row);
        else
            effects->layout()->addItem(row);
    } else if (auto *grid = qobject_cast<QGridLayout *>(layout())) {
        const int row = grid->rowCount();
        grid->addWidget(label, row, 0);
        grid->addWidget(colourBox_, row, 1, 1, -1);
    }
    keepStyleAcrossFaces();
}

// Qt's dialog matches a style across faces by its name and falls back to the
// first in the list, which for some faces is oblique: choosing another face
// would then slant the text unasked. The style the user had is kept instead
// when the new face has it.
void FontDialog::keepStyleAcrossFaces()
{
    QListView *faces = listAt(this, 0);
    QListView *styles = listAt(this, 1);
    if (!faces || !styles)
        return;
    connect(styles->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        const QFont shown = currentFont();
        if (shown.family() == styleFace_) {
            styleWeight_ = shown.weight();
            styleItalic_ = shown.italic();
        }
    });
    connect(faces->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (currentFont().family() == styleFace_)
            return;
        selectStyle(styleWeight_, styleItalic_);
        styleFace_ = currentFont().family();
    });
}

void FontDialog::selectStyle(int weight, bool italic)
{
    QListView *styles = listAt(this, 1);
    if (!styles)
        return;
    const QFont shown = currentFont();
    if (shown.weight() == weight && shown.italic() == italic)
        return;
    QAbstractItemModel *rows = styles->model();
    for (int row = 0; row < rows->rowCount(); ++row) {
        const QString style = rows->index(row, 0).data().toString();
        const QFont candidate = QFontDatabase::font(shown.family(), style, 12);
        if (candidate.weight() == weight && candidate.italic() == italic) {
            styles->setCurrentIndex(rows->index(row, 0));
            return;
        }
    }
}

// A face that is not installed is shown as the face drawn in its place, so
// that the lists offer its styles; it is kept unless the user picks another.
void FontDialog::showFont(const QFont &font)
{
    QFont shown = font;
    if (!QFontDatabase::families().contains(font.family()))
        shown.setFamily(QFontInfo(font).family());
    styleFace_.clear();
    setCurrentFont(shown);
    styleFace_ = currentFont().family();
    styleWeight_ = font.weight();
    styleItalic_ = font.italic();
    selectStyle(styleWeight_, styleItalic_);
}

void FontDialog::showColour(const QColor &colour)
{
    // A colour outside the list, such as a system colour of another shade,
    // shows no entry; it is kept unless the user picks one.
    colourBox_->setCurrentIndex(colourBox_->findData(colour));
    colourPicked_ = false;
}

bool FontDialog::execute()
{
    showFont(font_);
    const QFont shown = currentFont();
    showColour(colour_);
    if (exec() != QDialog::Accepted)
        return false;
    takeChoice(shown, currentFont());
    if (colourPicked_ && colourBox_->currentIndex() >= 0)
        colour_ = colourBox_->currentData().value<QColor>();
    return true;
}

void FontDialog::takeChoice(const QFont &shown, const QFont &chosen)
{
    // The dialog shows the nearest installed face for a face that is not
    // installed; only what the user changed replaces the remembered font.
    if (chosen.family() != shown.family())
        font_.setFamily(chosen.family());
    if (chosen.pointSizeF() != shown.pointSizeF())
        font_.setPointSizeF(chosen.pointSizeF());
    if (chosen.weight() != shown.weight() || chosen.style() != shown.style()) {
        font_.setWeight(chosen.weight());
        font_.setStyle(chosen.style());
    }
    if (chosen.underline() != shown.underline())
        font_.setUnderline(chosen.underline());
    if (chosen.strikeOut() != shown.strikeOut())
        font_.setStrikeOut(chosen.strikeOut());
}

} // namespace velmorath
