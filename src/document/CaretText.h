#pragma once

#include <QString>

namespace velmorath {

// The caret indicator's text: "Linha: " line "  " "Caracter: " column,
// both counted from 1.
QString caretText(qint64 line, qint64 column);

} // namespace velmorath
