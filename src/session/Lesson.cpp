#include "session/Lesson.h"

#include "codec/TextCodec.h"
#include "core/WholeFile.h"
#include "lesson/Reference.h"
#include "lesson/Refine.h"
#include "media/Media.h"
#include "player/Speed.h"
#include "session/DrillTimerQt.h"
#include "session/SentenceIds.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <limits>

namespace session {

namespace {

// A transcript this large is no lesson's; reading it would keep the learner waiting.
constexpr qint64 kMaxReferenceBytes = qint64(32) * 1024 * 1024;

// Our own small files: one line each. Nothing is reported: a file that cannot be written keeps
// what it held, and the choice is simply not remembered.
QByteArray readSmall(const QString &path)
{
    QFile f(path);
    if (path.isEmpty() || !QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return {};
    return f.read(64);
}

void writeSmall(const QString &path, const QByteArray &bytes)
{
    if (!path.isEmpty())
        core::writeWholeFile(path, bytes);
}

// The plain reference as the check reads it: the lesson's companion text as it is on disk now.
struct PlainReference {
    std::vector<QString> sentences;
    lesson::CheckProblem problem = lesson::CheckProblem::None;
    QString why;
};

PlainReference readPlainReference(const QString &path)
{
    PlainReference r;
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.exists())
        return r;
    QFile f(path);
    if (!fi.isFile()) {
        r.problem = lesson::CheckProblem::Unreadable;
        r.why = QStringLiteral("不是普通文件");
    } else if (fi.size() > kMaxReferenceBytes) {
        r.problem = lesson::CheckProblem::TooLong;
    } else if (!f.open(QIODevice::ReadOnly)) {
        r.problem = lesson::CheckProblem::Unreadable;
        r.why = f.errorString();
    } else {
        const QByteArray bytes = f.readAll();
        if (f.error() != QFileDevice::NoError) {
            r.problem = lesson::CheckProblem::Unreadable;
            r.why = f.errorString();
        } else {
            r.sentences = lesson::splitSentences(codec::decodeFile(bytes, path).text);
        }
    }
    return r;
}

}  // namespace

Lesson::Lesson(Player &engine, QObject *parent) : QObject(parent), playable_(engine)
{
    checker_.setMaxThreadCount(1);
    analysis_ = new analysis::Analyzer(this);
    connect(analysis_, &analysis::Analyzer::framesAdded, this, [this](int first, int count) {
        emit framesAdded(first, count);
        // The transcript's last line ends with the recording, whose length the first frames bring.
        if (transcript_ && fittedLength_ != length())
            takeSentences();
    });
    connect(analysis_, &analysis::Analyzer::sentencesChanged, this,
            [this] { foundSentences(analysis_->sentences(), analysis_->running()); });
    connect(analysis_, &analysis::Analyzer::finished, this, [this](bool readable) {
        if (readable)
            playable_.setDecodedLength(analysis_->lengthSeconds());
        followPlayableLength();
        emit lengthChanged();
        // Every line fitted to the whole recording's sound.
        foundSentences(analysis_->sentences(), false);
    });
    drillTimer_ = std::make_unique<DrillTimerQt>([this] { drill_->wake(); });
    drill_ = std::make_unique<repeat::Drill>(st, playable_, loop_, *drillTimer_, [this] { return bounds(); });
    drill_->changed = [this] { emit drillChanged(); };
}

Lesson::~Lesson()
{
    drill_->changed = {};
    ++checkGeneration_;
    checker_.clear();
    checker_.waitForDone();
}

double Lesson::length() const
{
    return st.MediaLen > 0 ? double(st.MediaLen) : analysis_->lengthSeconds();
}

void Lesson::open(const QString &file)
{
    // Another recording: its drill, sentences and check are not this one's.
    drill_->stop();
    media_ = file;
    ++checkGeneration_;
    checker_.clear();
    checking_ = false;
    result_ = {};
    matches_.clear();
    matchedIds_.clear();
    matched_ = matchedSurely_ = false;
    notes_.clear();
    emit notesChanged();
    sentences_.clear();
    bounds_.clear();
    found_.clear();
    foundRunning_ = true;
    nextId_ = 0;
    // The file the player was given: a .ram playlist is read once, by the player.
    const QString path = playable_.sourceFile();
    // The timed transcript beside the file opened, or beside the file a playlist names. Read whole
    // now: deleted or changed later, it changes nothing.
    transcript_.reset();
    QString lyrics = lesson::findTimedTranscript(file);
    if (lyrics.isEmpty() && !path.isEmpty() && path != file)
        lyrics = lesson::findTimedTranscript(path);
    if (!lyrics.isEmpty())
        transcript_ = lesson::readTimedTranscript(lyrics);
    analysis_->start(path);
    takeSentences();
    emit opened(file);
}

void Lesson::close()
{
    drill_->stop();
    ++checkGeneration_;
    checker_.clear();
    checking_ = false;
    analysis_->clear();
}

void Lesson::foundSentences(const std::vector<analysis::Sentence> &found, bool running)
{
    found_ = found;
    foundRunning_ = running;
    takeSentences();
}

void Lesson::takeSentences()
{
    lesson::Transcript lines;
    if (transcript_) {
        fittedLength_ = length();
        lines = lesson::fitToMedia(transcript_->lines, fittedLength_);
        // While the analysis runs, what lies before the last sentence found is known.
        const double known = !foundRunning_ ? std::numeric_limits<double>::infinity()
                             : found_.empty() ? 0.0
                                              : found_.back().to;
        if (transcript_->endsFromNextLine)
            lines = lesson::fitToSound(lines, found_, known);
    } else {
        for (const analysis::Sentence &s : found_)
            lines.push_back({s.from, s.to, {}, {}});
    }
    std::vector<repeat::Bounds> fresh;
    fresh.reserve(lines.size());
    for (const lesson::Line &l : lines)
        fresh.push_back({repeat::f32(l.start), repeat::f32(l.end)});
    std::vector<int> oldIds;
    oldIds.reserve(sentences_.size());
    for (const Sentence &s : sentences_)
        oldIds.push_back(s.id);
    std::vector<int> ids;
    if (transcript_) {
        // A line is itself whatever its fitted ends: its place in the transcript.
        for (std::size_t i = 0; i < fresh.size(); ++i)
            ids.push_back(int(i));
    } else {
        ids = carryIds(bounds_, oldIds, fresh, nextId_);
    }
    if (fresh.size() == bounds_.size() && ids.size() == sentences_.size() &&
        std::equal(fresh.begin(), fresh.end(), bounds_.begin(),
                   [](const repeat::Bounds &a, const repeat::Bounds &b) { return a.start == b.start && a.end == b.end; }) &&
        ids == oldIds)
        return;

    std::map<int, int> newIndexOfId;

    std::vector<Sentence> next;
    next.reserve(fresh.size());
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        next.push_back({ids[i], fresh[i], lines[i].text, lines[i].translation});
        newIndexOfId[ids[i]] = int(i);
    }
    sentences_ = std::move(next);
    bounds_ = std::move(fresh);

