// SubRip and WebVTT: cues with both times. A cue is found by its timing line, so a missing
// index, a missing blank line or a broken block costs only that block.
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

// Markup the players hide: SRT's <b> <i> <u> <font>, WebVTT's voice, class, styling and
// inline timestamps; ASS-style overrides ({\an8}) found in SRT files too.
QString cueText(const QString &raw, Kind kind)
{
    static const QRegularExpression srtTags(QStringLiteral(R"(<\s*/?\s*(?:b|i|u|font)(?:\s[^>]*)?>|\{\\[^}]*\})"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression vttTags(
        QStringLiteral(R"(</?(?:v|c|i|b|u|ruby|rt|lang)(?:[\s.][^>]*)?>|<\d[\d:.]*>)"));
    QString t = raw;
    t.remove(kind == Kind::Srt ? srtTags : vttTags);
    if (kind == Kind::Vtt) {
        t.replace(QLatin1String("&lt;"), QLatin1String("<"));
        t.replace(QLatin1String("&gt;"), QLatin1String(">"));
        t.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
        t.replace(QLatin1String("&amp;"), QLatin1String("&"));
    }
    return t.simplified();
}

bool isIndex(QStringView line)
{
    line = line.trimmed();
    return !line.isEmpty() && std::all_of(line.begin(), line.end(), [](QChar c) { return c.isDigit(); });
}

Transcript readCues(QStringView all, Kind kind)
{
    Transcript out;
    bool inCue = false, skipping = false;
    QStringList text;
    Line cue;
    auto finish = [&] {
        if (inCue) {
            cue.text = cueText(text.join(QLatin1Char(' ')), kind);
            if (!cue.text.isEmpty() && cue.end > cue.start)
                out.push_back(cue);
        }
        inCue = false;
        text.clear();
    };
    for (qsizetype pos = 0; pos < all.size() && int(out.size()) < kMaxEntries;) {
        qsizetype eol = pos;
        while (eol < all.size() && all[eol] != QLatin1Char('\n') && all[eol] != QLatin1Char('\r'))
            ++eol;
        const QStringView line = all.sliced(pos, eol - pos);
        // CR LF is one line end.
        pos = eol + (eol + 1 < all.size() && all[eol] == QLatin1Char('\r') && all[eol + 1] == QLatin1Char('\n') ? 2 : 1);

        if (line.trimmed().isEmpty()) {
            finish();
            skipping = false;
            continue;
        }
        if (skipping)
            continue;
        if (line.contains(QLatin1String("-->"))) {
            const auto m = timingLine().match(line);
            if (m.hasMatch()) {
                // No blank line after the last cue: its next index is no text of it.
                if (inCue && !text.isEmpty() && isIndex(text.last()))
                    text.removeLast();
                finish();
                inCue = true;
                cue = Line{timeAt(m, 1), timeAt(m, 5), {}, {}};
                continue;
            }
        }
        if (inCue) {
            text << line.toString();
        } else if (kind == Kind::Vtt) {
            // Blocks that are no cues run to the next blank line.
            static const QRegularExpression block(QStringLiteral(R"(^(?:NOTE|STYLE|REGION)(?:\s|$))"));
            if (block.match(line).hasMatch())
                skipping = true;
        }
    }
    finish();
    std::stable_sort(out.begin(), out.end(), [](const Line &a, const Line &b) { return a.start < b.start; });
    return out;
}

}  // namespace

Transcript readSrt(QStringView text) { return readCues(text, Kind::Srt); }
Transcript readVtt(QStringView text) { return readCues(text, Kind::Vtt); }

}  // namespace lesson
