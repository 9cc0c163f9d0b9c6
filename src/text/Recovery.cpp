#include "text/Recovery.h"

#include "core/Dialogs.h"
#include "text/FileLock.h"
#include "text/RecoveryWriter.h"
#include "text/TextFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextDocument>

#include <atomic>
#include <unistd.h>

namespace text {

namespace {

const QString kCopySuffix = QStringLiteral(".txt");
const QString kLockSuffix = QStringLiteral(".lock");

QString lockPathOf(const QString &folder, const QString &id) { return folder + QLatin1Char('/') + id + kLockSuffix; }
QString copyPathOf(const QString &folder, const QString &id) { return folder + QLatin1Char('/') + id + kCopySuffix; }

}  // namespace

QString recoveryFolder()
{
    // The XDG rule: a relative path in the variable is ignored.
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/velmora");
}

Recovery::Recovery(AppCtx &c, QString folder, QObject *parent)
    : QObject(parent), c_(c), folder_(std::move(folder))
{
    delay_.setSingleShot(true);
    connect(&delay_, &QTimer::timeout, this, [this] {
        if (!keeping_)
            return;
        // One copy of the text at a time: while the writer still holds the last one, taking
        // another would need memory of its own.
        if (writer_->busy())
            delay_.start(kRetryMs);
        else
            postPane();
    });
    // Typing only starts the timer: the text is copied when it fires, not on every key.
    connect(c_.Rtb.document(), &QTextDocument::contentsChanged, this, &Recovery::changed);
    connect(c_.rtb2.document(), &QTextDocument::contentsChanged, this, &Recovery::savedChanged);
}

Recovery::~Recovery()
{
    if (keeping_)
        flush();
    writer_.reset();
    // A copy that stays needs no lock file: the next start locks one of its own for it.
    if (lockFd_ >= 0)
        dropLock(lockPathOf(folder_, id_), lockFd_);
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
    // A failure is told on the window's thread; the writer may outlive nothing but this object.
    QPointer<Recovery> self(this);
    writer_ = std::make_unique<RecoveryWriter>(copyPathOf(folder_, id_), [self](const QString &why) {
        QMetaObject::invokeMethod(self.data(), [self, why] {
            if (self)
                self->tellOnce(why);
        }, Qt::QueuedConnection);
    });
    writer_->postSaved(TextFingerprint::of(*c_.rtb2.document()));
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
    // The saved copy changes only with a load or a save: its fingerprint is taken now, block by
    // block, and the writer keeps only that.
    if (keeping_)
        writer_->postSaved(TextFingerprint::of(*c_.rtb2.document()));
    changed();
}

quint64 Recovery::postPane()
{
    // The only copy made on the window's thread: the pane's text, for the writer to compare and
    // write on its own.
    return writer_->postPane(c_.Rtb.document()->toRawText(), c_.st.HasTxt ? c_.st.TxtPath : QString());
}

bool Recovery::flush()
{
    if (!keeping_)
        return false;
    delay_.stop();
    return writer_->waitFor(postPane());
}

void Recovery::ending()
{
    ending_ = true;
    flush();
}

void Recovery::retire()
{
    if (!keeping_)
        return;
    keeping_ = false;
    delay_.stop();
    writer_->waitFor(writer_->postRemove());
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
    QFile f(path);
    if (f.rename(target))
        return;
    // Left where it is, it would be tried again at every start without a word: said once now.
    c_.dlg.notice(QStringLiteral("上次未保存的听写文本的恢复副本 %1 无法读取，也无法改名（%2），已原样保留。")
                      .arg(QDir::toNativeSeparators(path), f.errorString()));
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
        if (!restored && !ending_ && QFileInfo(path).isFile()) {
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
            } else if (!ending_) {
                QFile::remove(path);
            }
        }
        if (QFileInfo::exists(path)) {
            dropLock(lock, fd);   // still there (kept until this program's copy holds it): offered again later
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
