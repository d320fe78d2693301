#include "Pictures.h"

namespace velmorath::Pictures {

// QIcon picks up the @2x file beside each picture by itself, which keeps the
// pictures crisp on a high-density screen.
QIcon imageList(int index)
{
    return QIcon(QStringLiteral(":/pictures/imagelist/%1.png").arg(index, 2, 10, QLatin1Char('0')));
}

QIcon own(const QString &name)
{
    return QIcon(QStringLiteral(":/pictures/%1.png").arg(name));
}

} // namespace velmorath::Pictures
