/*
 * Turns a LessonState into a JSON object and back. fromJson rejects only an object without a
 * string "media"; any other field that is missing or out of range is dropped or left at its
 * default instead. Sentences travel as [id, start, end] arrays and notes as an object keyed by the
 * id written in decimal.
 */
#include "session/LessonState.h"

#include "player/Speed.h"

#include <QJsonArray>
#include <cmath>

namespace session {

namespace {

// Finite, not negative and under 1e7 seconds; NaN and infinity fail the first test.
bool finiteTime(double t) { return std::isfinite(t) && t >= 0 && t < 1e7; }

}  // namespace

QJsonObject LessonState::toJson() const
{
    QJsonArray list;
    for (const SentenceRef &s : sentences)
        list.append(QJsonArray{s.id, double(s.start), double(s.end)});
    QJsonObject marks;
    // JSON keys must be strings, so each id is written as decimal text and parsed back with toInt
    // on reading.
    for (const auto &[id, percent] : notes)
        marks.insert(QString::number(id), percent);
    return QJsonObject{
        {QStringLiteral("media"), media},
        {QStringLiteral("position"), position},
        {QStringLiteral("start"), double(start)},
        {QStringLiteral("end"), double(end)},
        {QStringLiteral("speed"), speed},
        {QStringLiteral("dictation"), dictation},
        {QStringLiteral("sentences"), list},
        {QStringLiteral("drillSentence"), drillSentence},
        {QStringLiteral("drillPass"), drillPass},
        {QStringLiteral("drill"), QString::fromLatin1(repeat::composeDrill(drillChoices).trimmed())},
        {QStringLiteral("notes"), marks},
    };
}

std::optional<LessonState> LessonState::fromJson(const QJsonObject &o)
{
    if (!o.value(QStringLiteral("media")).isString())
        return std::nullopt;
    LessonState s;
    s.media = o.value(QStringLiteral("media")).toString();
    if (const double p = o.value(QStringLiteral("position")).toDouble(); finiteTime(p))
        s.position = p;
    const double a = o.value(QStringLiteral("start")).toDouble(), b = o.value(QStringLiteral("end")).toDouble();
    // An end of 0 (no region) is taken with any valid start; otherwise start must come before end,
    // so start 5 with end 3 leaves both at 0.
    if (finiteTime(a) && finiteTime(b) && (b == 0 || a < b))
        s.start = float(a), s.end = float(b);
    s.speed = speed::snap(o.value(QStringLiteral("speed")).toInt(speed::kNormal));
    s.dictation = o.value(QStringLiteral("dictation")).toBool();
    for (const QJsonValue &v : o.value(QStringLiteral("sentences")).toArray()) {
        const QJsonArray e = v.toArray();
        // A missing or non-number entry reads as -1, which finiteTime rejects.
        const double from = e.at(1).toDouble(-1), to = e.at(2).toDouble(-1);
        if (e.size() == 3 && e.at(0).isDouble() && finiteTime(from) && finiteTime(to) && from < to)
            s.sentences.push_back({e.at(0).toInt(), float(from), float(to)});
    }
    s.drillSentence = o.value(QStringLiteral("drillSentence")).toInt(-1);
    s.drillPass = std::max(0, o.value(QStringLiteral("drillPass")).toInt());
    s.drillChoices = repeat::parseDrill(o.value(QStringLiteral("drill")).toString().toLatin1());
    const QJsonObject marks = o.value(QStringLiteral("notes")).toObject();
    for (auto it = marks.begin(); it != marks.end(); ++it) {
        bool ok = false;
        const int id = it.key().toInt(&ok);
        // A value that is not an integer reads as -1 and is skipped, as is any percent outside 0
        // to 100.
        const int percent = it.value().toInt(-1);
        if (ok && percent >= 0 && percent <= 100)
            s.notes[id] = percent;
    }
    return s;
}

}  // namespace session
