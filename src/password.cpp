/*
 * Constructs a plain widget that only carries its object name.
 */
#include "password.h"

namespace velmorath {

TForm3::TForm3(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form3"));
}

} // namespace velmorath
