#pragma once

#include <QStringList>

namespace velmorath {

// The face picker's list as a user reads it: each family once, by its plain
// name, and "Default", in case-blind alphabetical order.
QStringList installedFaces();

// The same list built from a font database's family names, where a family
// that several foundries make is named once per foundry ("Name [foundry]").
QStringList plainFaceNames(const QStringList &families);

} // namespace velmorath
