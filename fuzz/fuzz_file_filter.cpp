// qtFileFilter on any text never fails; for a well-formed filter ("desc|pats|desc|pats", or bare
// patterns), the file dialog, parsing the result as Qt does, offers exactly the given entries.
#include "FuzzSupport.h"
#include "core/CommonDialog.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// How Qt's file dialogs take a filter entry apart (QPlatformFileDialogHelper::cleanFilterList).
const QRegularExpression &qtFilterRule()
{
    static const QRegularExpression re(QStringLiteral(
        "^(.*)\\(([a-zA-Z0-9_.,*? +;#\\-\\[\\]@\\{\\}/!<>\\$%&=^~:\\|]*)\\)$"));
    return re;
}

QStringList qtPatterns(const QString &entry)
{
    QString f = entry;
    const auto m = qtFilterRule().match(entry);
    if (m.hasMatch())
        f = m.captured(2);
    return f.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Pattern characters that need no quoting in Qt's rule, less its separators.
bool plainPatternChar(QChar c)
{
    static const QString extra = QStringLiteral("_.,*?#-[]@{}/!<>$%&=^~:");
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           extra.contains(c);
}

QStringList patternsOf(const QString &s)
{
    QStringList pats;
    for (const QString &p : s.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = p.trimmed();
        if (!t.isEmpty())
            pats << t;
    }
    if (pats.isEmpty())
        pats << QStringLiteral("*");
    return pats;
}

bool wellFormed(const QStringList &entries)
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString &e = entries.at(i);
        const bool isPatterns = i % 2 == 1 || i + 1 == entries.size();
        if (isPatterns) {
            for (const QString &p : patternsOf(e))
                for (const QChar c : p)
                    if (!plainPatternChar(c))
                        return false;
        }
        // A description ends up before " (", so it must not split the list or the line.
        if (e.contains(QLatin1String(";;")) || e.contains(QLatin1Char('\n')) || e.contains(QLatin1Char('\r')) ||
            e.contains(QChar(0x2028)) || e.contains(QChar(0x2029)))
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString filter = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString out = qtFileFilter(filter);
    const QStringList entries = filter.split(QLatin1Char('|'));
    if (!wellFormed(entries))
        return 0;
    const QStringList offered = out.split(QStringLiteral(";;"));
    const qsizetype pairs = (entries.size() + 1) / 2;
    const QString detail = QStringLiteral("filter=\"%1\" out=\"%2\"").arg(filter, out);
    fuzz::check(offered.size() == pairs, "one dialog entry per description and patterns", detail);
    for (qsizetype k = 0; k < pairs; ++k) {
        const qsizetype i = 2 * k;
        const QString &pats = i + 1 < entries.size() ? entries.at(i + 1) : entries.at(i);
        fuzz::check(qtPatterns(offered.at(k)) == patternsOf(pats), "the dialog filters by the given patterns",
                    detail);
        fuzz::check(offered.at(k).startsWith(entries.at(i)), "the dialog shows the description", detail);
    }
    return 0;
}
