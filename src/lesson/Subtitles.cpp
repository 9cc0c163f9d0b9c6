// SubRip and WebVTT: cues with both times. A cue is found by its timing line, so a missing
// index, a missing blank line or a broken block costs only that block.
#include "lesson/LineSplit.h"
#include "lesson/Readers.h"

#include <QRegularExpression>
#include <algorithm>

namespace lesson {

namespace {

enum class Kind { Srt, Vtt };

// "[h:]mm:ss[.,]mmm --> [h:]mm:ss[.,]mmm", anything after it (cue settings, SRT's coordinates) ignored.
const QRegularExpression &timingLine()
{
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(?:(\d{1,3}):)?(\d{1,2}):(\d{1,2})(?:[.,](\d{1,3}))?\s*-+>\s*(?:(\d{1,3}):)?(\d{1,2}):(\d{1,2})(?:[.,](\d{1,3}))?(?:\s|$))"));
    return re;
}

double timeAt(const QRegularExpressionMatch &m, int first)
{
    const double h = m.capturedView(first).toInt();
    const double mi = m.capturedView(first + 1).toInt();
    const double s = m.capturedView(first + 2).toInt();
    const QStringView f = m.capturedView(first + 3);
    double frac = 0;
    if (!f.isEmpty())
        frac = f.toInt() / (f.size() == 1 ? 10.0 : f.size() == 2 ? 100.0 : 1000.0);
    return h * 3600 + mi * 60 + s + frac;
}

// The character references captions use; an unknown name stays as it is written.
struct Named {
    const char *name;
    char16_t ch;   // 0: nothing (a direction mark, which shows nothing)
};
constexpr Named kNamed[] = {
    {"amp", u'&'},      {"lt", u'<'},       {"gt", u'>'},       {"quot", u'"'},     {"apos", u'\''},
    {"nbsp", u' '},     {"lrm", 0},         {"rlm", 0},         {"zwj", 0},         {"zwnj", 0},
    {"hellip", 0x2026}, {"mdash", 0x2014},  {"ndash", 0x2013},  {"lsquo", 0x2018},  {"rsquo", 0x2019},
    {"ldquo", 0x201C},  {"rdquo", 0x201D},  {"laquo", 0x00AB},  {"raquo", 0x00BB},  {"copy", 0x00A9},
    {"reg", 0x00AE},    {"trade", 0x2122},  {"shy", 0},         {"iexcl", 0x00A1},  {"iquest", 0x00BF},
};

// &name; and &#n; / &#xh; as the characters they stand for.
QString withReferences(QStringView t)
{
    if (!t.contains(QLatin1Char('&')))
        return t.toString();
    QString out;
    out.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        const qsizetype semi = t[i] == QLatin1Char('&') ? t.indexOf(QLatin1Char(';'), i + 1) : -1;
        if (semi > i + 1 && semi - i <= 10) {
            const QStringView ref = t.sliced(i + 1, semi - i - 1);
            if (ref.startsWith(QLatin1Char('#'))) {
                bool ok = false;
                const bool hex = ref.size() > 1 && (ref[1] == QLatin1Char('x') || ref[1] == QLatin1Char('X'));
                const uint code = ref.sliced(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
                if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
                    if (code != 0x200E && code != 0x200F)
                        out += QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
                    i = semi;
                    continue;
                }
            } else {
                const auto *n = std::find_if(std::begin(kNamed), std::end(kNamed),
                                             [ref](const Named &k) { return ref == QLatin1String(k.name); });
                if (n != std::end(kNamed)) {
                    if (n->ch)
                        out += QChar(n->ch);
                    i = semi;
                    continue;
                }
            }
        }
        out += t[i];
    }
    return out;
}

