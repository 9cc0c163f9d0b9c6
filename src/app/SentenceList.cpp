/*
 * Shows a transcript's sentences as a list, one row each. SentenceListModel holds the lines, the
 * notes keyed by row number and the row being heard, and hands them out through its custom roles.
 * RowDelegate paints every row from those roles at one shared height, which the view relies on
 * through uniform item sizes. SentenceList puts model, delegate and view in a window of their own,
 * scrolls the heard row into sight, and turns a click or Enter on a row into lineChosen.
 */
#include "app/SentenceList.h"

#include "app/Placement.h"
#include "app/ReadingFont.h"
#include "repeat/Repeat.h"

#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

void SentenceListModel::setLines(lesson::Transcript lines)
{
    // The old row count is read before lines_ is replaced. An empty list never takes the quick
    // path, so it always resets.
    const bool sameRows = lines.size() == lines_.size();
    // Both flags are model-wide. translations_ is true when any line has a translation, and texts_
    // when any line has text; the delegate sizes and fills every row from them.
    translations_ = texts_ = false;
    for (const lesson::Line &l : lines) {
        translations_ = translations_ || !l.translation.isEmpty();
        texts_ = texts_ || !l.text.isEmpty();
    }
    // The same rows with times fitted anew keep their place, the heard one and the notes.
    if (sameRows && !lines.empty()) {
        lines_ = std::move(lines);
        emit dataChanged(index(0), index(rowCount() - 1));
        return;
    }
    // A different count resets the model and drops the notes and heard row, since they are keyed
    // by row number. For example, 12 refitted rows keep them, but 12 replaced by 13 lose them.
    beginResetModel();
    lines_ = std::move(lines);
    notes_.clear();
    heard_ = -1;
    endResetModel();
}

void SentenceListModel::setHeard(int row)
{
    // Any out-of-range row means none (-1).
    if (row < 0 || row >= rowCount())
        row = -1;
    if (row == heard_)
        return;
    // Only the old and new rows are announced, and only for HeardRole, so moving from row 3 to row
    // 7 repaints just those two.
    const int was = heard_;
    heard_ = row;
    if (was >= 0)
        emit dataChanged(index(was), index(was), {HeardRole});
    if (row >= 0)
        emit dataChanged(index(row), index(row), {HeardRole});
}

void SentenceListModel::setNote(int row, const QString &note)
{
    if (row < 0 || row >= rowCount())
        return;
    // An empty note is never stored: it removes the row's entry.
    if (note.isEmpty())
        notes_.remove(row);
    else
        notes_.insert(row, note);
    emit dataChanged(index(row), index(row), {NoteRole});
}

void SentenceListModel::clearNotes()
{
    if (notes_.isEmpty())
        return;
    notes_.clear();
    emit dataChanged(index(0), index(rowCount() - 1), {NoteRole});
}

int SentenceListModel::rowCount(const QModelIndex &parent) const
{
    // The model is a flat list, so a valid parent has no children.
    return parent.isValid() ? 0 : int(lines_.size());
}

QVariant SentenceListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const lesson::Line &l = lines_[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return l.text;
    case Qt::ToolTipRole:
        // The tooltip puts the translation on a second line, or shows only the text when there is
        // none.
        return l.translation.isEmpty() ? l.text : l.text + QLatin1Char('\n') + l.translation;
    case StartRole:
        return l.start;
    case EndRole:
        return l.end;
    case TranslationRole:
        return l.translation;
    case NoteRole:
        return notes_.value(index.row());
    case HeardRole:
        return index.row() == heard_;
    default:
        return {};
    }
}

namespace {

// One row: number and start time in grey, the text, and under it the translation, smaller and
// grey; a note at the row's end. Every row is as high as the tallest can be, so the view can
// lay out any number of rows without measuring them.
class RowDelegate : public QStyledItemDelegate {
public:
    RowDelegate(SentenceListModel &model, QObject *parent) : QStyledItemDelegate(parent), model_(model) {}

    static constexpr int kPad = 4;

    // Shrinks a font to 85 percent. A font sized in pixels has no point size (below 0), so its
    // pixel size is scaled instead, never below 8: a 12 px font becomes 10 px.
    static QFont smaller(QFont f)
    {
        if (f.pointSizeF() > 0)
            f.setPointSizeF(f.pointSizeF() * 0.85);
        else
            f.setPixelSize(std::max(8, f.pixelSize() * 85 / 100));
        return f;
    }

    // The index is ignored, so every row gets the same height: one line plus padding, plus a
    // smaller line and 1 px when any row has a translation. The translation is drawn at that same
    // offset.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        int h = QFontMetrics(option.font).height() + 2 * kPad;
        if (model_.hasTranslations())
            h += QFontMetrics(smaller(option.font)).height() + 1;
        return {200, h};
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QRect r = option.rect;
        const bool heard = index.data(SentenceListModel::HeardRole).toBool();
        const QPalette &pal = option.palette;
        p->save();
        // The heard row's highlight takes the place of the stripe on odd rows.
        if (heard)
            p->fillRect(r, pal.highlight());
        else if (index.row() % 2)
            p->fillRect(r, pal.alternateBase());
        const QColor text = heard ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
        QColor grey = text;
        // Grey is the row's own text colour at 60 percent opacity, so it stays readable on the
        // highlight too.
        grey.setAlphaF(0.6);

