// Dictation mode and the check of a dictation: the parts of the main window that serve them.
#include "app/CheckWindow.h"
#include "app/Form1.h"
#include "app/Settings.h"
#include "codec/TextCodec.h"
#include "lesson/Check.h"
#include "lesson/Reference.h"
#include "media/Media.h"
#include "text/TextFiles.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>

namespace {

// A transcript this large is no lesson's; reading it would keep the learner waiting.
constexpr qint64 kMaxReferenceBytes = qint64(32) * 1024 * 1024;

}  // namespace

void Form1::rememberDictationIn(const QString &path)
{
    dictationFile_ = path;
    QFile f(path);
    const bool on = QFileInfo(path).isFile() && f.open(QIODevice::ReadOnly) && f.read(8).trimmed() == "1";
    st.dictation = on;
    action("actDictation")->setChecked(on);
}

bool Form1::setDictation(bool on)
{
    if (on == st.dictation)
        return true;
    AppCtx &c = *ctx_;
    // The lesson's text changes place with the mode: typed text is never dropped for it.
    if (!lessonMedia_.isEmpty() && !text::offerSave(c, QStringLiteral("Txt文本|*.txt")))
        return false;
    st.dictation = on;
    action("actDictation")->setChecked(on);
    if (!lessonMedia_.isEmpty())
        media::bindLessonText(c, lessonMedia_);
    // Nothing is reported: a file that cannot be written leaves the mode unremembered.
    if (!dictationFile_.isEmpty())
        settings::writeFile(dictationFile_, on ? QByteArrayLiteral("1\n") : QByteArrayLiteral("0\n"));
    return true;
}

void Form1::checkDictation()
{
    // The reference: the lesson's companion text, read from disk as it is now (never the pane).
    std::vector<QString> reference;
    bool tooLarge = false;
    if (!lessonMedia_.isEmpty()) {
        const QFileInfo fi(media::companionText(lessonMedia_));
        QFile f(fi.filePath());
        if (fi.isFile() && fi.size() > kMaxReferenceBytes)
            tooLarge = true;
        else if (fi.isFile() && f.open(QIODevice::ReadOnly))
            reference = lesson::splitSentences(codec::decode(f.readAll()).text);
    }
    lesson::CheckResult result;
    if (tooLarge)
        result.problem = lesson::CheckProblem::TooLong;
    else
        result = lesson::checkDictation(reference, text::paneText(*Rtb));
    checkedSentences_ = int(reference.size());
    if (!checkWindow_) {
        checkWindow_ = new CheckWindow(this);
        connect(checkWindow_, &CheckWindow::sentenceClicked, this, &Form1::loopCheckedSentence);
    }
    checkWindow_->show(std::move(result));
}