    // The drill follows its sentence by identity through the refit.
    const bool kept = drill_->follow([&](int oldIndex) {
        if (oldIndex < 0 || oldIndex >= int(oldIds.size()))
            return -1;
        const auto it = newIndexOfId.find(oldIds[std::size_t(oldIndex)]);
        return it == newIndexOfId.end() ? -1 : it->second;
    });
    if (!kept)
        emit drillNote(QStringLiteral("这一句已不在句子列表中，逐句跟练已停止"));
    emit sentencesChanged();
}

int Lesson::indexOf(int id) const
{
    for (std::size_t i = 0; i < sentences_.size(); ++i)
        if (sentences_[i].id == id)
            return int(i);
    return -1;
}

int Lesson::heardAt(float t) const
{
    const auto after = std::upper_bound(bounds_.begin(), bounds_.end(), t,
                                        [](float v, const repeat::Bounds &b) { return v < b.start; });
    return int(after - bounds_.begin()) - 1;
}

bool Lesson::loopSentence(int i)
{
    return repeat::LoopSentence(st, playable_, bounds(), i);
}

void Lesson::rememberDictationIn(const QString &path)
{
    dictationFile_ = path;
    st.dictation = readSmall(path).trimmed() == "1";
    emit dictationChanged(st.dictation);
}

