#include "formatting/FontDialog.h"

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
#include <QMessageBox>
#include <QPixmap>
#include <QRegularExpressionValidator>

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

// Qt's dialog takes whole sizes up to 512 from its size field and drops any
// other key silently: "10.5" becomes 105. The field is the line edit that
// carries a validator.
QLineEdit *sizeField(const QFontDialog *dialog)
{
    for (QLineEdit *edit : dialog->findChildren<QLineEdit *>()) {
        if (edit->validator())
            return edit;
    }
    return nullptr;
}

// The preview line in the dialog's sample box.
QLineEdit *sampleField(const QFontDialog *dialog)
{
    for (QLineEdit *edit : dialog->findChildren<QLineEdit *>()) {
        if (qobject_cast<QGroupBox *>(edit->parentWidget()))
            return edit;
    }
    return nullptr;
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
    takeSizesAsTyped();
}

std::optional<qreal> FontDialog::sizeFromText(const QString &text)
{
    bool ok = false;
    const qreal size = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || size < MinSize || size > MaxSize)
        return std::nullopt;
    return size;
}

QString FontDialog::sizeRefusal()
{
    return QString::fromUtf8("O tamanho deve estar entre %1 e %2 pontos.")
        .arg(MinSize)
        .arg(MaxSize);
}

// Digits with a decimal point or comma go into the field as typed; the
// size is checked when the dialog is confirmed.
void FontDialog::takeSizesAsTyped()
{
    sizeField_ = sizeField(this);
    if (!sizeField_)
        return;
    sizeField_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,6}([.,][0-9]{0,2})?")), sizeField_));
    // After Qt's own handlers, which know whole sizes only.
    connect(sizeField_, &QLineEdit::textChanged, this, &FontDialog::previewTypedSize);
    connect(this, &QFontDialog::currentFontChanged, this, &FontDialog::previewTypedSize);
}

void FontDialog::previewTypedSize()
{
    const std::optional<qreal> size = typedSize();
    QLineEdit *sample = sampleField(this);
    if (!size || !sample || sample->font().pointSizeF() == *size)
        return;
    QFont preview = sample->font();
    preview.setPointSizeF(*size);
    sample->setFont(preview);
}

std::optional<qreal> FontDialog::typedSize() const
{
    return sizeField_ ? sizeFromText(sizeField_->text()) : std::nullopt;
}

void FontDialog::accept()
{
    if (sizeField_ && !typedSize()) {
        QMessageBox::warning(this, windowTitle(), sizeRefusal());
        sizeField_->setFocus();
        sizeField_->selectAll();
        return;
    }
    QFontDialog::accept();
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

// The dialog hands back face, weight and slant, never a width: of the
// styles of that weight and slant, the list shows the one the face is drawn
// in ("Book", not "Condensed"), else the first.
void FontDialog::selectStyle(int weight, bool italic)
{
    QListView *styles = listAt(this, 1);
    if (!styles)
        return;
    QAbstractItemModel *rows = styles->model();
    const QString family = currentFont().family();
    QFont plain(family);
    plain.setWeight(QFont::Weight(weight));
    plain.setItalic(italic);
    const QString drawn = QFontInfo(plain).styleName();
    QModelIndex first;
    for (int row = 0; row < rows->rowCount(); ++row) {
        const QModelIndex index = rows->index(row, 0);
        const QFont candidate = QFontDatabase::font(family, index.data().toString(), 12);
        if (candidate.weight() != weight || candidate.italic() != italic)
            continue;
        if (index.data().toString() == drawn) {
            first = index;
            break;
        }
        if (!first.isValid())
            first = index;
    }
    if (first.isValid() && first != styles->currentIndex())
        styles->setCurrentIndex(first);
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
    if (sizeField_)
        sizeField_->setText(QString::number(font.pointSizeF()));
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
    QFont shown = currentFont();
    if (const std::optional<qreal> size = typedSize())
        shown.setPointSizeF(*size);
    showColour(colour_);
    if (exec() != QDialog::Accepted)
        return false;
    QFont chosen = currentFont();
    if (const std::optional<qreal> size = typedSize())
        chosen.setPointSizeF(*size);
    takeChoice(shown, chosen);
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
