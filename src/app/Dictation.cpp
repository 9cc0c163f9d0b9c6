// Dictation mode and the check of a dictation: the parts of the main window that serve them.
#include "app/CheckWindow.h"
#include "app/Form1.h"
#include "app/SentenceList.h"
#include "app/Settings.h"
#include "codec/TextCodec.h"
#include "lesson/Check.h"
#include "lesson/Companion.h"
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
    // The list hides or shows the transcript's words with the mode.
    takeSentences();
    // Nothing is reported: a file that cannot be written leaves the mode unremembered.
    if (!dictationFile_.isEmpty())
        settings::writeFile(dictationFile_, on ? QByteArrayLiteral("1\n") : QByteArrayLiteral("0\n"));
    return true;
}

void Form1::checkDictation()
{
    // The reference: the timed transcript's lines, as the sentences are; else the lesson's
    // companion text, read from disk as it is now (never the pane).
    std::vector<QString> reference;
    bool tooLarge = false;
    checkedTimed_ = transcript_.has_value();
    if (transcript_) {
        reference = lesson::referenceOf(lesson::fitToMedia(transcript_->lines, fittedLength_));
    } else if (!lessonMedia_.isEmpty()) {
        const QFileInfo fi(media::companionText(lessonMedia_));
        QFile f(fi.filePath());
        if (fi.isFile() && fi.size() > kMaxReferenceBytes)
            tooLarge = true;
        else if (fi.isFile() && f.open(QIODevice::ReadOnly))
            reference = lesson::splitSentences(codec::decodeFile(f.readAll(), fi.filePath()).text);
    }
    lesson::CheckResult result;
    if (tooLarge)
        result.problem = lesson::CheckProblem::TooLong;
    else
        result = lesson::checkDictation(reference, text::paneText(*Rtb));
    checkedSentences_ = int(reference.size());
    // The list's lines show their accuracy, where its rows are the sentences checked.
    if (sentenceList_) {
        sentenceList_->clearNotes();
        if (checkedTimed_ || checkedSentences_ == int(sentences_.size()))
            for (const lesson::SentenceMarks &s : result.sentences)
                sentenceList_->setLineNote(s.source, QStringLiteral("正确率 %1%").arg(s.percent()));
    }
    if (!checkWindow_) {
        checkWindow_ = new CheckWindow(this);
        connect(checkWindow_, &CheckWindow::sentenceClicked, this, &Form1::loopCheckedSentence);
    }
    checkWindow_->show(std::move(result));
}