void Lesson::setDictation(bool on)
{
    if (on == st.dictation)
        return;
    st.dictation = on;
    writeSmall(dictationFile_, on ? QByteArrayLiteral("1\n") : QByteArrayLiteral("0\n"));
    emit dictationChanged(on);
}

int Lesson::rememberSpeedIn(const QString &path)
{
    speedFile_ = path;
    // Whatever the file holds that is not a speed of ours leaves the media's own; the next change
    // writes the file afresh.
    speed_ = speed::parse(readSmall(path)).value_or(speed::kNormal);
    return speed_;
}

void Lesson::setSpeed(int hundredths)
{
    speed_ = hundredths;
    writeSmall(speedFile_, speed::compose(hundredths));
}

void Lesson::rememberDrillIn(const QString &path)
{
    drillFile_ = path;
    drill_->choices = repeat::parseDrill(readSmall(path));
    emit drillChanged();
}

void Lesson::setDrillChoices(const repeat::DrillChoices &c)
{
    drill_->choices = c;
    writeSmall(drillFile_, repeat::composeDrill(c));
}

bool Lesson::toggleDrill()
{
    bool started = true;
    if (drill_->active()) {
        drill_->stop();
    } else if (!drill_->start()) {
        started = false;
        emit drillNote(QStringLiteral("没有找到句子，逐句跟练未开始"));
    }
    emit drillChanged();
    return started;
}

void Lesson::check(const QString &typed)
{
    const unsigned generation = ++checkGeneration_;
    checker_.clear();
    checking_ = true;
    emit checkStarted();
    // The reference: the timed transcript's lines, as the sentences are; else the lesson's
    // companion text, read from disk as it is now (never the pane), on the checker's thread.
    const bool timed = transcript_.has_value();
    std::vector<QString> lines;
    if (timed)
        lines = lesson::referenceOf(lesson::fitToMedia(transcript_->lines, fittedLength_));
    const QString companion = timed || media_.isEmpty() ? QString() : media::companionText(media_);
    std::vector<double> durations;
    std::vector<int> ids;
    if (!timed)
        for (const Sentence &s : sentences_) {
            durations.push_back(double(s.bounds.end) - s.bounds.start);
            ids.push_back(s.id);
        }
    checker_.start([this, generation, timed, lines = std::move(lines), companion, typed, durations = std::move(durations),
                    ids = std::move(ids)]() mutable {
        lesson::CheckResult result;
        std::vector<lesson::SoundMatch> matches;
        if (timed) {
            result = lesson::checkDictation(lines, typed);
        } else {
            PlainReference ref = readPlainReference(companion);
            if (ref.problem != lesson::CheckProblem::None) {
                result.problem = ref.problem;
                result.why = ref.why;
            } else {
                result = lesson::checkDictation(ref.sentences, typed);
                std::vector<int> syllables;
                for (const QString &s : ref.sentences)
                    syllables.push_back(lesson::syllables(s));
                matches = lesson::matchToSound(syllables, durations);
            }
        }
        QMetaObject::invokeMethod(
            this,
            [this, generation, result = std::move(result), matches = std::move(matches), timed, ids = std::move(ids)]() mutable {
                if (generation != checkGeneration_)
                    return;
                matchedIds_ = std::move(ids);
                tookResult(std::move(result), std::move(matches), timed);
            },
            Qt::QueuedConnection);
    });
}

void Lesson::tookResult(lesson::CheckResult result, std::vector<lesson::SoundMatch> matches, bool timed)
{
    checking_ = false;
    result_ = std::move(result);
    timedReference_ = timed;
    matches_ = std::move(matches);
    matched_ = timed;
    matchedSurely_ = timed;
    if (!timed) {
        bool all = true, any = false;
        for (const lesson::SentenceMarks &s : result_.sentences) {
            const lesson::SoundMatch m = std::size_t(s.source) < matches_.size() ? matches_[std::size_t(s.source)]
                                                                                 : lesson::SoundMatch{};
            any = any || m.first >= 0;
            all = all && m.first >= 0 && m.sure;
        }
        matched_ = any;
        matchedSurely_ = any && all;
    }
    placeNotes();
    emit checkFinished();
    emit notesChanged();
}

