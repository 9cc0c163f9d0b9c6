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
#include <QVariant>

namespace {

constexpr char kFitted[] = "statusFittedSize";
constexpr char kCharX[] = "statusCharX";   // start of each character, the end, ascent, height
constexpr char kFont[] = "statusLaidOutFont";

QString pair(char a, char b) { return QString(QLatin1Char(a)) + QLatin1Char(b); }

bool isAsciiDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

// What a font lets a digit change without changing the text's width: whether every digit has
// one advance with no kerning between digits, and which of the status line's other characters
// sit beside a digit without kerning. Remembered for the last font asked about, since the tick
// asks about the same label's font every time.
struct DigitMetrics {
    bool tabular = false;
    QString plainNeighbours;
};

const DigitMetrics &digitMetrics(const QFont &font)
{
    static QFont lastFont;
    static bool known = false;
    static DigitMetrics m;
    if (known && font == lastFont)
        return m;
    const QFontMetricsF fm(font);
    const qreal w = fm.horizontalAdvance(QLatin1Char('0'));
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
    lastFont = font;
    known = true;
    return m;
}

// Same length, and every change is a digit turned into another digit between neighbours that
// do not kern with digits.
bool onlyDigitsDiffer(const QString &a, const QString &b, const DigitMetrics &m)
{
    if (!m.tabular || a.size() != b.size())
        return false;
    auto plainBeside = [&](qsizetype i) {
        if (i < 0 || i >= a.size())
            return true;
        const QChar c = a.at(i);
        return isAsciiDigit(c) || m.plainNeighbours.contains(c);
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

void showStatusText(QLabel &label, const QString &text)
{
    const QString &shown = label.text();
    if (shown == text)
        return;
    // The label must still have the size it was last fitted to here (its hint cannot be asked:
    // setText throws the cached one away, and computing it is the layout being saved).
    const QVariant fitted = label.property(kFitted);
    const bool sameSize = fitted.isValid() && fitted.toSize() == label.size() &&
                          onlyDigitsDiffer(shown, text, digitMetrics(label.font()));
    if (!sameSize) {
        label.setText(text);
        label.adjustSize();
        label.setProperty(kFitted, label.size());
        // Where each character starts and where the baseline lies, for the repaints below
        // (digits keep these places).
        QTextLayout tl(text, label.font());
        tl.setCacheEnabled(false);
        tl.beginLayout();
        QTextLine line = tl.createLine();
        tl.endLayout();
        QList<qreal> x;
        if (line.isValid() && line.textLength() == text.size()) {
            x.reserve(text.size() + 2);
            for (qsizetype i = 0; i <= text.size(); ++i)
                x.append(line.cursorToX(int(i)));
            x.append(line.ascent());
            x.append(line.height());
        }
        label.setProperty(kCharX, QVariant::fromValue(x));
        label.setProperty(kFont, label.font());
        return;
    }
    // Only digits changed, each in place: repaint just the stretch from the first changed
    // character to the last. setText alone would repaint the whole line.
    qsizetype first = 0, last = shown.size() - 1;
    while (first < last && shown.at(first) == text.at(first))
        ++first;
    while (last > first && shown.at(last) == text.at(last))
        --last;
    const QList<qreal> x = label.property(kCharX).value<QList<qreal>>();
    const bool wasOff = label.testAttribute(Qt::WA_UpdatesDisabled);
    label.setAttribute(Qt::WA_UpdatesDisabled, true);
    label.setText(text);
    label.setAttribute(Qt::WA_UpdatesDisabled, wasOff);
    if (x.size() != text.size() + 3) {
        label.update();
        return;
    }
    const int origin = label.contentsRect().left() + label.margin();
    const int left = origin + qFloor(x.at(first)) - 1;
    const int right = origin + qCeil(x.at(last + 1)) + 1;
    label.update(QRect(QPoint(left, 0), QPoint(right, label.height() - 1)));
}

void StatusLine::paintEvent(QPaintEvent *e)
{
    const QString t = text();
    const QList<qreal> x = property(kCharX).value<QList<qreal>>();
    // Anything but the plain left-aligned line this was laid out for: the label paints itself.
    if (x.size() != t.size() + 3 || property(kFont).value<QFont>() != font() ||
        (alignment() & Qt::AlignHorizontal_Mask) != Qt::AlignLeft || textFormat() == Qt::RichText ||
        !isEnabled()) {
        QLabel::paintEvent(e);
        return;
    }
    const qreal ascent = x.at(t.size() + 1), height = x.at(t.size() + 2);
    const QRect cr = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const qreal top = cr.top() + (cr.height() - height) / 2.0;
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(QPalette::Active, foregroundRole()));
    const QRect dirty = e->rect();
    QList<quint32> glyphs;
    QList<QPointF> at;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const qreal l = cr.left() + x.at(i), r = cr.left() + x.at(i + 1);
        if (r < dirty.left() - 1 || l > dirty.right() + 1)
            continue;
        const QPointF base(l, top + ascent);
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
