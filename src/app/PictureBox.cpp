/*
 * Draws its picture stretched to fill the whole control and reports each mouse press with its x
 * position in pixels.
 */
#include "app/PictureBox.h"

#include <QMouseEvent>
#include <QPainter>

void PictureBox::paintEvent(QPaintEvent *)
{
    if (pic.isNull() || width() <= 0 || height() <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(rect(), pic);
}

void PictureBox::mousePressEvent(QMouseEvent *e)
{
    // The press position is rounded to the nearest whole pixel.
    emit pressed(qRound(e->position().x()), e->button());
    e->accept();
}
