// VLauncher's image helper lives in the library's image half, which alone
// links Qt's GUI module; the configuration half names QPixmap only as a type.
#include "vlauncher.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

QPixmap VLauncher::pixmapToRound(const QPixmap &pixmap, int radius) const
{
    if (pixmap.isNull())
        return pixmap;
    QPixmap rounded(pixmap.size());
    rounded.setDevicePixelRatio(pixmap.devicePixelRatio());
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF logical = QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), logical), radius, radius);
    painter.setClipPath(clip);
    painter.drawPixmap(0, 0, pixmap);
    return rounded;
}
