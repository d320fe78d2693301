#pragma once

#include <QString>
#include <QStringList>

namespace velmorath::test {

// What a program prints on its standard output, or a note that it did not
// run within 30 s.
QString outputOf(const QString &program, const QStringList &arguments);

// One field of pdfinfo's report on a PDF file ("Pages", "Title"), or nothing.
QString pdfInfo(const QString &pdf, const QString &field);

} // namespace velmorath::test
