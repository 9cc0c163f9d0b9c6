/*
 * Each picture is a solid block of one colour at a fixed size, and the application icon is made
 * from the logo picture.
 */
#include "app/Pictures.h"

#include <QColor>

static QPixmap filled(int w, int h, QColor c)
{
    QPixmap p(w, h);
    p.fill(c);
    return p;
}

QPixmap logoPicture() { return filled(153, 38, QColor(40, 80, 160)); }
QPixmap bannerPicture() { return filled(358, 209, QColor(152, 183, 218)); }
QPixmap barPicture() { return filled(64, 16, QColor(200, 210, 225)); }
QPixmap markerPicture() { return filled(16, 11, QColor(0, 230, 0)); }
QIcon appIcon() { return QIcon(logoPicture()); }
