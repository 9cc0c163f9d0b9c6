#pragma once
// What a lesson is at a moment, as one value: enough to bring the lesson back as it was left.
#include "repeat/Drill.h"

#include <QJsonObject>
#include <QString>
#include <map>
#include <optional>
#include <vector>

namespace session {

struct LessonState {
    QString media;               // the file opened
    double position = 0;         // seconds into the recording
    float start = 0, end = 0;    // the repeat region (end 0: not set)
    int speed = 100;             // hundredths
    bool dictation = false;

    struct SentenceRef {
        int id = 0;
        float start = 0, end = 0;
        bool operator==(const SentenceRef &) const = default;
    };
    std::vector<SentenceRef> sentences;

    // The drill, where it was: its sentence by identity (-1: not running) and the passes heard.
    int drillSentence = -1;
    int drillPass = 0;
    repeat::DrillChoices drillChoices;

    // The last check's accuracy per sentence, by identity.
    std::map<int, int> notes;

    bool operator==(const LessonState &) const = default;

    QJsonObject toJson() const;
    // nullopt for anything that is not a lesson's state; values out of range are left out.
    static std::optional<LessonState> fromJson(const QJsonObject &o);
};

}  // namespace session
