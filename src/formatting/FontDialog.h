#pragma once

#include <QColor>
#include <QFont>
#include <QFontDialog>
#include <QRgb>
#include <optional>
#include <span>

class QComboBox;
class QLineEdit;
class QListView;

namespace velmorath {

// The font dialog of the classic kind: face, style, size, underline,
// strike-out and a colour out of the sixteen basic colours. It remembers its
// own font and colour, opens showing them, and hands them back; the text's
// font is never handed to it.
class FontDialog : public QFontDialog {
    Q_OBJECT
public:
    struct BasicColour {
        const char *name;
        QRgb rgb;
    };
    // The sixteen colours offered, in the order the list shows them.
    static std::span<const BasicColour> basicColours();

    explicit FontDialog(QWidget *parent = nullptr);

    // The remembered font (face, size, style) and colour.
    QFont chosenFont() const { return font_; }
    QColor chosenColour() const { return colour_; }

    // Shows the dialog modally. On OK the remembered font takes the face,
    // size and style the user changed and the colour the user picked, and
    // true is returned; on cancel nothing changes.
    bool execute();

    // The colour list, for the user and for tests driving it.
    QComboBox *colourBox() const { return colourBox_; }

    // Sizes the size field takes, in points; decimals are allowed.
    static constexpr int MinSize = 1;
    static constexpr int MaxSize = 1638;
    // The size a text in the field stands for ("10.5" or "10,5"), or none
    // when it is no size within the limits.
    static std::optional<qreal> sizeFromText(const QString &text);
    // What the dialog says when the typed size is refused.
    static QString sizeRefusal();

    // A size outside the limits keeps the dialog open with a warning.
    void accept() override;

private:
    void showColour(const QColor &colour);
    void showFont(const QFont &font);
    void keepStyleAcrossFaces();
    void selectStyle(int weight, bool italic);
    void takeChoice(const QFont &shown, const QFont &chosen);
    void takeSizesAsTyped();
    void previewTypedSize();
    std::optional<qreal> typedSize() const;

    QFont font_;
    QColor colour_;
    QComboBox *colourBox_ = nullptr;
    QLineEdit *sizeField_ = nullptr;
    bool colourPicked_ = false;
    // The style the user last had, kept when the face changes.
    QString styleFace_;
    int styleWeight_ = QFont::Normal;
    bool styleItalic_ = false;
};

} // namespace velmorath
