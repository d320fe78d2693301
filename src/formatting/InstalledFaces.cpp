#include "formatting/InstalledFaces.h"

#include <QFontDatabase>
#include <QSet>
#include <algorithm>

namespace velmorath {

namespace {

// Qt names a family that several foundries make "Name [foundry]"; the plain
// name picks the one Qt prefers for that family.
QString withoutFoundry(const QString &family)
{
    if (!family.endsWith(QLatin1Char(']')))
        return family;
    const qsizetype open = family.lastIndexOf(QLatin1String(" ["));
    return open > 0 ? family.left(open) : family;
}

} // namespace

QStringList plainFaceNames(const QStringList &families)
{
    QStringList faces;
    QSet<QString> seen;
    for (const QString &family : families) {
        const QString name = withoutFoundry(family);
        if (!seen.contains(name)) {
            seen.insert(name);
            faces.append(name);
        }
    }
    if (!seen.contains(QStringLiteral("Default")))
        faces.append(QStringLiteral("Default"));
    std::stable_sort(faces.begin(), faces.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return faces;
}

QStringList installedFaces()
{
    return plainFaceNames(QFontDatabase::families());
}

} // namespace velmorath
