#include "app/FileCombo.h"

#include <QAbstractItemView>
#include <QScreen>
#include <QStyledItemDelegate>
#include <algorithm>

FileCombo::FileCombo(QWidget *parent) : QComboBox(parent)
{
    // The plain item delegate draws with the view's elide mode; the menu-like one clips.
    setItemDelegate(new QStyledItemDelegate(this));
    view()->setTextElideMode(Qt::ElideMiddle);
}

void FileCombo::showPopup()
{
    QComboBox::showPopup();
    QWidget *popup = view()->window();
    const QScreen *s = screen();
    if (!popup || popup == window() || !s)
        return;
    const QRect avail = s->availableGeometry();
    const int left = std::clamp(mapToGlobal(QPoint(0, 0)).x(), avail.left(), avail.right());
    const int room = std::max(width(), avail.right() + 1 - left);
    if (popup->width() <= room && popup->x() >= left)
        return;
    popup->setGeometry(std::max(avail.left(), std::min(left, avail.right() + 1 - room)), popup->y(),
                       std::min(popup->width(), room), popup->height());
}
