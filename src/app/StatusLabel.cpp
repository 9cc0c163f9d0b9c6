#include "app/StatusLabel.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QLabel>
#include <QtMath>
#include <QString>
#include <QList>
#include <QPaintEvent>
#include <QPainter>
#include <QTextLayout>

namespace {

QString pair(char a, char b) { return QString(QLatin1Char(a)) + QLatin1Char(b); }

bool isAsciiDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

}  // namespace

const StatusLine::DigitMetrics &StatusLine::digitMetrics()
{
    // The tick asks about the same font every time.
    if (digitsKnown_ && font() == digitsFor_)
        return digits_;
    const QFontMetricsF fm(font());
    const qreal w = fm.horizontalAdvance(QLatin1Char('0'));
    DigitMetrics &m = digits_;
    m = DigitMetrics{};
    m.tabular = true;
    for (char a = '0'; a <= '9' && m.tabular; ++a)
        for (char b = '0'; b <= '9' && m.tabular; ++b)
            m.tabular = fm.horizontalAdvance(pair(a, b)) == 2 * w;
    for (const char c : {':', '.', '-', '/', ' '}) {
        const qreal wc = fm.horizontalAdvance(QLatin1Char(c));
        bool plain = true;
        for (char d = '0'; d <= '9' && plain; ++d)
            plain = fm.horizontalAdvance(pair(c, d)) == wc + w &&
                    fm.horizontalAdvance(pair(d, c)) == wc + w;
        if (plain)
            m.plainNeighbours += QLatin1Char(c);
    }
    digitsFor_ = font();
    digitsKnown_ = true;
    return m;
}

namespace {

// Same length, and every change is a digit turned into another digit between neighbours that
// do not kern with digits.
bool onlyDigitsDiffer(const QString &a, const QString &b, bool tabular, const QString &plainNeighbours)
{
    if (!tabular || a.size() != b.size())
        return false;
    auto plainBeside = [&](qsizetype i) {
        if (i < 0 || i >= a.size())
            return true;
        const QChar c = a.at(i);
        return isAsciiDigit(c) || plainNeighbours.contains(c);
    };
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QChar x = a.at(i), y = b.at(i);
        if (x == y)
            continue;
        if (!isAsciiDigit(x) || !isAsciiDigit(y) || !plainBeside(i - 1) || !plainBeside(i + 1))
            return false;
    }
    return true;
}

}  // namespace

void StatusLine::layOut(const QString &text)
{
    // Where each character starts and where the baseline lies, for the repaints of digits
    // (which keep these places).
    charX_.clear();
    QTextLayout tl(text, font());
    tl.setCacheEnabled(false);
    tl.beginLayout();
    QTextLine line = tl.createLine();
    tl.endLayout();
    if (line.isValid() && line.textLength() == text.size()) {
        charX_.reserve(text.size() + 1);
        for (qsizetype i = 0; i <= text.size(); ++i)
            charX_.append(line.cursorToX(int(i)));
        ascent_ = line.ascent();
        lineHeight_ = line.height();
    }
    laidOutFont_ = font();
}

void StatusLine::showText(const QString &text)
{
    const QString shown = QLabel::text();
    if (shown == text)
        return;
    // The label must still have the size it was last fitted to here (its hint cannot be asked:
    // setText throws the cached one away, and computing it is the layout being saved).
    const bool sameSize = fitted_.isValid() && fitted_ == size() &&
                          onlyDigitsDiffer(shown, text, digitMetrics().tabular, digits_.plainNeighbours);
    if (!sameSize) {
        setText(text);
        adjustSize();
        fitted_ = size();
        layOut(text);
        return;
    }
    // Only digits changed, each in place: repaint just the stretch from the first changed
    // character to the last. setText alone would repaint the whole line.
    qsizetype first = 0, last = shown.size() - 1;
    while (first < last && shown.at(first) == text.at(first))
        ++first;
    while (last > first && shown.at(last) == text.at(last))
        --last;
    const bool wasOff = testAttribute(Qt::WA_UpdatesDisabled);
    setAttribute(Qt::WA_UpdatesDisabled, true);
    setText(text);
    setAttribute(Qt::WA_UpdatesDisabled, wasOff);
    if (!laidOut()) {
        update();
        return;
    }
    const int origin = contentsRect().left() + margin();
    const int left = origin + qFloor(charX_.at(first)) - 1;
    const int right = origin + qCeil(charX_.at(last + 1)) + 1;
    update(QRect(QPoint(left, 0), QPoint(right, height() - 1)));
}

void StatusLine::paintEvent(QPaintEvent *e)
{
    const QString t = text();
    // Anything but the plain left-aligned line this was laid out for: the label paints itself.
    if (!laidOut() || laidOutFont_ != font() ||
        (alignment() & Qt::AlignHorizontal_Mask) != Qt::AlignLeft || textFormat() == Qt::RichText ||
        !isEnabled()) {
        QLabel::paintEvent(e);
        return;
    }
    const QRect cr = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const qreal top = cr.top() + (cr.height() - lineHeight_) / 2.0;
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(QPalette::Active, foregroundRole()));
    const QRect dirty = e->rect();
    QList<quint32> glyphs;
    QList<QPointF> at;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const qreal l = cr.left() + charX_.at(i), r = cr.left() + charX_.at(i + 1);
        if (r < dirty.left() - 1 || l > dirty.right() + 1)
            continue;
        const QPointF base(l, top + ascent_);
        if (const quint32 g = asciiGlyph(t.at(i).unicode())) {
            glyphs.append(g);
            at.append(base);
        } else if (!t.at(i).isSpace()) {
            p.drawText(base, QString(t.at(i)));
        }
    }
    if (!glyphs.isEmpty()) {
        QGlyphRun run;
        run.setRawFont(raw_);
        run.setGlyphIndexes(glyphs);
        run.setPositions(at);
        p.drawGlyphRun(QPointF(0, 0), run);
    }
}

quint32 StatusLine::asciiGlyph(char16_t c)
{
    if (c >= 128 || c <= 32)
        return 0;
    if (!rawKnown_ || rawFor_ != font()) {
        raw_ = QRawFont::fromFont(font());
        rawFor_ = font();
        rawKnown_ = true;
        glyphs_.fill(-1);
    }
    qint64 &g = glyphs_[c];
    if (g < 0) {
        const QList<quint32> ids = raw_.isValid() ? raw_.glyphIndexesForString(QString(QChar(c))) : QList<quint32>{};
        g = ids.size() == 1 ? ids.first() : 0;
    }
    return quint32(g);
}
