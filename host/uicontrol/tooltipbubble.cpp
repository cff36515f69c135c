/*
 * A frameless tooltip window that shows plain white text and paints its own dark background
 * beneath the label's text. The constructor asks WindowFront::translucencyShows once whether the
 * window can be translucent, and stores the answer. When it can, paintEvent draws a rounded
 * translucent shape; otherwise it draws an opaque rectangle. QLabel then draws the text on top.
 */
#include "tooltipbubble.h"

#include "windowfront.h"

#include <QPainter>

ToolTipBubble::ToolTipBubble(QWidget *parent)
    : QLabel(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    setObjectName(QStringLiteral("ToolTipBubble"));
    m_rounded = WindowFront::translucencyShows();
    if (m_rounded)
        setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextFormat(Qt::PlainText);
    setContentsMargins(8, 4, 8, 4);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    setPalette(palette);
    QFont font = this->font();
    font.setPixelSize(12);
    setFont(font);
}

ToolTipBubble::~ToolTipBubble() = default;

bool ToolTipBubble::isRounded() const
{
    return m_rounded;
}

QColor ToolTipBubble::backgroundColor()
{
    return QColor(18, 20, 30, 235);
}

void ToolTipBubble::paintEvent(QPaintEvent *event)
{
    {
        // The painter lives in its own block so it ends before QLabel::paintEvent opens another
        // painter on the same widget.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A faint rim keeps the bubble apart from an equally dark window.
        painter.setPen(QPen(QColor(255, 255, 255, 20), 1));
        if (m_rounded) {
            painter.setBrush(backgroundColor());
            // The half-pixel inset keeps the 1-pixel rim stroke wholly inside the widget instead
            // of half cut off at its edges.
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
        } else {
            QColor opaque = backgroundColor();
            // Without translucency the see-through part of the colour would not show what lies
            // below, so alpha is forced to 255.
            opaque.setAlpha(255);
            painter.setBrush(opaque);
            painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }
    QLabel::paintEvent(event);
}
