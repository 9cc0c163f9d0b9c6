#include "text/Recovery.h"

#include "core/Dialogs.h"
#include "text/TextFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextDocument>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

namespace text {

namespace {

const QByteArray kMagic = QByteArrayLiteral("Velmora recovery copy 1\n");
const QString kCopySuffix = QStringLiteral(".txt");
const QString kLockSuffix = QStringLiteral(".lock");

QString lockPathOf(const QString &folder, const QString &id) { return folder + QLatin1Char('/') + id + kLockSuffix; }
QString copyPathOf(const QString &folder, const QString &id) { return folder + QLatin1Char('/') + id + kCopySuffix; }

// Locks the file at path for this program, unless a running program holds it. The lock must be
// on the file that is at path now: another start may have removed it after handling its copy.
// -1 when it is held elsewhere or cannot be taken.
int lockFile(const QString &path, QString *why = nullptr)
{
    const QByteArray native = QFile::encodeName(path);
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (why)
                *why = QString::fromLocal8Bit(std::strerror(errno));
            return -1;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (why)
                *why = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            return -1;
        }
        struct stat held {}, there {};
        if (::fstat(fd, &held) == 0 && ::stat(native.constData(), &there) == 0 && held.st_dev == there.st_dev
            && held.st_ino == there.st_ino)
            return fd;
        ::close(fd);   // removed or replaced meanwhile: try the file that is there now
    }
    if (why)
        *why = QStringLiteral("lock file keeps changing");
    return -1;
}

// Removes the lock file while it is still held, so that nobody takes a lock on a file on its
// way out, then lets it go.
void dropLock(const QString &path, int fd)
{
    QFile::remove(path);
    ::close(fd);
}

// UTF-8 of a document's raw text in the pane's form: a paragraph separator is CR LF, a line
// separator LF; a text already in the pane's form passes as it is. A lone surrogate becomes
// U+FFFD. Written out by hand so that the length is known before the first byte goes out.
inline bool isPair(const char16_t *p, qsizetype i, qsizetype size)
{
    return QChar::isHighSurrogate(p[i]) && i + 1 < size && QChar::isLowSurrogate(p[i + 1]);
}

qint64 utf8Length(QStringView text)
{
    const char16_t *p = text.utf16();
    const qsizetype size = text.size();
    qint64 n = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t ch = p[i];
        if (ch < 0x80 || ch == 0x2028)
            n += 1;
        else if (ch < 0x800 || ch == 0x2029)
            n += 2;
        else if (isPair(p, i, size))
            n += 4, ++i;
        else
            n += 3;
    }
    return n;
}

// The header, then the text in pieces of a buffer's size: no copy of the whole is made.
template <class Out>
bool emitCopy(QStringView text, const QString &bound, Out &&out)
{
    const QByteArray head = kMagic + "file=" + bound.toUtf8().toPercentEncoding("/ ") + "\nlength="
                            + QByteArray::number(utf8Length(text)) + "\n\n";
    if (!out(head.constData(), head.size()))
        return false;
    char buf[64 * 1024];
    char *o = buf;
    char *const flushAt = buf + sizeof buf - 8;
    const char16_t *p = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t ch = p[i];
        if (ch < 0x80) {
            *o++ = char(ch);
        } else if (ch == 0x2029) {
            *o++ = '\r';
            *o++ = '\n';
        } else if (ch == 0x2028) {
            *o++ = '\n';
        } else if (ch < 0x800) {
            *o++ = char(0xC0 | (ch >> 6));
            *o++ = char(0x80 | (ch & 0x3F));
        } else {
            if (isPair(p, i, size)) {
                ch = QChar::surrogateToUcs4(p[i], p[i + 1]);
                ++i;
                *o++ = char(0xF0 | (ch >> 18));
                *o++ = char(0x80 | ((ch >> 12) & 0x3F));
            } else {
                if (QChar::isSurrogate(ch))
                    ch = QChar::ReplacementCharacter;
                *o++ = char(0xE0 | (ch >> 12));
            }
            *o++ = char(0x80 | ((ch >> 6) & 0x3F));
            *o++ = char(0x80 | (ch & 0x3F));
        }
        if (o >= flushAt) {
            if (!out(buf, o - buf))
                return false;
            o = buf;
        }
    }
    return out(buf, o - buf);
}

}  // namespace

