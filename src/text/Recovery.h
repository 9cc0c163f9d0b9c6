#pragma once
// The recovery copy. While the pane's text differs from its saved copy, that text and the name
// of the file it is bound to are kept in a file of the user's state folder, written in the
// background a moment after a change. A crash, a killed process or a window closed without
// saving then loses nothing typed: the next start offers every copy left behind.
//
// Each running program keeps one copy, <id>.txt, and holds a lock on <id>.lock for as long as it
// runs; the kernel drops the lock when the program ends, however it ends. A copy whose lock
// nobody holds was left behind. So two programs at once never touch each other's copy.
#include "core/AppCtx.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace text {

// $XDG_STATE_HOME/velmora, or ~/.local/state/velmora when that is unset or not absolute.
QString recoveryFolder();

// The copy takes the whole text on the window's thread, 20 MB for a 10 MB text. Into memory the
// process already has, that is a plain copy; into memory freshly mapped from the system, every
// page faults first, which costs ten times as much and stalls typing. So freed large blocks are
// kept for reuse instead of being handed back at once (glibc's allocator). Called once, first
// thing at start-up.
void keepLargeBlocksMapped();

// What a copy holds.
struct RecoveryCopy {
    QString text;        // the pane's text, line breaks as CR LF (a lone LF as LF)
    QString boundPath;   // the file the pane is bound to; empty when none
};

// A copy's bytes, and back: nullopt (why telling the reason) for bytes that are not a whole copy.
QByteArray composeCopy(const RecoveryCopy &copy);
std::optional<RecoveryCopy> parseCopy(const QByteArray &bytes, QString &why);

class Recovery : public QObject {
    Q_OBJECT
public:
    // The copy is written this long after the first change that follows a write, however
    // fast the typing goes on; it is on disk well within two seconds of any change.
    static constexpr int kDelayMs = 1000;
    static constexpr int kRetryMs = 100;   // when the writer is still busy with the last copy
    static constexpr int kWriterNice = 10;  // the writer thread's scheduling niceness

    // Keeps this program's copy in folder. Nothing happens before start().
    Recovery(AppCtx &c, QString folder, QObject *parent = nullptr);
    // Brings the copy up to date first: it stays only while the text is unsaved.
    ~Recovery() override;

    // Takes this program's place in the folder, telling the learner once when no copy can be
    // kept there, then offers the copies left behind (offerLeftBehind).
    void start();
    // Each copy left behind, one at a time: "上次未保存的听写文本已找到，是否恢复？". Yes puts its
    // text into the pane as unsaved changes, bound to its file when that can still be read, and
    // the copy goes once this program's own copy holds the text; the rest wait for the next
    // start. No deletes the copy. A copy that cannot be read, or is not one, is set aside
    // (renamed) and the next is offered.
    void offerLeftBehind();

    // Brings the copy up to date now and waits for it (the window is closing). False when no
    // copy can be kept or the write failed.
    bool flush();
    // The text is given up on purpose (the program ends after the prompt): the copy goes, and no
    // other is written.
    void retire();

    QString copyPath() const;
    bool keeping() const { return keeping_; }

private:
    // What the writer is handed. A newer job takes the place of one not yet started.
    struct Job {
        quint64 serial = 0;
        bool remove = false;              // drop the copy whatever the texts
        std::optional<QString> savedRaw;  // the saved copy, when it changed
        std::optional<QString> paneRaw;   // the pane, and the file it is bound to
        QString bound;
    };
    // A text as the writer remembers it: its length and a fingerprint, not 20 MB of it.
    struct Print {
        qsizetype size = -1;
        size_t hash1 = 0, hash2 = 0;
        bool operator==(const Print &) const = default;
    };
    static Print printOf(const QString &raw);

    bool takePlace(QString &why);
    void changed();
    void savedChanged();
    quint64 post(Job job);
    bool waitFor(quint64 serial);
    Job paneJob();
    void work();
    bool process(const Job &job, QString &why);
    void tellOnce(const QString &why);
    void restore(const RecoveryCopy &copy);
    void setAside(const QString &path);
    void removeLeftovers(const QString &id);

    AppCtx &c_;
    const QString folder_;
    QString id_;
    int lockFd_ = -1;
    bool keeping_ = false;   // our place is taken, and the text has not been given up
    bool told_ = false;
    QTimer delay_;
    quint64 serial_ = 0;

    // Shared with the writer thread.
    std::mutex mu_;
    std::condition_variable wake_, done_;
    std::optional<Job> pending_;
    quint64 doneSerial_ = 0;
    bool doneOk_ = true;
    bool writing_ = false;
    bool stop_ = false;
    std::thread writer_;

    // The writer's own.
    bool hasCopy_ = false;
    Print saved_, written_;
    QString writtenBound_;
};

}  // namespace text
