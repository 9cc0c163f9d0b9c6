/*
 * Builds a list of font families that can draw both Latin and Chinese text, and keeps it on a
 * widget. keepReadingFont applies the list once, then refreshes it whenever the widget's font
 * changes.
 */
#include "app/ReadingFont.h"

#include <QEvent>
#include <QWidget>

namespace {

const QStringList &latinFamilies()
{
    static const QStringList l = {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"),
                                  QStringLiteral("Arial")};
    return l;
}

const QStringList &chineseFamilies()
{
    static const QStringList l = {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                                  QStringLiteral("Noto Sans SC")};
    return l;
}

class Keeper : public QObject {
public:
    Keeper(QWidget *w, bool chosen) : QObject(w), chosen_(chosen) {}

protected:
    bool eventFilter(QObject *obj, QEvent *e) override
    {
        // Only font changes are handled, and false lets every event continue on to the widget.
        if (e->type() == QEvent::FontChange) {
            auto *w = static_cast<QWidget *>(obj);
            const QFont f = readingFont(w->font(), chosen_);
            // The font set here raises another change, which finds nothing to do.
            if (f.families() != w->font().families())
                w->setFont(f);
        }
        return false;
    }

private:
    bool chosen_;
};

}  // namespace

// Family order: the chosen first family, then the Latin list, the given families, and the Chinese
// list, skipping empty names and repeats. With base {"宋体"} and chosen true this gives 宋体,
// Liberation Sans, DejaVu Sans, Arial, 宋体's followers, WenQuanYi Micro Hei; with chosen false, 宋体
// comes after Arial.
QFont readingFont(const QFont &base, bool chosen)
{
    const QStringList given = base.families();
    QStringList families;
    if (chosen && !given.isEmpty())
        families << given.first();
    for (const QStringList *list : {&latinFamilies(), &given, &chineseFamilies()})
        for (const QString &f : *list)
            if (!f.isEmpty() && !families.contains(f))
                families << f;
    QFont out = base;
    out.setFamilies(families);
    return out;
}

void keepReadingFont(QWidget *w, bool chosen)
{
    w->setFont(readingFont(w->font(), chosen));
    // The filter is a child of the widget and is deleted along with it.
    w->installEventFilter(new Keeper(w, chosen));
}