void keepLargeBlocksMapped()
{
    // Blocks up to the largest text the program loads come from the heap and go back to it;
    // the heap gives back to the system only beyond that much free memory.
    mallopt(M_MMAP_THRESHOLD, int(kMaxTextBytes * 2));
    mallopt(M_TRIM_THRESHOLD, int(kMaxTextBytes * 4));
}

QString recoveryFolder()
{
    // The XDG rule: a relative path in the variable is ignored.
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/velmora");
}

QByteArray composeCopy(const RecoveryCopy &copy)
{
    QByteArray out;
    emitCopy(copy.text, copy.boundPath, [&out](const char *data, qsizetype n) {
        out.append(data, n);
        return true;
    });
    return out;
}

std::optional<RecoveryCopy> parseCopy(const QByteArray &bytes, QString &why)
{
    why = QStringLiteral("不是恢复副本");
    if (!bytes.startsWith(kMagic))
        return std::nullopt;
    qsizetype at = kMagic.size();
    auto line = [&](QByteArrayView key, QByteArray &value) {
        const qsizetype end = bytes.indexOf('\n', at);
        if (end < 0 || !QByteArrayView(bytes).sliced(at, end - at).startsWith(key))
            return false;
        value = bytes.mid(at + key.size(), end - at - key.size());
        at = end + 1;
        return true;
    };
    QByteArray file, length;
    if (!line("file=", file) || !line("length=", length) || bytes.mid(at, 1) != "\n")
        return std::nullopt;
    ++at;
    bool ok = false;
    const qint64 n = length.toLongLong(&ok);
    if (!ok || n < 0 || n != bytes.size() - at) {
        why = QStringLiteral("副本不完整");
        return std::nullopt;
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    RecoveryCopy copy;
    copy.text = utf8.decode(QByteArrayView(bytes).sliced(at));
    QStringDecoder pathUtf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    copy.boundPath = pathUtf8.decode(QByteArray::fromPercentEncoding(file));
    if (utf8.hasError() || pathUtf8.hasError()) {
        why = QStringLiteral("不是文本");
        return std::nullopt;
    }
    return copy;
}

Recovery::Recovery(AppCtx &c, QString folder, QObject *parent)
    : QObject(parent), c_(c), folder_(std::move(folder))
{
    delay_.setSingleShot(true);
    connect(&delay_, &QTimer::timeout, this, [this] {
        if (!keeping_)
            return;
        // One copy of the text at a time: while the writer still holds the last one, taking
        // another would need memory of its own instead of the block the last one frees.
        bool busy;
        {
            std::lock_guard lk(mu_);
            busy = writing_ || pending_;
        }
        if (busy)
            delay_.start(kRetryMs);
        else
            post(paneJob());
    });
    // Typing only starts the timer: the text is copied when it fires, not on every key.
    connect(c_.Rtb.document(), &QTextDocument::contentsChanged, this, &Recovery::changed);
    connect(c_.rtb2.document(), &QTextDocument::contentsChanged, this, &Recovery::savedChanged);
}

Recovery::~Recovery()
{
    if (keeping_)
        flush();
    {
        std::lock_guard lk(mu_);
        stop_ = true;
    }
    wake_.notify_all();
    if (writer_.joinable())
        writer_.join();
    if (lockFd_ >= 0) {
        // A copy that stays keeps its lock file, which nobody holds from now on.
        if (hasCopy_)
            ::close(lockFd_);
        else
            dropLock(lockPathOf(folder_, id_), lockFd_);
    }
}

QString Recovery::copyPath() const { return id_.isEmpty() ? QString() : copyPathOf(folder_, id_); }

bool Recovery::takePlace(QString &why)
{
    if (!QDir().mkpath(folder_)) {
        why = QStringLiteral("无法创建文件夹");
        return false;
    }
    // Named after this program's process; the time and a count keep it apart from a copy an
    // earlier program of the same number left behind, and from a second keeper in this one.
    static std::atomic<int> count{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString id = QStringLiteral("copy-%1-%2-%3")
                               .arg(QCoreApplication::applicationPid())
                               .arg(QDateTime::currentMSecsSinceEpoch())
                               .arg(count++);
        if (QFileInfo::exists(copyPathOf(folder_, id)))
            continue;
        const int fd = lockFile(lockPathOf(folder_, id), &why);
        if (fd < 0)
            return false;
        id_ = id;
        lockFd_ = fd;
        return true;
    }
    why = QStringLiteral("no free name");
    return false;
}

void Recovery::start()
{
    QString why;
    if (!takePlace(why)) {
        tellOnce(why);
        return;
    }
    keeping_ = true;
    writer_ = std::thread([this] { work(); });
    Job saved;
    saved.savedRaw = c_.rtb2.document()->toRawText();
    post(std::move(saved));
    offerLeftBehind();
    // A text already unsaved (restored, or typed before the start) is kept from now on.
    if (text::hasUnsavedChanges(c_))
        delay_.start(kDelayMs);
}

void Recovery::changed()
{
    if (keeping_ && !delay_.isActive())
        delay_.start(kDelayMs);
}

void Recovery::savedChanged()
{
    // The saved copy changes only with a load or a save, each slow already: its text is handed
    // over now, not in the middle of the typing that follows, and the writer keeps only its
    // print. Its memory is free again before the pane's text is first taken.
    if (keeping_) {
        Job job;
        job.savedRaw = c_.rtb2.document()->toRawText();
        const qsizetype size = job.savedRaw->size();
        post(std::move(job));
        // Room for the pane's text as typing makes it grow, touched now and freed for reuse:
        // taking the text later lands in memory already mapped (keepLargeBlocksMapped).
        QString room(size + size / 4 + 4096, QChar(u' '));
    }
    changed();
}

Recovery::Job Recovery::paneJob()
{
    // The only work done on the window's thread: one copy of the pane's text. Comparing and
    // writing happen on the writer thread.
    Job job;
    job.paneRaw = c_.Rtb.document()->toRawText();
    if (c_.st.HasTxt)
        job.bound = c_.st.TxtPath;
    return job;
}

Recovery::Print Recovery::printOf(const QString &raw)
{
    // Two independent 64-bit hashes and the length: texts that differ never pass for equal in
    // practice, and hashing 20 MB this way costs a few milliseconds, not a hundred.
    const void *data = raw.constData();
    const size_t bytes = size_t(raw.size()) * sizeof(QChar);
    return {raw.size(), qHashBits(data, bytes, 0x9E3779B97F4A7C15u), qHashBits(data, bytes, 0xC2B2AE3D27D4EB4Fu)};
}

quint64 Recovery::post(Job job)
{
    job.serial = ++serial_;
    const quint64 serial = job.serial;
    {
        std::lock_guard lk(mu_);
        // A pane taken before the saved copy changed is dropped with the job that carried it;
        // the change starts the timer for a newer one.
        if (pending_ && !job.savedRaw)
            job.savedRaw = std::move(pending_->savedRaw);
        pending_ = std::move(job);
    }
    wake_.notify_all();
    return serial;
}

bool Recovery::waitFor(quint64 serial)
{
    std::unique_lock lk(mu_);
    done_.wait(lk, [&] { return doneSerial_ >= serial; });
    return doneOk_;
}

bool Recovery::flush()
{
    if (!keeping_)
        return false;
    delay_.stop();
    return waitFor(post(paneJob()));
}

void Recovery::retire()
{
    if (!keeping_)
        return;
    keeping_ = false;
    delay_.stop();
    Job job;
    job.remove = true;
    waitFor(post(std::move(job)));
}

void Recovery::work()
{
    // Behind the window's thread when both want the processor: typing comes first. Any lower
    // and a busy machine would leave the copy seconds behind the text.
    setpriority(PRIO_PROCESS, pid_t(::syscall(SYS_gettid)), kWriterNice);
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
        job = Job();   // the texts are freed before the window's thread may take another
        {
            std::lock_guard lk(mu_);
            doneSerial_ = serial;
            doneOk_ = ok;
            writing_ = false;
        }
        done_.notify_all();
        if (!ok)
            QMetaObject::invokeMethod(this, [this, why] { tellOnce(why); }, Qt::QueuedConnection);
    }
}

