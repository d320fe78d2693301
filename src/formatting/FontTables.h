#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <span>

namespace velmorath::FontTables {

// The face picker's fixed table: the text shown or typed in the box and the
// face name it sets. Matching is exact: same characters, case significant,
// nothing trimmed.
struct FaceRow {
    const char *displayName;
    const char *faceName;
};

// The 25 rows in table order.
std::span<const FaceRow> faceRows();
QStringList faceDisplayNames();

// The face name for a box text, or nothing when no row matches it.
std::optional<QString> faceFor(const QString &boxText);

// The 21 size texts in table order, "8" to "72".
QStringList sizeTexts();

// The point size for a box text, or nothing when it is not one of the
// table's texts ("08", " 8", "15" and "" are not).
std::optional<int> pointsFor(const QString &boxText);

} // namespace velmorath::FontTables
