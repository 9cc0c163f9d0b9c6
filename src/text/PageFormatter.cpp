#include "text/PageFormatter.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

namespace text {

PageFormatter::PageFormatter(const QPlainTextEdit &box, const QPaintDevice *target)
    : font_(box.document()->defaultFont()), target_(target)
{
    const QTextDocument *doc = box.document();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        starts_.push_back(b.position());
        paras_ << b.text();
    }
    if (paras_.isEmpty()) {   // a document always has a block; be safe all the same
        starts_.push_back(0);
        paras_ << QString();
    }
    length_ = std::max(0, doc->characterCount() - 1);
}

PageFormatter::~PageFormatter() = default;

void PageFormatter::layOut(Para &p, int i, qreal width) const
{
    const QString &s = paras_.at(i);
    p.layout = std::make_unique<QTextLayout>(s, font_, const_cast<QPaintDevice *>(target_));
    QTextOption opt;
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The pane's tab stops (80 screen pixels) at the printer's resolution.
    const qreal dpi = target_ ? target_->logicalDpiX() : 96;
    opt.setTabStopDistance(80.0 * dpi / 96.0);
    p.layout->setTextOption(opt);
    p.layout->setCacheEnabled(true);
    p.lineTop.clear();
    qreal y = 0;
    p.layout->beginLayout();
    for (;;) {
        QTextLine line = p.layout->createLine();
        if (!line.isValid())
            break;
        line.setLeadingIncluded(true);
        line.setLineWidth(std::max<qreal>(width, 0));
        line.setPosition(QPointF(0, y));
        p.lineTop.push_back(y);
        y += line.height();
    }
    p.layout->endLayout();
    p.height = y;
}

const PageFormatter::Para &PageFormatter::paragraph(int i, qreal width)
{
    if (!cur_ || curPara_ != i || width_ != width) {
        curPara_ = i;
        width_ = width;
        cur_ = std::make_unique<Para>();
        layOut(*cur_, i, width);
    }
    return *cur_;
}

// Moves on to the start of the next paragraph; after the last one, past the end (false).
bool PageFormatter::nextParagraph(qreal width)
{
    if (curPara_ + 1 >= paras_.size()) {
        ++curPara_;
        cur_.reset();
        return false;
    }
    paragraph(curPara_ + 1, width);
    return true;
}

void PageFormatter::seek(int cp, qreal width)
{
    cp = std::clamp(cp, 0, length_);
    // Pages usually start where the one before stopped: nothing to look up then.
    if (cur_ && width_ == width && curPara_ < paras_.size()) {
        const Para &p = *cur_;
        if (curLine_ < p.layout->lineCount()
            && starts_[curPara_] + p.layout->lineAt(curLine_).textStart() == cp)
            return;
    }
    const auto it = std::upper_bound(starts_.begin(), starts_.end(), cp);
    int i = static_cast<int>(it - starts_.begin()) - 1;
    int off = cp - starts_[i];
    if (off >= paras_.at(i).size() && i + 1 < paras_.size() && off > 0) {
        // On a paragraph's separator: the next paragraph is what remains.
        ++i;
        off = 0;
    }
    const Para &p = paragraph(i, width);
    curLine_ = 0;
    // A start inside a line starts with that line.
    for (int l = 0; l < p.layout->lineCount(); ++l) {
        const QTextLine line = p.layout->lineAt(l);
        if (off < line.textStart() + line.textLength() || l + 1 == p.layout->lineCount()) {
            curLine_ = l;
            break;
        }
    }
}

int PageFormatter::formatRange(QPainter *painter, const QRectF &rect, int cpMin)
{
    const qreal width = rect.width();
    seek(cpMin, width);
    const int count = static_cast<int>(paras_.size());
    qreal y = 0;
    // Rounding in the layout must not push out a line that fits exactly.
    const qreal room = rect.height() + 1e-6;
    while (curPara_ < count) {
        const Para &p = paragraph(curPara_, width);
        if (p.layout->lineCount() == 0) {   // not expected of QTextLayout; never loop on it
            if (!nextParagraph(width))
                break;
            continue;
        }
        const QTextLine line = p.layout->lineAt(curLine_);
        const qreal h = line.height();
        if (y + h > room)
            break;
        if (painter)
            line.draw(painter, QPointF(rect.left(), rect.top() + y - p.lineTop[curLine_]));
        y += h;
        if (++curLine_ >= p.layout->lineCount()) {
            curLine_ = 0;
            if (!nextParagraph(width))
                break;
        }
    }
    if (curPara_ >= count) {
        // Everything is placed; forget the position so a later call seeks afresh.
        curPara_ = 0;
        curLine_ = 0;
        return length_;
    }
    return starts_[curPara_] + cur_->layout->lineAt(curLine_).textStart();
}

}  // namespace text
