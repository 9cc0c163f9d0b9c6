#pragma once
// Places the text pane's text on printer pages: from a given character into a rectangle, and
// answers the first character it did not place.
//
// The text is a snapshot of the pane taken at construction. Paragraphs are laid out for the
// printer's resolution once, as the pages reach them, so printing a long text stays linear in
// its length: a page that starts where the one before stopped resumes from there.
#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QPaintDevice;
class QPainter;
class QPlainTextEdit;
class QTextLayout;

namespace text {

class PageFormatter {
public:
    PageFormatter(const QPlainTextEdit &box, const QPaintDevice *target);
    ~PageFormatter();
    PageFormatter(const PageFormatter &) = delete;
    PageFormatter &operator=(const PageFormatter &) = delete;

    // Number of characters of the text (paragraphs joined by one separator each).
    int length() const { return length_; }

    // Lays out the characters from cpMin on into rect (device pixels of the target, in the
    // painter's coordinates), draws them with painter when it is not null, and returns the index
    // of the first character not placed: length() or more when all are. Whole lines only; a line
    // that does not fit is left for the next page.
    int formatRange(QPainter *painter, const QRectF &rect, int cpMin);

private:
    struct Para;
    void seek(int cp, qreal width);
    const Para &paragraph(int i, qreal width);
    bool nextParagraph(qreal width);
    void layOut(Para &p, int i, qreal width) const;

    QFont font_;
    const QPaintDevice *target_;
    QStringList paras_;
    std::vector<int> starts_;   // first character of each paragraph
    int length_ = 0;

    struct Para {
        std::unique_ptr<QTextLayout> layout;
        std::vector<qreal> lineTop;   // top of each line within the paragraph
        qreal height = 0;
    };
    // Paragraphs laid out for the current width, kept only near the read position.
    qreal width_ = -1;
    int curPara_ = 0;
    int curLine_ = 0;
    std::unique_ptr<Para> cur_;
};

}  // namespace text
