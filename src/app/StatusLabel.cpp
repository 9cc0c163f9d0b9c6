#include "app/StatusLabel.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLabel>
#include <QString>
#include <QVariant>

namespace {

constexpr char kFitted[] = "statusFittedSize";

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
    label.setText(text);
    if (!sameSize) {
        label.adjustSize();
        label.setProperty(kFitted, label.size());
    }
}
