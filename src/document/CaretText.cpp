/*
 * Formats a line and column, printed unchanged, as the indicator's text.
 */
#include "document/CaretText.h"

namespace velmorath {

QString caretText(qint64 line, qint64 column)
{
    return QStringLiteral("Linha: %1  Caracter: %2").arg(line).arg(column);
}

} // namespace velmorath
