#include "lesson/Reference.h"

#include <QSet>

#include <algorithm>

namespace lesson {

namespace {

bool endsSentence(QChar c)
{
    return c == u'.' || c == u'!' || c == u'?' || c == u'。' || c == u'！' || c == u'？' || c == u'…';
}

bool closes(QChar c)
{
    return c == u'"' || c == u'\'' || c == u')' || c == u']' || c == u'”' || c == u'’' || c == u'）'
           || c == u'」' || c == u'』' || c == u'》';
}

// The word just before position i (letters only), for the point after a title or an initial.
bool pointAfterTitle(QStringView t, qsizetype i)
{
    static const QSet<QString> titles = {"mr", "mrs", "ms", "dr", "prof", "st", "jr", "sr", "vs", "mt", "no"};
    qsizetype b = i;
    while (b > 0 && t[b - 1].isLetter())
        --b;
    const QStringView w = t.sliced(b, i - b);
    if (w.size() == 1 && w[0].isUpper())
        return true;
    // "No." only before a number (No. 5); elsewhere it is the word no ending a sentence.
    if (w.compare(u"no", Qt::CaseInsensitive) == 0) {
        qsizetype n = i + 1;
        while (n < t.size() && t[n] == u' ')
            ++n;
        return n < t.size() && t[n].isDigit();
    }
    return !w.isEmpty() && titles.contains(w.toString().toLower());
}

}  // namespace

std::vector<QString> splitSentences(QStringView text)
{
    std::vector<QString> out;
    auto take = [&](qsizetype from, qsizetype to) {
        // A piece without a letter or digit ("...", a dash) is nothing to dictate.
        const QString s = text.sliced(from, to - from).trimmed().toString();
        if (std::any_of(s.begin(), s.end(), [](QChar c) { return c.isLetterOrNumber(); }))
            out.push_back(s);
    };
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            take(start, i);
            start = i + 1;
            continue;
        }
        if (!endsSentence(c))
            continue;
        if (c == u'.' && i > 0 && i + 1 < n && text[i - 1].isDigit() && text[i + 1].isDigit())
            continue;
        if (c == u'.' && pointAfterTitle(text, i))
            continue;
        qsizetype end = i + 1;
        while (end < n && (endsSentence(text[end]) || closes(text[end])))
            ++end;
        take(start, end);
        start = end;
        i = end - 1;
    }
    take(start, n);
    return out;
}

std::vector<QString> referenceOf(const Transcript &lines)
{
    std::vector<QString> out;
    out.reserve(lines.size());
    for (const Line &l : lines)
        out.push_back(l.text);
    return out;
}

}  // namespace lesson
