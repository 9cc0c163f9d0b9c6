#pragma once
// The lesson being practised, as one object without widgets: its recording and the length that
// plays, its timed transcript, its sentences (each with an identity that survives the finder's
// refits), the analysis of its sound, dictation mode, the check of a dictation with its notes, and
// the sentence drill. The window shows what this says and hands it what the learner does; tests
// drive it with a stand-in player and no window.
#include "analysis/Analyzer.h"
#include "core/Form1State.h"
#include "lesson/Check.h"
#include "lesson/Companion.h"
#include "lesson/Match.h"
#include "player/PlayableLength.h"
#include "repeat/Drill.h"
#include "repeat/Repeat.h"
#include "session/LessonState.h"

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class DrillTimerQt;

namespace session {

struct Sentence {
    int id = 0;
    repeat::Bounds bounds;
    QString text, translation;   // a timed transcript's line; empty for sentences found in pauses
};

class Lesson : public QObject {
    Q_OBJECT
public:
    // engine: the player as the window has it; the lesson hands out a player that reports the
    // length that plays (player()).
    explicit Lesson(Player &engine, QObject *parent = nullptr);
    ~Lesson() override;   // a check still running is dropped and waited for

    // The values the region and text commands share.
    Form1State st;
    Player &player() { return playable_; }
    repeat::EngineLoop &engineLoop() { return loop_; }
    analysis::Analyzer &analysis() { return *analysis_; }
    repeat::Drill &drill() { return *drill_; }

    // The recording just handed to the player (file: the name opened, before a playlist is read):
    // its transcript read, its sound analysed, what belonged to the lesson before dropped.
    void open(const QString &file);
    // Nothing of the lesson goes on: the drill stops, a check is dropped, the analysis ends.
    void close();
    QString media() const { return media_; }
    // What the bar and the transcript stand for: the player's length once read, else the file's.
    double length() const;

    // The sentences in order: a timed transcript's lines, fitted to the sound, or those found in
    // the pauses.
    const std::vector<Sentence> &sentences() const { return sentences_; }
    std::span<const repeat::Bounds> bounds() const { return bounds_; }
    const std::vector<repeat::Bounds> &boundsList() const { return bounds_; }
    int indexOf(int id) const;   // -1 when no sentence has it
    // The sentence heard at t: the last one started by then (in a pause, the one just heard).
    int heardAt(float t) const;
    bool hasTranscript() const { return transcript_.has_value(); }
    // Sentence i as the repeat region, playing, as F9 does; false when there is no such sentence.
    bool loopSentence(int i);

    // The analysis found these sentences so far (running: more may come). The analysis calls this
    // itself; tests may too.
    void foundSentences(const std::vector<analysis::Sentence> &found, bool running);

    // Dictation mode: the file that remembers it (its state taken now); the mode as switched.
    void rememberDictationIn(const QString &path);
    void setDictation(bool on);
    bool dictation() const { return st.dictation; }

    // The speed: the file that remembers it (the speed it holds answered; 100 without one);
    // the learner's choice, written there.
    int rememberSpeedIn(const QString &path);
    void setSpeed(int hundredths);
    int speed() const { return speed_; }

    // The drill's choices: the file that remembers them (taken now); the learner's choice.
    void rememberDrillIn(const QString &path);
    void setDrillChoices(const repeat::DrillChoices &c);
    // 逐句跟练 on or off; false when it could not start (no sentence found).
    bool toggleDrill();

    // F10: typed checked against the lesson's transcript on a thread of its own. A newer check,
    // or another lesson, drops one still running.
    void check(const QString &typed);
    bool checking() const { return checking_; }
    const lesson::CheckResult &checkResult() const { return result_; }
    // Where the reference's sentences are heard: true while each is matched plainly (a timed
    // transcript's lines always are); otherwise the notes are approximate.
    bool checkMatchedSurely() const { return matchedSurely_; }
    bool checkMatched() const { return matched_; }
    // The reference's sentence (its index) looped where it is heard; false when it is nowhere.
    bool loopChecked(int source);
    // The last check's accuracy per sentence, by identity.
    const std::map<int, int> &notes() const { return notes_; }

    // The monitor's tick, before and after it moves the region: the drill notices what was done
    // behind its back; the length that plays and the transcript follow the player's.
    void beforeTick();
    void afterTick();
    // A damaged file's length that plays, when it is far short of the stated one.
    std::optional<double> playableShort() const { return shownPlayable_; }

    // The lesson as one value, and back.
    LessonState state();
    void restore(const LessonState &s);

signals:
    void opened(const QString &file);
    void framesAdded(int first, int count);
    void lengthChanged();
    void sentencesChanged();
    void drillChanged();
    // Why the drill did not start, or stopped by itself.
    void drillNote(const QString &note);
    void dictationChanged(bool on);
    void checkStarted();
    void checkFinished();
    void notesChanged();
    void playableShortChanged();
    // A restored lesson's speed, for the panel to show and hand to the player.
    void speedRestored(int hundredths);

private:
    void takeSentences();
    void followPlayableLength();
    void tookResult(lesson::CheckResult result, std::vector<lesson::SoundMatch> matches, bool timed);
    void placeNotes();

    PlayableLength playable_;
    analysis::Analyzer *analysis_ = nullptr;
    repeat::EngineLoop loop_;
    std::unique_ptr<DrillTimerQt> drillTimer_;   // before the drill, which it wakes
    std::unique_ptr<repeat::Drill> drill_;
    QString media_;
    QString dictationFile_, speedFile_, drillFile_;
    int speed_ = 100;
    std::optional<lesson::TimedTranscript> transcript_;
    double fittedLength_ = 0;                    // the length the transcript was fitted to
    std::vector<Sentence> sentences_;
    std::vector<analysis::Sentence> found_;      // what the analysis found so far
    bool foundRunning_ = true;                   // ... while it runs on
    std::vector<repeat::Bounds> bounds_;         // the same, as the commands take them
    int nextId_ = 0;
    std::optional<double> shownPlayable_;

    QThreadPool checker_;                        // one thread; a check at a time
    unsigned checkGeneration_ = 0;
    bool checking_ = false;
    lesson::CheckResult result_;
    bool timedReference_ = false;                // the last check's reference: the transcript's lines
    std::vector<lesson::SoundMatch> matches_;    // a plain reference's sentences in the recording
    std::vector<int> matchedIds_;                // ... the identities of the found sentences then
    bool matched_ = false, matchedSurely_ = false;
    std::map<int, int> notes_;
};

}  // namespace session
