#include "analysis/Analyzer.h"

#include "analysis/Decode.h"

#include <QFileInfo>
#include <chrono>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace analysis {

namespace {

using Clock = std::chrono::steady_clock;
// Frames reach the window at most this often, so that drawing them stays a small share of its time;
// the first ones soon after the start, so that the learner sees the bar begin to fill.
constexpr auto kFirstChunk = std::chrono::milliseconds(40);
constexpr auto kChunkEvery = std::chrono::milliseconds(150);
// The sentences found so far are looked for again this often while the file is decoded, and
// never more than a small share of the decoding's time: a long file's look takes longer.
constexpr auto kSentencesEvery = std::chrono::milliseconds(1000);
constexpr int kLookShare = 20;   // at most one part in this many

}  // namespace

struct Analyzer::Job {
    unsigned generation = 0;
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    std::thread thread;
};

Analyzer::Analyzer(QObject *parent) : QObject(parent) {}

Analyzer::~Analyzer()
{
    for (auto &j : jobs_)
        j->cancel = true;
    reap(true);
}

void Analyzer::reap(bool all)
{
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        if (all || (*it)->done) {
            if ((*it)->thread.joinable())
                (*it)->thread.join();
            it = jobs_.erase(it);
        } else {
            ++it;
        }
    }
}

void Analyzer::start(const QString &path)
{
    // The running analysis is told to stop and not waited for: its last chunks, should they
    // still come, carry an older generation and are dropped.
    for (auto &j : jobs_)
        j->cancel = true;
    reap(false);
    ++generation_;
    const bool had = !frames_.empty() || !sentences_.empty();
    frames_ = {};
    sentences_ = {};
    statedLength_ = 0;
    running_ = false;
    if (had) {
        emit framesAdded(0, 0);
        emit sentencesChanged();
    }
    // A device, a pipe or a folder is no media file to read through; a stream is not read twice.
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.isFile()) {
        if (!path.isEmpty())
            emit finished(false);
        return;
    }
    auto job = std::make_shared<Job>();
    job->generation = generation_;
    running_ = true;
    jobs_.push_back(job);
    job->thread = std::thread(&Analyzer::run, this, job, std::string(QFile::encodeName(fi.absoluteFilePath()).constData()));
}

void Analyzer::run(std::shared_ptr<Job> job, std::string path)
{
    setpriority(PRIO_PROCESS, pid_t(::syscall(SYS_gettid)), kWorkerNice);
    const unsigned gen = job->generation;
    std::vector<Frame> chunk;
    std::vector<std::uint8_t> energy, high;   // this thread's own copies, for finding sentences
    std::size_t sentencesFound = 0;
    auto sentAt = Clock::now();
    auto lookedAt = sentAt;
    Clock::duration lookEvery = kSentencesEvery;
    bool first = true;

    auto post = [&](auto fn) { QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection); };
    auto sendChunk = [&] {
        if (chunk.empty())
            return;
        post([this, gen, c = std::move(chunk)]() mutable { takeFrames(gen, std::move(c)); });
        chunk = {};
        sentAt = Clock::now();
        first = false;
    };
    auto lookForSentences = [&](bool complete) {
        const auto start = Clock::now();
        std::vector<Sentence> found = findSentences(energy, complete, {}, high);
        lookedAt = Clock::now();
        lookEvery = std::max<Clock::duration>(kSentencesEvery, (lookedAt - start) * kLookShare);
        if (!complete && found.size() == sentencesFound)
            return;
        sentencesFound = found.size();
        post([this, gen, f = std::move(found)]() mutable { takeSentences(gen, std::move(f)); });
    };

    DecodeSink sink;
    sink.length = [&](double s) { post([this, gen, s] { takeLength(gen, s); }); };
    sink.frames = [&](const Frame *f, const std::uint8_t *h, std::size_t n) {
        chunk.insert(chunk.end(), f, f + n);
        high.insert(high.end(), h, h + n);
        for (std::size_t i = 0; i < n; ++i)
            energy.push_back(f[i].energy);
        const auto now = Clock::now();
        if (now - sentAt >= (first ? kFirstChunk : kChunkEvery))
            sendChunk();
        if (now - lookedAt >= lookEvery)
            lookForSentences(false);
    };

    const Outcome how = decodeFile(path, job->cancel, sink);
    if (how != Outcome::Cancelled && !job->cancel) {
        sendChunk();
        if (how == Outcome::Done)
            lookForSentences(true);
        const bool readable = how == Outcome::Done;
        post([this, gen, readable] { takeEnd(gen, readable); });
    }
    job->done = true;
}

void Analyzer::takeLength(unsigned generation, double seconds)
{
    if (generation != generation_)
        return;
    statedLength_ = seconds;
    // Room for the whole file at once, so that what is kept is what it needs (an hour of sound
    // in a vector grown by doubling could hold nearly twice that); a little more for a stated
    // length that falls short. An absurd length reserves nothing.
    const double want = seconds * kFramesPerSecond * 1.01 + 100;
    if (want > 0 && want < 24.0 * 3600 * kFramesPerSecond)
        frames_.reserve(std::size_t(want));
}

void Analyzer::takeFrames(unsigned generation, std::vector<Frame> chunk)
{
    if (generation != generation_ || chunk.empty())
        return;
    const int first = int(frames_.size());
    frames_.insert(frames_.end(), chunk.begin(), chunk.end());
    emit framesAdded(first, int(chunk.size()));
}

void Analyzer::takeSentences(unsigned generation, std::vector<Sentence> found)
{
    if (generation != generation_)
        return;
    sentences_ = std::move(found);
    emit sentencesChanged();
}

void Analyzer::takeEnd(unsigned generation, bool readable)
{
    reap(false);
    if (generation != generation_)
        return;
    running_ = false;
    frames_.shrink_to_fit();
    sentences_.shrink_to_fit();
    if (!readable && !frames_.empty()) {
        frames_ = {};
        emit framesAdded(0, 0);
    }
    emit finished(readable);
}

double Analyzer::lengthSeconds() const
{
    if (!running_ && !frames_.empty())
        return frames_.size() * kFrameSeconds;
    return statedLength_;
}

std::size_t Analyzer::bytesKept() const
{
    return frames_.capacity() * sizeof(Frame) + sentences_.capacity() * sizeof(Sentence);
}

}  // namespace analysis
