#pragma once
// The analysis of the open media as it grows: decoded in a thread of its own, its frames and
// sentences handed to this object's thread in chunks through queued calls. Opening another file
// drops the running analysis at once.
#include "analysis/Frames.h"
#include "analysis/Sentences.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace analysis {

class Analyzer : public QObject {
    Q_OBJECT
public:
    explicit Analyzer(QObject *parent = nullptr);
    ~Analyzer() override;   // ends any analysis still running and waits for its thread

    // Drops what was found so far and analyses the file at path; an empty path, or anything
    // but an ordinary file, leaves it empty.
    void start(const QString &path);
    // Drops what was found and stops any analysis.
    void clear() { start(QString()); }

    // The decoding thread's niceness: behind the window's thread when both want the processor.
    static constexpr int kWorkerNice = 5;

    bool running() const { return running_; }
    // The frames so far, in order from the media's start.
    const std::vector<Frame> &frames() const { return frames_; }
    // The sentences found so far (while running, those already followed by a pause).
    const std::vector<Sentence> &sentences() const { return sentences_; }
    // The length the file states, or the frames' own once they are all in; 0 when unknown.
    double lengthSeconds() const;
    // Memory kept for the file: frames and sentences.
    std::size_t bytesKept() const;

signals:
    // Frames [first, first + count) were added.
    void framesAdded(int first, int count);
    void sentencesChanged();
    // The analysis ended; readable is false when the file gave no sound.
    void finished(bool readable);

private:
    struct Job;
    void run(std::shared_ptr<Job> job, std::string path);
    void takeFrames(unsigned generation, std::vector<Frame> chunk);
    void takeLength(unsigned generation, double seconds);
    void takeSentences(unsigned generation, std::vector<Sentence> found);
    void takeEnd(unsigned generation, bool readable);
    void reap(bool all);

    unsigned generation_ = 0;
    bool running_ = false;
    double statedLength_ = 0;
    std::vector<Frame> frames_;
    std::vector<Sentence> sentences_;
    std::vector<std::shared_ptr<Job>> jobs_;
};

}  // namespace analysis