bool Recovery::process(const Job &job, QString &why)
{
    if (job.savedRaw)
        saved_ = printOf(*job.savedRaw);
    if (!job.remove && !job.paneRaw)
        return true;
    const QString path = copyPathOf(folder_, id_);
    const Print pane = job.paneRaw ? printOf(*job.paneRaw) : Print{};
    if (job.remove || pane == saved_) {
        if (hasCopy_ && !QFile::remove(path) && QFileInfo::exists(path)) {
            why = QStringLiteral("无法删除 %1").arg(path);
            return false;
        }
        hasCopy_ = false;
        written_ = Print{};
        return true;
    }
    // Nothing changed since the last write: nothing to write.
    if (hasCopy_ && pane == written_ && job.bound == writtenBound_)
        return true;
    // Streamed to the file: no second copy of the text is made. A write that fails leaves the
    // last copy written whole.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        why = f.errorString();
        return false;
    }
    const bool written = emitCopy(*job.paneRaw, job.bound,
                                  [&f](const char *data, qsizetype n) { return f.write(data, n) == n; });
    if (!written || !f.flush()) {
        why = f.errorString();
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) {
        why = f.errorString();
        return false;
    }
    hasCopy_ = true;
    written_ = pane;
    writtenBound_ = job.bound;
    return true;
}

