#include "repeat/Drill.h"

#include "player/Player.h"
#include "repeat/Reads.h"

#include <QList>
#include <algorithm>
#include <cmath>
#include <limits>

namespace repeat {

using detail::readDuration;
using detail::readPosition;

namespace {

// The names in our file, in the order of kDrillGaps.
constexpr const char *kGapNames[] = {"0", "0.5x", "1x", "1.5x", "2x", "3s", "5s", "8s"};

// A move of the position this far outside the pass is a seek made by someone else.
constexpr double kStrayBefore = 0.3, kStrayAfter = 0.5;
// The last pass stops this far short of the media's end, where the engine would start the
// media over.
constexpr double kShortOfEnd = 0.05;

bool running(std::optional<int> s)
{
    return s && (*s == PlayStateValue::Playing || *s == PlayStateValue::Buffering);
}

}  // namespace

double gapMs(DrillGap g, double passMs)
{
    switch (g) {
    case DrillGap::None: return 0;
    case DrillGap::Half: return passMs * 0.5;
    case DrillGap::Once: return passMs;
    case DrillGap::OneAndHalf: return passMs * 1.5;
    case DrillGap::Twice: return passMs * 2;
    case DrillGap::Sec3: return 3000;
    case DrillGap::Sec5: return 5000;
    case DrillGap::Sec8: return 8000;
    }
    return passMs;
}

QString gapLabel(DrillGap g)
{
    switch (g) {
    case DrillGap::None: return QStringLiteral("不停顿");
    case DrillGap::Half: return QStringLiteral("停顿 0.5×");
    case DrillGap::Once: return QStringLiteral("停顿 1×");
    case DrillGap::OneAndHalf: return QStringLiteral("停顿 1.5×");
    case DrillGap::Twice: return QStringLiteral("停顿 2×");
    case DrillGap::Sec3: return QStringLiteral("停顿 3 秒");
    case DrillGap::Sec5: return QStringLiteral("停顿 5 秒");
    case DrillGap::Sec8: return QStringLiteral("停顿 8 秒");
    }
    return {};
}

QString passesLabel(int passes)
{
    return passes > 0 ? QStringLiteral("%1 遍").arg(passes) : QStringLiteral("无限");
}

QByteArray composeDrill(const DrillChoices &c)
{
    const QByteArray passes = c.passes > 0 ? QByteArray::number(c.passes) : QByteArrayLiteral("inf");
    return passes + ' ' + kGapNames[int(c.gap)] + '\n';
}

DrillChoices parseDrill(QByteArrayView text)
{
    DrillChoices c;
    const QList<QByteArray> f = text.toByteArray().simplified().split(' ');
    if (!f.isEmpty()) {
        bool ok = false;
        const int n = f[0].toInt(&ok);
        if (f[0] == "inf")
            c.passes = 0;
        else if (ok && n >= 1 && n <= kMaxPasses)
            c.passes = n;
    }
    if (f.size() > 1)
        for (const DrillGap g : kDrillGaps)
            if (f[1] == kGapNames[int(g)])
                c.gap = g;
    return c;
}

Drill::Drill(Form1State &st, Player &mp, EngineLoop &loop, DrillTimer &timer, SentenceList sentences)
    : st_(st), mp_(mp), loop_(loop), timer_(timer), sentences_(std::move(sentences))
{
}

bool Drill::usable(const Bounds &b) const
{
    return std::isfinite(b.start) && std::isfinite(b.end) && b.start >= 0 &&
           f32(double(b.end) - b.start) >= kShortest;
}

int Drill::after(float t) const
{
    const auto s = sentences_();
    for (std::size_t i = 0; i < s.size(); ++i)
        if (usable(s[i]) && s[i].start > t)
            return int(i);
    return -1;
}

int Drill::before(float t) const
{
    const auto s = sentences_();
    for (std::size_t i = s.size(); i-- > 0;)
        if (usable(s[i]) && s[i].start < t)
            return int(i);
    return -1;
}

double Drill::speedNow() const
{
    const auto s = mp_.speed();
    return s && std::isfinite(*s) && *s > 0 ? *s : 1.0;
}

double Drill::endOf(const Bounds &b) const
{
    double e = b.end;
    if (const auto d = readDuration(mp_); d && *d > 0 && e > *d - kShortOfEnd)
        e = std::max(double(b.start), *d - kShortOfEnd);
    return e;
}

void Drill::stopAtEnd(const Bounds &b, int doneBefore)
{
    // With no gap the player goes back for the passes after the first itself, sample to sample.
    straight_ = straightOn();
    const int repeats = !straight_ ? 0 : choices.passes > 0 ? std::max(0, choices.passes - doneBefore - 1) : -1;
    playerStopsAfter_ = repeats < 0 ? std::numeric_limits<int>::max() : doneBefore + repeats + 1;
    mp_.setStopAt(endOf(b), repeats, b.start);
}

double Drill::mediaAt(double nowMs) const
{
    return std::min(passEnd(), anchorMedia_ + (nowMs - anchorMs_) * speed_ / 1000.0);
}

bool Drill::start()
{
    if (active())
        return true;
    const auto s = sentences_();
    const auto p = readPosition(mp_);
    const float at = p ? f32(*p) : 0.0f;
    // The sentence being heard; in a pause the next one; past the last, the last.
    int i = -1;
    for (std::size_t k = 0; k < s.size() && i < 0; ++k)
        if (usable(s[k]) && s[k].start <= at && at < s[k].end)
            i = int(k);
    if (i < 0)
        i = after(at);
    if (i < 0)
        i = before(std::numeric_limits<float>::infinity());
    return startAt(i);
}

bool Drill::startAt(int i)
{
    const auto s = sentences_();
    if (active() || i < 0 || i >= int(s.size()) || !usable(s[std::size_t(i)]))
        return false;
    url_ = mp_.URL().value_or(QString());
    // The drill times the passes itself: the region's loop in the engine would cut them.
    loop_.suspended = true;
    if (loop_.a || loop_.b) {
        mp_.setLoop(std::nullopt, std::nullopt);
        loop_.a = loop_.b = std::nullopt;
    }
    moveTo(i);
    return true;
}

void Drill::stop()
{
    if (active())
        end();
}

void Drill::end()
{
    timer_.cancel();
    mp_.setStopAt(std::nullopt, 0, 0);
    phase_ = Phase::Off;
    pendingNext_ = -1;
    loop_.suspended = false;
    tell();
}

void Drill::moveTo(int index)
{
    const auto s = sentences_();
    if (index < 0 || index >= int(s.size()))
        return;
    index_ = index;
    cur_ = s[std::size_t(index)];
    done_ = 0;
    pendingNext_ = -1;
    st_.StartPos = cur_.start;
    st_.EndPos = cur_.end;
    prepare(timer_.nowMs() + kLeadInMs);
    leadIn_ = true;
    tell();
}

void Drill::prepare(double untilMs)
{
    if (!mp_.playState() || running(mp_.playState()))
        mp_.pause();
    const auto s = sentences_();
    const bool next = pendingNext_ >= 0 && pendingNext_ < int(s.size());
    const Bounds b = next ? s[std::size_t(pendingNext_)] : cur_;
    // The stop before the seek: a stop short of where the seek lands would end playback there.
    stopAtEnd(b, next ? 0 : done_);
    target_ = b.start;
    mp_.setCurrentPosition(target_);
    phase_ = Phase::Gap;
    const double now = timer_.nowMs();
    gapEndMs_ = std::max(untilMs, now + kSettleMs);
    timer_.wakeAfter(std::min(gapEndMs_ - now, kHoldAgainMs));
}

void Drill::goOn()
{
    // After the last pass of a sentence its gap ends on the next one.
    const auto s = sentences_();
    if (pendingNext_ >= 0 && pendingNext_ < int(s.size())) {
        index_ = pendingNext_;
        cur_ = s[std::size_t(pendingNext_)];
        done_ = 0;
        st_.StartPos = cur_.start;
        st_.EndPos = cur_.end;
    }
    pendingNext_ = -1;
    anchorMedia_ = cur_.start;
    play();
}

void Drill::play()
{
    speed_ = speedNow();
    anchorMs_ = timer_.nowMs();
    reopenMs_ = 0;
    mp_.play();
    phase_ = Phase::Pass;
    timeRest();
    tell();
}

void Drill::timeRest()
{
    dueMs_ = anchorMs_ + reopenMs_ + std::max(0.0, (passEnd() - anchorMedia_) / speed_ * 1000.0);
    timer_.wakeAfter(dueMs_ - timer_.nowMs() + (straight_ ? kStraightOnMs : kTailMs));
}

void Drill::passDone(double endedMs)
{
    ++done_;
    const double passMs = (passEnd() - cur_.start) / speed_ * 1000.0;
    if (choices.passes > 0 && done_ >= choices.passes) {
        pendingNext_ = after(cur_.start);
        // After the last sentence the drill ends, paused.
        if (pendingNext_ < 0) {
            mp_.pause();
            end();
            return;
        }
        // No gap: on to the next sentence without a pause, its start sought while its
        // predecessor's end holds the output silent.
        if (straightOn()) {
            const Bounds b = sentences_()[std::size_t(pendingNext_)];
            stopAtEnd(b, 0);
            mp_.setCurrentPosition(b.start);
            goOn();
            return;
        }
    }
    mp_.pause();
    prepare(endedMs + gapMs(choices.gap, passMs));
    leadIn_ = false;
    tell();
}

void Drill::wake()
{
    if (phase_ == Phase::Pass) {
        if (straight_ && done_ + 1 < playerStopsAfter_ && (choices.passes == 0 || done_ + 1 < choices.passes)) {
            // The player has gone back to the start by itself: the next pass is timed from there.
            ++done_;
            anchorMs_ = dueMs_;
            anchorMedia_ = cur_.start;
            reopenMs_ = 0;
            timeRest();
            tell();
            return;
        }
        passDone(dueMs_);
        return;
    }
    if (phase_ != Phase::Gap)
        return;
    check();
    if (phase_ != Phase::Gap)
        return;
    const double now = timer_.nowMs();
    if (now < gapEndMs_ - 0.5) {
        // A long gap: held again, so the player keeps its output open to the end of it.
        mp_.pause();
        timer_.wakeAfter(std::min(gapEndMs_ - now, kHoldAgainMs));
        return;
    }
    // Moved during the gap by someone else: the learner has taken playback in hand.
    const auto p = readPosition(mp_);
    if (p && std::fabs(*p - target_) > kStrayBefore) {
        end();
        return;
    }
    goOn();
}

void Drill::check()
{
    if (!active())
        return;
    const auto url = mp_.URL();
    const auto state = mp_.playState();
    // Another file, none, or stopped: nothing of the drill is left to go on with.
    if (!url || *url != url_ || !state || *state == PlayStateValue::Undefined ||
        *state == PlayStateValue::Transitioning || *state == PlayStateValue::Stopped) {
        end();
        return;
    }
    const double now = timer_.nowMs();
    if (phase_ != Phase::Pass) {
        // Played on by someone else: the monitor loops the sentence from here.
        if (running(state))
            end();
        return;
    }
    if (*state == PlayStateValue::Paused) {
        // Paused by someone else: held, as by F4.
        anchorMedia_ = mediaAt(now);
        heldAtMs_ = now;
        phase_ = Phase::HeldPass;
        timer_.cancel();
        tell();
        return;
    }
    if (const auto p = readPosition(mp_); p && (*p < cur_.start - kStrayBefore || *p > passEnd() + kStrayAfter)) {
        end();
        return;
    }
    // Another speed: the rest of the pass timed at it.
    if (const double sp = speedNow(); sp != speed_) {
        anchorMedia_ = mediaAt(now);
        anchorMs_ = now;
        speed_ = sp;
        timeRest();
    }
    // A gap or fewer passes chosen while the player goes back by itself: it stops at this pass's
    // end instead, and the drill goes on from there as now chosen.
    if (straight_ && (!straightOn() || (choices.passes > 0 && choices.passes < playerStopsAfter_))) {
        mp_.setStopAt(passEnd(), 0, cur_.start);
        straight_ = false;
        playerStopsAfter_ = done_ + 1;
        timeRest();
    }
}

bool Drill::pauseKey()
{
    const double now = timer_.nowMs();
    switch (phase_) {
    case Phase::Off:
        return false;
    case Phase::Pass:
        mp_.pause();
        anchorMedia_ = mediaAt(now);
        heldAtMs_ = now;
        phase_ = Phase::HeldPass;
        timer_.cancel();
        break;
    case Phase::Gap:
        phase_ = Phase::HeldGap;
        heldAtMs_ = now;
        timer_.cancel();
        break;
    case Phase::HeldPass:
        // A short hold goes on on the very sample; after a long one the player may have closed
        // its output and goes on a little before where it held: the pass is timed from there.
        if (now - heldAtMs_ >= kHoldAgainMs)
            if (const auto p = readPosition(mp_); p && *p < anchorMedia_ && *p >= cur_.start)
                anchorMedia_ = *p;
        play();
        if (now - heldAtMs_ >= kHoldAgainMs) {
            reopenMs_ = kReopenMs;
            timeRest();
        }
        break;
    case Phase::HeldGap:
        // Ready: the next pass at once, from the start sought when the gap began.
        goOn();
        if (now - heldAtMs_ >= kHoldAgainMs) {
            reopenMs_ = kReopenMs;
            timeRest();
        }
        break;
    }
    tell();
    return true;
}

// Nothing in that direction: the drill stays where it is.
bool Drill::next()
{
    if (!active())
        return false;
    moveTo(after(cur_.start));
    return true;
}

bool Drill::previous()
{
    if (!active())
        return false;
    moveTo(before(cur_.start));
    return true;
}

bool Drill::heard()
{
    if (!active())
        return false;
    // The drill's sentence is kept where the list has it (follow()), its ends as refitted.
    moveTo(index_);
    return true;
}

bool Drill::follow(const std::function<int(int)> &newIndexOf)
{
    if (!active())
        return true;
    const auto s = sentences_();
    const int at = newIndexOf(index_);
    if (at < 0 || at >= int(s.size()) || !usable(s[std::size_t(at)])) {
        end();
        return false;
    }
    if (pendingNext_ >= 0) {
        const int next = newIndexOf(pendingNext_);
        pendingNext_ = next >= 0 && next < int(s.size()) ? next : after(s[std::size_t(at)].start);
    }
    index_ = at;
    const Bounds b = s[std::size_t(at)];
    const bool moved = b.start != cur_.start || b.end != cur_.end;
    cur_ = b;
    st_.StartPos = cur_.start;
    st_.EndPos = cur_.end;
    switch (phase_) {
    case Phase::Pass:
        // The pass goes on to the sentence's new end, where the player now stops it.
        if (moved) {
            stopAtEnd(cur_, done_);
            timeRest();
        }
        break;
    case Phase::HeldPass:
        if (moved)
            stopAtEnd(cur_, done_);
        break;
    case Phase::Gap:
    case Phase::HeldGap: {
        // The pass to come starts where its sentence now starts.
        const bool next = pendingNext_ >= 0;
        const Bounds to = next ? s[std::size_t(pendingNext_)] : cur_;
        if (to.start != target_ || moved) {
            stopAtEnd(to, next ? 0 : done_);
            target_ = to.start;
            mp_.setCurrentPosition(target_);
        }
        break;
    }
    case Phase::Off:
        break;
    }
    tell();
    return true;
}

bool Drill::goTo(int index)
{
    if (!active())
        return false;
    const auto s = sentences_();
    while (index >= 0 && index < int(s.size()) && !usable(s[std::size_t(index)]))
        ++index;
    if (index >= 0 && index < int(s.size()))
        moveTo(index);
    return true;
}

bool Drill::restartPass()
{
    if (!active())
        return false;
    pendingNext_ = -1;
    st_.StartPos = cur_.start;
    st_.EndPos = cur_.end;
    prepare(timer_.nowMs());
    leadIn_ = true;
    tell();
    return true;
}

bool Drill::endPass()
{
    if (!active())
        return false;
    if (phase_ == Phase::Pass)
        passDone(std::min(dueMs_, timer_.nowMs()));
    return true;
}

QString Drill::statusText() const
{
    if (!active())
        return {};
    // In a gap, the pass just heard; before a pass (or in it), that pass.
    const bool before = leadIn_ || phase_ == Phase::Pass || phase_ == Phase::HeldPass;
    const int pass = before ? done_ + 1 : done_;
    QString t = choices.passes > 0 ? QStringLiteral("第 %1/%2 遍").arg(pass).arg(choices.passes)
                                   : QStringLiteral("第 %1 遍").arg(pass);
    t += QStringLiteral(" · 第 %1/%2 句").arg(index_ + 1).arg(sentences_().size());
    if (held())
        t += QStringLiteral(" · 已暂停");
    else if (phase_ == Phase::Gap && !leadIn_)
        t += QStringLiteral(" · 停顿");
    return t;
}

void Drill::tell()
{
    if (changed)
        changed();
}

}  // namespace repeat
