/*
 * Holds the fixed face and size choices and turns a box text into the value it stands for. The
 * functions that list texts and those that look them up read the same arrays, so each listed text
 * is also accepted. A text without a match gives an empty optional, which leaves the response to
 * the caller.
 */
#include "formatting/FontTables.h"

namespace velmorath::FontTables {

namespace {

// Display names keep the spelling the users know, "Corrier New" included.
constexpr FaceRow Faces[] = {
    {"Algerian", "Algerian"},
    {"Arial (Ocidental)", "Arial"},
    {"Arial Black (Ocidental)", "Arial Black"},
    {"Arial Narrow (Ocidental)", "Arial Narrow"},
    {"Book Antiqua (Ocidental)", "Book Antiqua"},
    {"Bookman Old Style (Ocidental)", "Bookman Old Style"},
    {"Colonna MT", "Colonna MT"},
    {"Comic Sans Ms (Ocidental)", "Comic Sans Ms"},
    {"Corrier New (Ocidental)", "Corrier New"},
    {"Forte", "Forte"},
    {"Franklin Gothic Book", "Franklin Gothic Book"},
    {"Garamond (Ocidental)", "Garamond"},
    {"Georgia (Ocidental)", "Georgia"},
    {"Impact (Ocidental)", "Impact"},
    {"Lucida Sans", "Lucida Sans"},
    {"Script Mt Bold", "Script Mt Bold"},
    {"Symbol", "Symbol"},
    {"Tahoma", "Tahoma"},
    {"Tahoma Bold", "Tahoma Negrito"},
    {"Times New Roman", "Times New Roman"},
    {"Verdana (Ocidental)", "Verdana"},
    {"WebDings", "WebDings"},
    {"WingDings", "WingDings"},
    {"WingDings 2", "WingDings 2"},
    {"WingDings 3", "WingDings 3"},
};

// Adding a size here both offers it and makes it valid; the order is the order shown.
constexpr int Sizes[] = {8,  9,  10, 11, 12, 13, 14, 16, 18, 20, 22,
                         24, 30, 32, 36, 42, 48, 54, 60, 66, 72};

} // namespace

std::span<const FaceRow> faceRows()
{
    return Faces;
}

QStringList faceDisplayNames()
{
    QStringList names;
    for (const FaceRow &row : Faces)
        names.append(QString::fromLatin1(row.displayName));
    return names;
}

std::optional<QString> faceFor(const QString &boxText)
{
    for (const FaceRow &row : Faces) {
        // The two names can differ: "Tahoma Bold" gives "Tahoma Negrito". Both are read as
        // Latin-1, so a name outside ASCII would need another conversion.
        if (boxText == QLatin1String(row.displayName))
            return QString::fromLatin1(row.faceName);
    }
    return std::nullopt;
}

QStringList sizeTexts()
{
    QStringList texts;
    for (int points : Sizes)
        texts.append(QString::number(points));
    return texts;
}

std::optional<int> pointsFor(const QString &boxText)
{
    for (int points : Sizes) {
        // Comparing texts instead of parsing numbers is what keeps "08" from passing as 8.
        if (boxText == QString::number(points))
            return points;
    }
    return std::nullopt;
}

} // namespace velmorath::FontTables
