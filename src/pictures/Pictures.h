#pragma once
// The window's pictures, drawn in code: logo 153 x 38, banner 358 x 209, the region bar's
// groove, the green region marker and the program's icon.
#include <QIcon>
#include <QPixmap>

QPixmap logoPicture();
QPixmap bannerPicture();
QPixmap barPicture();
QPixmap markerPicture();
QIcon appIcon();
