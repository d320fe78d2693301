#pragma once

#include <QIcon>
#include <QString>

namespace velmorath::Pictures {

// One picture of the shared image list, by index (0 to 21).
QIcon imageList(int index);
// A picture held by one control, by its file's base name ("novo1", "autor1").
QIcon own(const QString &name);

} // namespace velmorath::Pictures