void Recovery::tellOnce(const QString &why)
{
    if (told_)
        return;
    told_ = true;
    c_.dlg.notice(QStringLiteral("无法在 %1 保存听写文本的恢复副本（%2），程序照常运行，但意外退出时未保存的文本将无法恢复。")
                      .arg(QDir::toNativeSeparators(folder_), why));
}

void Recovery::restore(const RecoveryCopy &copy)
{
    QString why;
    const bool bound = !copy.boundPath.isEmpty() && bindTextFile(c_, copy.boundPath, why);
    if (!bound) {
        c_.st.HasTxt = false;
        c_.st.txtForm = TextFileForm{};
        setPaneText(c_.rtb2, QString());
    }
    setPaneText(c_.Rtb, copy.text);
}

void Recovery::setAside(const QString &path)
{
    // Kept for whoever wants to look at it, under a name no start offers again.
    const QString base = path.chopped(kCopySuffix.size()) + QStringLiteral(".unreadable");
    QString target = base;
    for (int n = 1; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    QFile::rename(path, target);
}

void Recovery::removeLeftovers(const QString &id)
{
    // Half-written copies of a program killed in the middle of a write.
    const QString prefix = id + kCopySuffix + QLatin1Char('.');
    for (const QString &n : QDir(folder_).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (n.startsWith(prefix))
            QFile::remove(folder_ + QLatin1Char('/') + n);
}

void Recovery::offerLeftBehind()
{
    if (!keeping_)
        return;
    QDir dir(folder_);
    const QStringList copies = dir.entryList({QStringLiteral("*") + kCopySuffix}, QDir::Files | QDir::Hidden,
                                             QDir::Name);
    bool restored = false;
    for (const QString &name : copies) {
        const QString id = name.chopped(kCopySuffix.size());
        if (id == id_)
            continue;
        const QString lock = lockPathOf(folder_, id);
        const int fd = lockFile(lock);
        if (fd < 0)
            continue;   // its program is running
        const QString path = copyPathOf(folder_, id);
        if (!restored && QFileInfo(path).isFile()) {
            QString why;
            std::optional<RecoveryCopy> copy;
            if (QFileInfo(path).size() > kMaxTextBytes) {
                why = QStringLiteral("文件太大");   // refused before it is read, as the text loader does
            } else {
                QFile f(path);
                if (f.open(QIODevice::ReadOnly))
                    copy = parseCopy(f.readAll(), why);
                else
                    why = f.errorString();
            }
            if (!copy) {
                setAside(path);
            } else if (c_.dlg.question(QStringLiteral("上次未保存的听写文本已找到，是否恢复？"), MsgButtons::YesNo)
                       == MsgAnswer::Yes) {
                restore(*copy);
                // The copy goes only once this program's own copy holds its text.
                if (flush())
                    QFile::remove(path);
                restored = true;
            } else {
                QFile::remove(path);
            }
        }
        if (QFileInfo::exists(path)) {
            ::close(fd);   // still there (kept until this program's copy holds it): offered again later
            continue;
        }
        removeLeftovers(id);
        dropLock(lock, fd);
    }
    // Lock files without a copy: programs that ended with nothing unsaved, but not by the book.
    for (const QString &name : dir.entryList({QStringLiteral("*") + kLockSuffix}, QDir::Files | QDir::Hidden)) {
        const QString id = name.chopped(kLockSuffix.size());
        if (id == id_ || QFileInfo::exists(copyPathOf(folder_, id)))
            continue;
        const int fd = lockFile(folder_ + QLatin1Char('/') + name);
        if (fd < 0)
            continue;
        removeLeftovers(id);
        dropLock(folder_ + QLatin1Char('/') + name, fd);
    }
}

}  // namespace text
