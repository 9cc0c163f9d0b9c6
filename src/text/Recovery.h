#pragma once
// The recovery copy. While the pane's text differs from its saved copy, that text and the name
// of the file it is bound to are kept in a file of the user's state folder, written in the
// background a moment after a change. A crash, a killed process or a window closed without
// saving then loses nothing typed: the next start offers every copy left behind.
//
// Each running program keeps one copy, <id>.txt, and holds a lock on <id>.lock for as long as it
// runs; the kernel drops the lock when the program ends, however it ends, and a program that
// ends in order removes it. A copy whose lock nobody holds was left behind. So two programs at once never touch each other's copy.
#include "core/AppCtx.h"
#include "text/RecoveryFormat.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

namespace text {

class RecoveryWriter;

// $XDG_STATE_HOME/velmora, or ~/.local/state/velmora when that is unset or not absolute.
QString recoveryFolder();

class Recovery : public QObject {
    Q_OBJECT
public:
    // The copy is written this long after the first change that follows a write, however
    // fast the typing goes on; it is on disk well within two seconds of any change.
    static constexpr int kDelayMs = 1000;
    static constexpr int kRetryMs = 100;   // when the writer is still busy with the last copy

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
    // The program is ending on a signal: the copy is brought up to date now, and no copy left
    // behind is deleted or offered any more (a question cut short gives no answer).
    void ending();
    // The text is given up on purpose (the program ends after the prompt): the copy goes, and no
    // other is written.
    void retire();

    QString copyPath() const;
    bool keeping() const { return keeping_; }

private:
    bool takePlace(QString &why);
    void changed();
    void savedChanged();
    quint64 postPane();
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
    bool ending_ = false;
    QTimer delay_;
    std::unique_ptr<RecoveryWriter> writer_;
};

}  // namespace text
