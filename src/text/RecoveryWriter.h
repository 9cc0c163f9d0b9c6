#pragma once
// The recovery copy's writer: a thread of its own that keeps the copy file in step with the texts
// it is handed, so that the window's thread never waits on the disk.
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

class QTextDocument;

namespace text {

// A text as the writer remembers it: its length and two independent 64-bit hashes, not 20 MB of
// it. Texts that differ never pass for equal in practice. The same for a document and for its
// raw text, fed a piece at a time.
class TextFingerprint {
public:
    static TextFingerprint of(QStringView raw);
    static TextFingerprint of(const QTextDocument &doc);
    bool operator==(const TextFingerprint &) const = default;

private:
    void add(QStringView s);
    void finish();
    qsizetype size_ = 0;
    quint64 a_ = 0x9E3779B97F4A7C15u, b_ = 0xC2B2AE3D27D4EB4Fu;
    quint64 word_ = 0;
    int filled_ = 0;   // UTF-16 units in word_
};

class RecoveryWriter {
public:
    static constexpr int kNice = 10;   // the writer thread's scheduling niceness

    // Keeps the copy at copyPath; failed is called on the writer's thread with the reason
    // whenever a write or a removal fails.
    RecoveryWriter(QString copyPath, std::function<void(const QString &why)> failed);
    // Finishes the job in hand and stops; a copy written stays.
    ~RecoveryWriter();

    // Each gives a serial to wait for. A newer job takes the place of one not yet started.
    // The saved copy changed: a pane equal to it needs no copy.
    quint64 postSaved(const TextFingerprint &saved);
    // The pane's raw text and the file it is bound to: the copy is written unless the text
    // equals the saved copy (then it goes) or what was written last.
    quint64 postPane(QString raw, QString bound);
    // The copy goes, whatever the texts.
    quint64 postRemove();

    // A job waits or is being written.
    bool busy();
    // Waits until the job of that serial (or a later one) is done; false when it failed.
    bool waitFor(quint64 serial);
    // A copy is on disk. Read once the writer has stopped, or after waitFor.
    bool hasCopy();

private:
    struct Job {
        quint64 serial = 0;
        bool remove = false;
        std::optional<TextFingerprint> saved;
        std::optional<QString> paneRaw;
        QString bound;
    };
    quint64 post(Job job);
    void work();
    bool process(const Job &job, QString &why);

    const QString path_;
    const std::function<void(const QString &)> failed_;
    quint64 serial_ = 0;   // the window's thread's own

    std::mutex mu_;
    std::condition_variable wake_, done_;
    std::optional<Job> pending_;
    quint64 doneSerial_ = 0;
    bool doneOk_ = true;
    bool writing_ = false;
    bool stop_ = false;
    bool hasCopy_ = false;

    // The writer thread's own.
    TextFingerprint saved_, written_;
    bool writtenValid_ = false;
    QString writtenBound_;

    std::thread thread_;   // last: started once everything above is ready
};

}  // namespace text
