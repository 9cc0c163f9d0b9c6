#include "text/RecoveryWriter.h"

#include "text/RecoveryFormat.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextDocument>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace text {

namespace {

inline quint64 mix(quint64 h, quint64 w, quint64 k)
{
    h ^= w * k;
    h = (h << 31) | (h >> 33);
    return h * 0x9FB21C651E98DF25u;
}

}  // namespace

void TextFingerprint::add(QStringView s)
{
    // Four UTF-16 units to a word, however the text is cut into pieces.
    size_ += s.size();
    for (const QChar ch : s) {
        word_ |= quint64(ch.unicode()) << (16 * filled_);
        if (++filled_ == 4) {
            a_ = mix(a_, word_, 0x87C37B91114253D5u);
            b_ = mix(b_, word_, 0x4CF5AD432745937Fu);
            word_ = 0;
            filled_ = 0;
        }
    }
}

void TextFingerprint::finish()
{
    a_ = mix(a_, word_ ^ quint64(size_), 0x87C37B91114253D5u);
    b_ = mix(b_, word_ + quint64(size_), 0x4CF5AD432745937Fu);
    word_ = 0;
    filled_ = 0;
}

TextFingerprint TextFingerprint::of(QStringView raw)
{
    TextFingerprint f;
    f.add(raw);
    f.finish();
    return f;
}

TextFingerprint TextFingerprint::of(const QTextDocument &doc)
{
    // Block by block, as toRawText joins them (U+2029 between), without a copy of the whole.
    TextFingerprint f;
    static const QChar kParagraph(0x2029);
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b != doc.begin())
            f.add(QStringView(&kParagraph, 1));
        f.add(b.text());
    }
    f.finish();
    return f;
}

RecoveryWriter::RecoveryWriter(QString copyPath, std::function<void(const QString &)> failed)
    : path_(std::move(copyPath)), failed_(std::move(failed)), thread_([this] { work(); })
{
}

RecoveryWriter::~RecoveryWriter()
{
    {
        std::lock_guard lk(mu_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

quint64 RecoveryWriter::postSaved(const TextFingerprint &saved)
{
    Job job;
    job.saved = saved;
    return post(std::move(job));
}

quint64 RecoveryWriter::postPane(QString raw, QString bound)
{
    Job job;
    job.paneRaw = std::move(raw);
    job.bound = std::move(bound);
    return post(std::move(job));
}

quint64 RecoveryWriter::postRemove()
{
    Job job;
    job.remove = true;
    return post(std::move(job));
}

quint64 RecoveryWriter::post(Job job)
{
    job.serial = ++serial_;
    const quint64 serial = job.serial;
    {
        std::lock_guard lk(mu_);
        // A pane taken before the saved copy changed is dropped with the job that carried it;
        // the change starts the timer for a newer one.
        if (pending_ && !job.saved)
            job.saved = pending_->saved;
        pending_ = std::move(job);
    }
    wake_.notify_all();
    return serial;
}

bool RecoveryWriter::busy()
{
    std::lock_guard lk(mu_);
    return writing_ || pending_;
}

bool RecoveryWriter::waitFor(quint64 serial)
{
    std::unique_lock lk(mu_);
    done_.wait(lk, [&] { return doneSerial_ >= serial; });
    return doneOk_;
}

bool RecoveryWriter::hasCopy()
{
    std::lock_guard lk(mu_);
    return hasCopy_;
}

void RecoveryWriter::work()
{
    // Behind the window's thread when both want the processor: typing comes first. Any lower
    // and a busy machine would leave the copy seconds behind the text.
    setpriority(PRIO_PROCESS, pid_t(::syscall(SYS_gettid)), kNice);
    for (;;) {
        Job job;
        {
            std::unique_lock lk(mu_);
            wake_.wait(lk, [&] { return stop_ || pending_; });
            if (!pending_)
                return;
            job = std::move(*pending_);
            pending_.reset();
            writing_ = true;
        }
        QString why;
        const bool ok = process(job, why);
        const quint64 serial = job.serial;
        job = Job();   // the text is freed before the window's thread may take another
        {
            std::lock_guard lk(mu_);
            doneSerial_ = serial;
            doneOk_ = ok;
            writing_ = false;
        }
        done_.notify_all();
        if (!ok && failed_)
            failed_(why);
    }
}

bool RecoveryWriter::process(const Job &job, QString &why)
{
    if (job.saved)
        saved_ = *job.saved;
    if (!job.remove && !job.paneRaw)
        return true;
    bool had;
    {
        std::lock_guard lk(mu_);
        had = hasCopy_;
    }
    const std::optional<TextFingerprint> pane =
        job.paneRaw ? std::optional(TextFingerprint::of(*job.paneRaw)) : std::nullopt;
    if (job.remove || pane == saved_) {
        if (had && !QFile::remove(path_) && QFileInfo::exists(path_)) {
            why = QStringLiteral("无法删除 %1").arg(path_);
            return false;
        }
        std::lock_guard lk(mu_);
        hasCopy_ = false;
        writtenValid_ = false;
        return true;
    }
    // Nothing changed since the last write: nothing to write.
    if (had && writtenValid_ && *pane == written_ && job.bound == writtenBound_)
        return true;
    // Streamed to the file: no second copy of the text is made. A write that fails leaves the
    // last copy written whole.
    QSaveFile f(path_);
    if (!f.open(QIODevice::WriteOnly)) {
        why = f.errorString();
        return false;
    }
    const bool written =
        writeCopy(*job.paneRaw, job.bound, [&f](QByteArrayView b) { return f.write(b.data(), b.size()) == b.size(); });
    if (!written || !f.flush()) {
        why = f.errorString();
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) {
        why = f.errorString();
        return false;
    }
    written_ = *pane;
    writtenValid_ = true;
    writtenBound_ = job.bound;
    std::lock_guard lk(mu_);
    hasCopy_ = true;
    return true;
}

}  // namespace text
