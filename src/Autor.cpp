/*
 * Builds a plain QWidget whose object name lacks the class's T.
 */
#include "Autor.h"

namespace velmorath {

TForm2::TForm2(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form2"));
}

} // namespace velmorath
