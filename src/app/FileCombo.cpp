#include "app/FileCombo.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QProxyStyle>
#include <QScreen>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {

// The list drops below the box and keeps to the combo box's number of rows. The menu-like popup
// some styles use for a list that cannot be typed into ignores that number and grows to the
// screen's height.
class ListBelowTheBox : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption *opt, const QWidget *w, QStyleHintReturn *ret) const override
    {
        return hint == SH_ComboBox_Popup ? 0 : QProxyStyle::styleHint(hint, opt, w, ret);
    }
};

}  // namespace

FileCombo::FileCombo(QWidget *parent) : QComboBox(parent)
{
    auto *list = new ListBelowTheBox(QApplication::style()->name());
    list->setParent(this);
    setStyle(list);
    // The plain item delegate draws with the view's elide mode; the menu-like one clips.
    setItemDelegate(new QStyledItemDelegate(this));
    view()->setTextElideMode(Qt::ElideMiddle);
    setMaxVisibleItems(kRows);
    connect(model(), &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        for (int i = first; i <= last; ++i)
            setItemData(i, itemText(i), Qt::ToolTipRole);
    });
}

void FileCombo::showPopup()
{
    QComboBox::showPopup();
    QWidget *popup = view()->window();
    const QScreen *s = screen();
    if (!popup || popup == window() || !s)
        return;
    const QRect avail = s->availableGeometry();
    // As wide as the longest name (with the frame and the scroll bar), never narrower than the
    // box and never wider than half the screen; from the box's left edge, moved left only as far
    // as keeps it on the screen.
    const int frame = popup->width() - view()->viewport()->width();
    const int names = view()->sizeHintForColumn(0) + std::max(0, frame);
    const int w = std::max(width(), std::min(avail.width() / 2, names));
    const int boxLeft = mapToGlobal(QPoint(0, 0)).x();
    const int x = std::max(avail.left(), std::min(boxLeft, avail.right() + 1 - w));
    if (popup->width() == w && popup->x() == x)
        return;
    popup->setGeometry(x, popup->y(), w, popup->height());
}
