#pragma once

#include <QString>

namespace velmorath {

// The main window's caption: the program's name and the document's file
// name as its dialog returned it, or "Sem nome" for a text never opened or
// saved (an empty name).
QString windowTitleFor(const QString &fileName);

} // namespace velmorath