        const QFontMetrics fm(option.font);
        const int line = fm.height();
        int x = r.left() + kPad;
        const int y = r.top() + kPad;
        // The number and time columns take their widths from sample strings, not from this row's
        // digits, so they line up from row to row.
        const int numberWidth = fm.horizontalAdvance(QStringLiteral("0000"));
        const int timeWidth = fm.horizontalAdvance(QStringLiteral("00:00.000"));
        p->setFont(option.font);
        p->setPen(grey);
        p->drawText(QRect(x, y, numberWidth, line), Qt::AlignRight | Qt::AlignVCenter, QString::number(index.row() + 1));
        x += numberWidth + 2 * kPad;
        const float start = repeat::f32(index.data(SentenceListModel::StartRole).toDouble());
        p->drawText(QRect(x, y, timeWidth, line), Qt::AlignLeft | Qt::AlignVCenter, repeat::Ms2t(start));
        x += timeWidth + 2 * kPad;

        // The note is placed first, from the right edge; the sentence gets whatever width is left,
        // clamped at 0.
        int right = r.right() - kPad;
        const QString note = index.data(SentenceListModel::NoteRole).toString();
        if (!note.isEmpty()) {
            const int w = fm.horizontalAdvance(note);
            p->setPen(heard ? text : pal.color(QPalette::Link));
            p->drawText(QRect(right - w, y, w, line), Qt::AlignRight | Qt::AlignVCenter, note);
            right -= w + 2 * kPad;
        }
        const int width = std::max(0, right - x);
        // The pause-found sentences have no text: their end time stands in its place.
        QString said = index.data(Qt::DisplayRole).toString();
        // When no line has text (pause-found sentences), every row shows "- " and its end time in
        // grey instead.
        if (!model_.hasTexts())
            said = QStringLiteral("- ") + repeat::Ms2t(repeat::f32(index.data(SentenceListModel::EndRole).toDouble()));
        p->setPen(model_.hasTexts() ? text : grey);
        p->drawText(QRect(x, y, width, line), Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(said, Qt::ElideRight, width));
        const QString translation = index.data(SentenceListModel::TranslationRole).toString();
        if (!translation.isEmpty()) {
            const QFont small = smaller(option.font);
            const QFontMetrics sm(small);
            p->setFont(small);
            p->setPen(grey);
            p->drawText(QRect(x, y + line + 1, width, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                        sm.elidedText(translation, Qt::ElideRight, width));
        }
        // The view selects nothing, so keyboard focus is shown by this dotted frame alone.
        if (option.state & QStyle::State_HasFocus) {
            p->setPen(QPen(grey, 1, Qt::DotLine));
            p->drawRect(r.adjusted(0, 0, -1, -1));
        }
        p->restore();
    }

private:
    SentenceListModel &model_;
};

}  // namespace

SentenceList::SentenceList(QWidget *parent)
    : QWidget(parent, Qt::Window), model_(new SentenceListModel(this)), view_(new QListView(this))
{
    setObjectName(QStringLiteral("SentenceList"));
    setWindowTitle(QStringLiteral("句子列表"));
    view_->setObjectName(QStringLiteral("sentenceView"));
    view_->setModel(model_);
    // The delegate keeps a reference to the model; both belong to this widget.
    view_->setItemDelegate(new RowDelegate(*model_, view_));
    view_->setUniformItemSizes(true);
    view_->setSelectionMode(QAbstractItemView::NoSelection);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The filter lets Enter choose the current row.
    view_->installEventFilter(this);
    keepReadingFont(view_);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    resize(460, 520);
    connect(view_, &QListView::clicked, this, [this](const QModelIndex &i) { emit lineChosen(i.row()); });
}

void SentenceList::setLines(lesson::Transcript lines)
{
    model_->setLines(std::move(lines));
    // The heard row is set again after the new lines so it is scrolled back into view; a reset has
    // already made it -1.
    setHeard(model_->heard());
}

void SentenceList::setHeard(int row)
{
    model_->setHeard(row);
    // A hidden list is not scrolled.
    if (model_->heard() < 0 || !isVisible())
        return;
    const QModelIndex i = model_->index(model_->heard());
    // Kept in view, with the lines after it in sight too.
    if (!view_->viewport()->rect().contains(view_->visualRect(i)))
        view_->scrollTo(i, QAbstractItemView::PositionAtCenter);
}

void SentenceList::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Placement runs only for shows the program causes, not for ones the window system sends.
    // placed_ is handed over with it.
    if (!e->spontaneous())
        placement::showBeside(*this, placed_, {260, 200});
}

bool SentenceList::eventFilter(QObject *obj, QEvent *e)
{
    if (obj == view_ && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        // Return or Enter on a valid current row is taken here and not passed to the view; other
        // keys go on as usual.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && view_->currentIndex().isValid()) {
            emit lineChosen(view_->currentIndex().row());
            return true;
        }
    }
    return QWidget::eventFilter(obj, e);
}
