// LRC lyrics as textbook packs and lyric sites write them: stamps in several forms, ID tags,
// bilingual lines, enhanced word stamps.
#include "lesson/LineSplit.h"
#include "lesson/Readers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace lesson {

namespace {

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool isSpace(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QChar(0x3000); }

// Reads up to maxDigits digits at s[i]; nullopt when there is none.
std::optional<std::int64_t> digits(QStringView s, qsizetype &i, int maxDigits, int *count = nullptr)
{
    std::int64_t v = 0;
    int n = 0;
    while (i < s.size() && isDigit(s[i]) && n < maxDigits) {
        v = v * 10 + (s[i].unicode() - '0');
        ++i;
        ++n;
    }
    if (count)
        *count = n;
    return n > 0 ? std::optional(v) : std::nullopt;
}

// A stamp's content in milliseconds: m:ss, m:ss.f, m:ss:ff (a colon for the decimal point),
// h:mm:ss.f, with 1 to 3 fraction digits (more are read and rounded).
std::optional<std::int64_t> stampMs(QStringView s)
{
    s = s.trimmed();
    std::int64_t groups[4];
    int n = 0, lastDigits = 0;
    qsizetype i = 0;
    std::optional<std::int64_t> fractionMs;
    while (true) {
        if (n == 4)
            return std::nullopt;
        const auto g = digits(s, i, n == 0 ? 6 : 3, &lastDigits);
        if (!g)
            return std::nullopt;
        groups[n++] = *g;
        if (i == s.size())
            break;
        if (s[i] == QLatin1Char(':')) {
            ++i;
            continue;
        }
        if (s[i] != QLatin1Char('.') && s[i] != QLatin1Char(','))
            return std::nullopt;
        ++i;
        int count = 0;
        const auto f = digits(s, i, 9, &count);
        if (!f || i != s.size())
            return std::nullopt;
        fractionMs = std::llround(double(*f) * 1000.0 / std::pow(10.0, count));
        break;
    }
    if (n < 2)
        return std::nullopt;
    // With no decimal point, a third group after minutes and seconds is the fraction.
    if (!fractionMs && n >= 3)
        fractionMs = groups[--n] * (lastDigits == 1 ? 100 : lastDigits == 2 ? 10 : 1);
    std::int64_t seconds = 0;
    for (int k = 0; k < n; ++k)
        seconds = seconds * 60 + groups[k];
    return seconds * 1000 + fractionMs.value_or(0);
}

// The tag's name when it is an ID tag ([ti:...], [offset: +400]): letters before a colon.
QStringView idTagName(QStringView content)
{
    const qsizetype colon = content.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return {};
    const QStringView name = content.first(colon).trimmed();
    for (const QChar c : name)
        if (!c.isLetter() || c.unicode() > 127)
            return {};
    return name;
}

std::optional<std::int64_t> offsetMs(QStringView value)
{
    value = value.trimmed();
    bool ok = false;
    const qlonglong v = value.toLongLong(&ok);
    // An hour either way is more than any recording needs; beyond it the tag is nonsense.
    if (!ok || v < -3600000 || v > 3600000)
        return std::nullopt;
    return v;
}

// The text with word stamps (<mm:ss.xx> and, as some lyric sites write them, [mm:ss.xx]) taken
// out and its spaces evened.
QString plainText(QStringView text)
{
    // Most lines have no word stamps and single spaces: copied as they are.
    if (!text.contains(QLatin1Char('<')) && !text.contains(QLatin1Char('['))) {
        text = text.trimmed();
        const bool even = !text.contains(QLatin1String("  ")) && !text.contains(QLatin1Char('\t'))
                          && !text.contains(QChar(0x3000));
        return even ? text.toString() : text.toString().simplified();
    }
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('<') || text[i] == QLatin1Char('[')) {
            const QChar closing = text[i] == QLatin1Char('<') ? QLatin1Char('>') : QLatin1Char(']');
            const qsizetype close = text.indexOf(closing, i + 1);
            if (close > i && stampMs(text.sliced(i + 1, close - i - 1))) {
                i = close;
                continue;
            }
        }
        out += text[i];
    }
    return out.simplified();
}

// One line of the file as its stamps and its text (word stamps out, not yet split at a bar).
struct Stamped {
    std::vector<std::int64_t> stamps;
    QString text;
};