void Lesson::placeNotes()
{
    notes_.clear();
    for (const lesson::SentenceMarks &s : result_.sentences) {
        if (!s.scored())
            continue;   // not yet dictated: no note
        if (timedReference_) {
            notes_[s.source] = s.percent();
            continue;
        }
        if (std::size_t(s.source) >= matches_.size())
            continue;
        const lesson::SoundMatch m = matches_[std::size_t(s.source)];
        if (m.first >= 0 && std::size_t(m.first) < matchedIds_.size())
            notes_[matchedIds_[std::size_t(m.first)]] = s.percent();
    }
}

bool Lesson::loopChecked(int source)
{
    if (timedReference_)
        return loopSentence(indexOf(source));
    if (source < 0 || std::size_t(source) >= matches_.size())
        return false;
    const lesson::SoundMatch m = matches_[std::size_t(source)];
    if (m.first < 0 || std::size_t(m.first + m.count) > matchedIds_.size())
        return false;
    const int first = indexOf(matchedIds_[std::size_t(m.first)]);
    const int last = indexOf(matchedIds_[std::size_t(m.first + m.count - 1)]);
    if (first < 0 || last < first)
        return false;
    if (first == last)
        return loopSentence(first);
    // Heard as two sentences: the region spans both.
    const repeat::Bounds both{bounds_[std::size_t(first)].start, bounds_[std::size_t(last)].end};
    return repeat::LoopSentence(st, playable_, std::span<const repeat::Bounds>(&both, 1), 0);
}

void Lesson::beforeTick()
{
    // First, so a drill that has lost its playback gives the region back to this very tick.
    drill_->check();
}

void Lesson::afterTick()
{
    // The transcript's last line ends with the recording, whose length the player reads once.
    if (transcript_ && fittedLength_ != length())
        takeSentences();
    followPlayableLength();
}

void Lesson::followPlayableLength()
{
    const std::optional<double> len = playable_.cutShort();
    if (len == shownPlayable_)
        return;
    shownPlayable_ = len;
    if (len) {
        st.MediaLen = repeat::f32(*len);
        // An end point past the sound (the default one of the stated length) becomes the default
        // end point of the length that plays; a region wholly past it, the whole of it.
        const float end = repeat::f32(*len - 0.03);
        if (st.EndPos > end) {
            st.EndPos = end;
            if (st.StartPos >= st.EndPos)
                st.StartPos = 0;
        }
    }
    emit playableShortChanged();
}

LessonState Lesson::state()
{
    LessonState s;
    s.media = media_;
    if (const auto p = playable_.currentPosition(); p && std::isfinite(*p))
        s.position = *p;
    s.start = st.StartPos;
    s.end = st.EndPos;
    s.speed = speed_;
    s.dictation = st.dictation;
    for (const Sentence &x : sentences_)
        s.sentences.push_back({x.id, x.bounds.start, x.bounds.end});
    if (drill_->active() && drill_->sentenceIndex() >= 0 && std::size_t(drill_->sentenceIndex()) < sentences_.size())
        s.drillSentence = sentences_[std::size_t(drill_->sentenceIndex())].id;
    s.drillChoices = drill_->choices;
    s.notes = notes_;
    return s;
}

void Lesson::restore(const LessonState &s)
{
    setDictation(s.dictation);
    setDrillChoices(s.drillChoices);
    if (s.speed != speed_) {
        setSpeed(s.speed);
        emit speedRestored(s.speed);
    }
    // Sentences found before, with their identities, stand until the analysis refits them.
    if (!transcript_ && sentences_.empty() && !s.sentences.empty()) {
        for (const LessonState::SentenceRef &r : s.sentences) {
            sentences_.push_back({r.id, {r.start, r.end}, {}, {}});
            bounds_.push_back({r.start, r.end});
            nextId_ = std::max(nextId_, r.id + 1);
        }
        emit sentencesChanged();
    }
    st.StartPos = s.start;
    st.EndPos = s.end;
    playable_.setCurrentPosition(s.position);
    notes_ = s.notes;
    emit notesChanged();
    if (const int i = indexOf(s.drillSentence); i >= 0)
        drill_->startAt(i);
    emit drillChanged();
}

}  // namespace session
