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

// The word ending at position i, with the points inside it (p.m, U.S, e.g).
QStringView wordBefore(QStringView t, qsizetype i)
{
    qsizetype b = i;
    while (b > 0 && (t[b - 1].isLetter() || (t[b - 1] == u'.' && b >= 2 && t[b - 2].isLetter() && t[b].isLetter())))
        --b;
    return t.sliced(b, i - b);
}

// The word starting after the point at i and the spaces and quotes after it; empty at a line's end.
QStringView wordAfter(QStringView t, qsizetype i)
{
    qsizetype a = i + 1;
    while (a < t.size() && (t[a] == u' ' || t[a] == u'\t' || t[a] == u'"' || t[a] == u'“' || t[a] == u'('))
        ++a;
    qsizetype e = a;
    while (e < t.size() && (t[e].isLetter() || (t[e] == u'.' && e > a && e + 1 < t.size() && t[e + 1].isLetter())))
        ++e;
    return t.sliced(a, e - a);
}

// A single capital (J) or capitals with points (U.S): an initial, or letters said one by one.
bool capitalsWithPoints(QStringView w)
{
    if (w.isEmpty() || w.size() % 2 == 0)
        return false;
    for (qsizetype k = 0; k < w.size(); ++k)
        if (k % 2 == 0 ? !w[k].isUpper() : w[k] != u'.')
            return false;
    return true;
}

// Words that begin sentences far more often than they follow an initial.
bool opensSentences(QStringView w)
{
    static const QSet<QString> openers = {
        "the", "a", "an", "i", "it", "we", "he", "she", "they", "you", "my", "our", "your", "his", "her",
        "their", "this", "that", "these", "those", "there", "here", "then", "now", "so", "but", "and", "or",
        "if", "when", "what", "where", "why", "how", "who", "yes", "no", "oh", "well", "please", "let", "do",
        "don't", "is", "are", "can", "in", "on", "at", "after", "before", "today", "tomorrow", "next"};
    return openers.contains(w.toString().toLower());
}

// Whether the point at i ends nothing: it is inside an abbreviation (a.m.), or after a title
// (Mr.), an abbreviation followed by more of its sentence (5 p.m. on Friday, etc. and), an
// initial (J. K. Rowling, the U.S. Army) or a number's No.
bool pointInsideSentence(QStringView t, qsizetype i)
{
    static const QSet<QString> titles = {"mr", "mrs", "ms", "dr", "prof", "st", "jr", "sr", "vs", "mt", "e.g", "i.e"};
    static const QSet<QString> mayEnd = {"a.m", "p.m", "etc"};
    const QStringView w = wordBefore(t, i), next = wordAfter(t, i);
    if (w.isEmpty())
        return false;
    // The first points of a.m., e.g., U.S.: a single letter on each side.
    if (i + 1 < t.size() && t[i + 1].isLetter() && w.back().isLetter() && (w.size() == 1 || w[w.size() - 2] == u'.'))
        return true;
    const QString lower = w.toString().toLower();
    if (titles.contains(lower))
        return true;
    if (mayEnd.contains(lower))
        return !next.isEmpty() && !next[0].isUpper();
    // "No." only before a number (No. 5); elsewhere it is the word no ending a sentence.
    if (lower == u"no") {
        qsizetype n = i + 1;
        while (n < t.size() && t[n] == u' ')
            ++n;
        return n < t.size() && t[n].isDigit();
    }
    if (!capitalsWithPoints(w))
        return false;
    // An initial only before a name: another initial, or a capitalised word that does not open
    // sentences (So do I. Then …; Plan A. It …). I and A are words of their own unless more
    // initials follow.
    const qsizetype nextEnd = next.data() - t.data() + next.size();
    const bool initialNext = capitalsWithPoints(next) && nextEnd < t.size() && t[nextEnd] == u'.';
    if (w == u"I" || w == u"A")
        return initialNext;
    return initialNext || (!next.isEmpty() && next[0].isUpper() && !opensSentences(next));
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
        if (c == u'.' && pointInsideSentence(text, i))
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