// The line's leading stamps and text; nullopt for a line with none (an ID tag, a title, noise).
// An [offset:] tag sets offset.
std::optional<Stamped> readLine(QStringView line, std::int64_t &offset)
{
    Stamped out;
    qsizetype i = 0;
    while (i < line.size() && isSpace(line[i]))
        ++i;
    while (i < line.size() && line[i] == QLatin1Char('[')) {
        const qsizetype close = line.indexOf(QLatin1Char(']'), i + 1);
        if (close < 0)
            break;
        const QStringView content = line.sliced(i + 1, close - i - 1);
        const auto ms = stampMs(content);
        if (!ms) {
            if (out.stamps.empty() && idTagName(content).compare(QLatin1String("offset"), Qt::CaseInsensitive) == 0) {
                if (const auto o = offsetMs(content.sliced(content.indexOf(QLatin1Char(':')) + 1)))
                    offset = *o;
            }
            break;   // an ID tag, or [something] after the stamps that belongs to the text
        }
        out.stamps.push_back(*ms);
        i = close + 1;
        while (i < line.size() && isSpace(line[i]))
            ++i;
    }
    if (out.stamps.empty())
        return std::nullopt;
    out.text = plainText(line.sliced(i));
    return out;
}

struct Entry {
    std::int64_t ms;
    int order;   // in the file: the first of the lines with one stamp is the sentence
    QString text, translation;
};

// A bar parts a sentence from its translation only in a file written that way: most of its lines
// have one. Elsewhere a bar is the text's own.
bool bilingualByBar(const std::vector<Stamped> &lines)
{
    std::size_t texts = 0, barred = 0;
    for (const Stamped &l : lines) {
        if (l.text.isEmpty())
            continue;
        ++texts;
        barred += l.text.contains(QLatin1Char('|'));
    }
    return barred > 0 && barred * 2 >= texts;
}

std::vector<Entry> entriesOf(std::vector<Stamped> lines)
{
    const bool bars = bilingualByBar(lines);
    std::vector<Entry> entries;
    for (Stamped &l : lines) {
        QString text = std::move(l.text), translation;
        if (const qsizetype bar = bars ? text.indexOf(QLatin1Char('|')) : -1; bar >= 0) {
            translation = text.sliced(bar + 1).trimmed();
            text = text.first(bar).trimmed();
            if (text.isEmpty())
                std::swap(text, translation);
        }
        for (const std::int64_t ms : l.stamps)
            entries.push_back({ms, int(entries.size()), text, translation});
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry &a, const Entry &b) { return a.ms != b.ms ? a.ms < b.ms : a.order < b.order; });
    return entries;
}

struct Stamp {
    std::int64_t ms;
    QString text, translation;
};

// One line per stamp: the first text is the sentence, a second one its translation; a stamp with
// no text at all ends the line before it.
std::vector<Stamp> mergeByStamp(const std::vector<Entry> &entries)
{
    std::vector<Stamp> merged;
    for (std::size_t a = 0; a < entries.size();) {
        std::size_t b = a;
        Stamp s{entries[a].ms, {}, {}};
        for (; b < entries.size() && entries[b].ms == entries[a].ms; ++b) {
            const Entry &e = entries[b];
            if (e.text.isEmpty() || e.text == s.text || e.text == s.translation)
                continue;
            if (s.text.isEmpty()) {
                s.text = e.text;
                s.translation = e.translation;
            } else if (s.translation.isEmpty()) {
                s.translation = e.text;
            }
        }
        merged.push_back(std::move(s));
        a = b;
    }
    return merged;
}

// Each stamp's text until the next stamp, the offset applied.
Transcript timed(std::vector<Stamp> merged, std::int64_t offset)
{
    auto seconds = [offset](std::int64_t ms) { return double(std::max<std::int64_t>(0, ms - offset)) / 1000.0; };
    Transcript out;
    for (std::size_t k = 0; k < merged.size(); ++k) {
        if (merged[k].text.isEmpty())
            continue;
        const double start = seconds(merged[k].ms);
        const double end = k + 1 < merged.size() ? seconds(merged[k + 1].ms) : std::numeric_limits<double>::infinity();
        // Lines pulled before the recording's start by the offset all start at 0: only the
        // last of them keeps any time.
        if (end > start)
            out.push_back({start, end, std::move(merged[k].text), std::move(merged[k].translation)});
    }
    return out;
}

}  // namespace

Transcript readLrc(QStringView all)
{
    std::vector<Stamped> lines;
    std::int64_t offset = 0;
    std::size_t stamps = 0;
    forEachLine(all, [&](QStringView line) {
        if (auto l = readLine(line, offset)) {
            stamps += l->stamps.size();
            lines.push_back(std::move(*l));
        }
        return stamps < std::size_t(kMaxEntries);
    });
    return timed(mergeByStamp(entriesOf(std::move(lines))), offset);
}

}  // namespace lesson