// Markup the players hide: SRT's <b> <i> <u> <font>, WebVTT's voice, class, styling and inline
// timestamps, ASS-style overrides ({\an8}) found in SRT files too; ruby readings (<rt>, <rp>)
// with what they say, for they are no words of the sentence.
QString lineText(QStringView raw, Kind kind)
{
    static const QRegularExpression ruby(QStringLiteral(R"(<(rt|rp)(?:[\s.][^>]*)?>.*?</\1\s*>)"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression srtTags(
        QStringLiteral(R"(<\s*/?\s*(?:b|i|u|font|ruby|rt|rp)(?:\s[^>]*)?>|\{\\[^}]*\})"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression vttTags(
        QStringLiteral(R"(</?(?:v|c|i|b|u|ruby|rt|rp|lang)(?:[\s.][^>]*)?>|<\d[\d:.]*>)"));
    QString t = raw.toString();
    if (t.contains(QLatin1Char('<')) || t.contains(QLatin1Char('{'))) {
        t.remove(ruby);
        t.remove(kind == Kind::Srt ? srtTags : vttTags);
    }
    if (kind == Kind::Vtt)
        t = withReferences(t);
    return t.simplified();
}

bool isIndex(QStringView line)
{
    line = line.trimmed();
    return !line.isEmpty() && std::all_of(line.begin(), line.end(), [](QChar c) { return c.isDigit(); });
}

struct Cue {
    double start = 0, end = 0;
    QStringList lines;   // as shown, markup out, blank lines dropped
};

// now is before with more words (or, in a script without spaces, more characters) after it.
bool grows(const QString &before, const QString &now)
{
    return !before.isEmpty() && now.size() > before.size() && now.startsWith(before)
           && (now[before.size()].isSpace() || before.back().unicode() >= 0x2E80);
}

// Where a cue's line stands to the cue before it: shown there already, shown there with fewer
// words (the line being spoken), or new.
enum class Seen { Before, Growing, New };
Seen seenIn(const QStringList &before, const QString &line)
{
    if (before.contains(line))
        return Seen::Before;
    return std::any_of(before.begin(), before.end(), [&line](const QString &b) { return grows(b, line); })
               ? Seen::Growing : Seen::New;
}

// Rolling captions (a video's automatic ones) show each line again and again: alone as it is
// spoken, a word at a time, then above the next line, often with a cue of a few milliseconds
// between. A file is rolling when most cues show something the cue before them showed.
bool rolling(const std::vector<Cue> &cues)
{
    if (cues.size() < 3)
        return false;
    std::size_t repeats = 0;
    for (std::size_t k = 1; k < cues.size(); ++k)
        repeats += std::any_of(cues[k].lines.begin(), cues[k].lines.end(),
                               [&](const QString &l) { return seenIn(cues[k - 1].lines, l) != Seen::New; });
    return repeats * 2 >= cues.size();
}

// Each line once, from the cue that first shows it to the last that adds to it: what was spoken.
std::vector<Cue> spokenLines(const std::vector<Cue> &cues)
{
    static const QStringList none;
    std::vector<Cue> out;
    const QStringList *before = &none;
    for (const Cue &c : cues) {
        for (const QString &line : c.lines) {
            switch (seenIn(*before, line)) {
            case Seen::Before:
                break;
            case Seen::Growing: {
                // The line it grows is one of the last few taken.
                const auto it = std::find_if(out.rbegin(), out.rend(), [&line](const Cue &o) { return grows(o.lines.first(), line); });
                if (it != out.rend() && it - out.rbegin() < 4) {
                    it->lines.first() = line;
                    it->end = std::max(it->end, c.end);
                    break;
                }
                [[fallthrough]];
            }
            case Seen::New:
                out.push_back({c.start, c.end, {line}});
                break;
            }
        }
        before = &c.lines;
    }
    return out;
}

std::vector<Cue> readRawCues(QStringView all, Kind kind)
{
    std::vector<Cue> cues;
    bool inCue = false, skipping = false;
    forEachLine(all, [&](QStringView line) {
        if (line.trimmed().isEmpty()) {
            // An empty line ends a WebVTT cue (one with a space in it is part of it); in SubRip
            // only the next timing line does, for writers leave blank lines inside a cue.
            if (kind == Kind::Vtt && line.isEmpty())
                inCue = false;
            skipping = false;
            return true;
        }
        if (skipping)
            return true;
        if (line.contains(QLatin1String("-->"))) {
            const auto m = timingLine().match(line);
            if (m.hasMatch()) {
                // No blank line after the last cue: its next index is no text of it.
                if (inCue && !cues.back().lines.isEmpty() && isIndex(cues.back().lines.last()))
                    cues.back().lines.removeLast();
                inCue = true;
                cues.push_back({timeAt(m, 1), timeAt(m, 5), {}});
                return int(cues.size()) <= kMaxEntries;
            }
        }
        if (inCue) {
            cues.back().lines << line.toString();
        } else if (kind == Kind::Vtt) {
            // Blocks that are no cues run to the next blank line.
            static const QRegularExpression block(QStringLiteral(R"(^(?:NOTE|STYLE|REGION)(?:\s|$))"));
            if (block.match(line).hasMatch())
                skipping = true;
        }
        return true;
    });
    if (int(cues.size()) > kMaxEntries)
        cues.pop_back();
    // The markup out of each line; a line left empty is no line.
    for (Cue &c : cues) {
        for (QString &l : c.lines)
            l = lineText(l, kind);
        c.lines.removeAll(QString());
    }
    return cues;
}

Transcript readCues(QStringView all, Kind kind)
{
    std::vector<Cue> cues = readRawCues(all, kind);
    std::stable_sort(cues.begin(), cues.end(), [](const Cue &a, const Cue &b) { return a.start < b.start; });
    if (rolling(cues))
        cues = spokenLines(cues);
    Transcript out;
    for (const Cue &c : cues) {
        const QString text = c.lines.join(QLatin1Char(' '));
        if (!text.isEmpty() && c.end > c.start)
            out.push_back({c.start, c.end, text, {}});
    }
    return out;
}

}  // namespace

Transcript readSrt(QStringView text) { return readCues(text, Kind::Srt); }
Transcript readVtt(QStringView text) { return readCues(text, Kind::Vtt); }

}  // namespace lesson
