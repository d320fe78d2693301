#include "common/Pictures.h"

#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

namespace velmorath::Pictures {

namespace {

constexpr int Box = 16;

// A picture smaller than the 16 x 16 box of a menu item or button is centred
// in it at every density; left as it is, Qt would stretch it to fill the box
// on a high-density screen and blur it.
QIcon centredInBox(const QString &file)
{
    QIcon icon;
    for (const int scale : {1, 2}) {
        const QImage picture(
            scale == 1 ? file
                       : QString(file).replace(QLatin1String(".png"), QLatin1String("@2x.png")));
        if (picture.isNull())
            continue;
        QImage canvas(Box * scale, Box * scale, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter(&canvas).drawImage((canvas.width() - picture.width()) / 2,
                                    (canvas.height() - picture.height()) / 2, picture);
        canvas.setDevicePixelRatio(scale);
        icon.addPixmap(QPixmap::fromImage(canvas));
    }
    return icon;
}

} // namespace

// QIcon picks up the @2x file beside each picture by itself, which keeps the
// pictures crisp on a high-density screen.
QIcon imageList(int index)
{
    return QIcon(QStringLiteral(":/pictures/imagelist/%1.png").arg(index, 2, 10, QLatin1Char('0')));
}

QIcon own(const QString &name)
{
    const QString file = QStringLiteral(":/pictures/%1.png").arg(name);
    const QSize size = QImageReader(file).size();
    if (size.isValid() && size.width() < Box && size.height() < Box)
        return centredInBox(file);
    return QIcon(file);
}

} // namespace velmorath::Pictures
