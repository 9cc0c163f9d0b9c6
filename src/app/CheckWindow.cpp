/*
 * Shows a dictation check's result as rich text, one paragraph per sentence. show() counts the
 * marks for the summary and starts fillSome(), which appends sentences in slices of about 5 ms; a
 * zero-interval timer runs the next slice once pending events are handled. shown_ and mark_ hold
 * how far the text has got, and both show methods stop the timer before resetting them. A click is
 * mapped to its paragraph's number and then to that sentence's source index, so paragraphs must
 * stay one per sentence in result order.
 */
#include "app/CheckWindow.h"

#include "app/Placement.h"
#include "app/ReadingFont.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QElapsedTimer>
#include <QShowEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Orange for a near miss, red for a wrong or extra word, grey for a gap.
const char *const kNear = "#d35400";
const char *const kWrong = "#c0392b";
const char *const kGapText = "#8c8c8c";
const char *const kGapGround = "#e4e4e4";

// Both texts are escaped before they go into markup, so a typed '<' shows as text. Near shows the
// reference with the typed form as a subscript, Wrong strikes out the typed word before the
// reference, Missing shows the reference on a grey ground, and Extra strikes out the typed word.
QString wordHtml(const lesson::Marked &m)
{
    const QString ref = m.ref.toHtmlEscaped(), typed = m.typed.toHtmlEscaped();
    switch (m.mark) {
    case lesson::Mark::Correct:
        return ref;
    case lesson::Mark::Near:
        return QStringLiteral("<span style=\"color:%1\">%2<sub>(%3)</sub></span>").arg(kNear, ref, typed);
    case lesson::Mark::Wrong:
        return QStringLiteral("<span style=\"color:%1\"><s>%2</s> %3</span>").arg(kWrong, typed, ref);
    case lesson::Mark::Missing:
        return QStringLiteral("<span style=\"color:%1; background-color:%2\">&nbsp;%3&nbsp;</span>").arg(kGapText, kGapGround, ref);
    case lesson::Mark::Extra:
        return QStringLiteral("<span style=\"color:%1\"><s>%2</s></span>").arg(kWrong, typed);
    }
    // Reached only for a mark value outside the enumerators.
    return {};
}

}  // namespace

// Qt::Window makes this a separate top-level window even though it has a parent.
CheckWindow::CheckWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("checkWindow"));
    setWindowTitle(QStringLiteral("批改结果"));
    auto *lay = new QVBoxLayout(this);
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("checkSummary"));
    summary_->setWordWrap(true);
    text_ = new QTextEdit(this);
    text_->setObjectName(QStringLiteral("checkText"));
    text_->setReadOnly(true);
    // Read only: no undo history of a result that may run to thousands of sentences.
    text_->setUndoRedoEnabled(false);
    keepReadingFont(text_);
    // Nothing to select: Ctrl+C copies the whole result, and a click picks a sentence.
    text_->setTextInteractionFlags(Qt::NoTextInteraction);
    // The viewport receives the mouse releases, and the text box itself receives the
    // ShortcutOverride for Ctrl+C.
    text_->viewport()->installEventFilter(this);
    text_->installEventFilter(this);
    text_->viewport()->setCursor(Qt::PointingHandCursor);
    notice_ = new QLabel(this);
    notice_->setObjectName(QStringLiteral("checkNotice"));
    notice_->setWordWrap(true);
    notice_->hide();
    hint_ = new QLabel(this);
    hint_->setObjectName(QStringLiteral("checkHint"));
    hint_->setWordWrap(true);
    // Sets the hint's text and the viewport's cursor.
    setMatch(Match::Sure);
    lay->addWidget(summary_);
    lay->addWidget(text_, 1);
    lay->addWidget(notice_);
    lay->addWidget(hint_);
    auto *copy = new QAction(this);
    copy->setObjectName(QStringLiteral("checkCopy"));
    copy->setShortcut(QKeySequence::Copy);
    // The shortcut works wherever focus is in this window, not only in the text box.
    copy->setShortcutContext(Qt::WindowShortcut);
    connect(copy, &QAction::triggered, this, [this] { QGuiApplication::clipboard()->setText(plainText()); });
    addAction(copy);
    resize(640, 480);
    // With a zero interval, each slice of fillSome runs after the events already queued, so a long
    // result never blocks the window.
    fill_ = new QTimer(this);
    fill_->setSingleShot(true);
    fill_->setInterval(0);
    connect(fill_, &QTimer::timeout, this, &CheckWindow::fillSome);
}

namespace {

// Sentence numbers are one-based (source + 1). A sentence that was never dictated shows its
// reference text in grey. A scored one shows its percentage, and its marks follow.
QString headHtml(const lesson::SentenceMarks &s)
{
    if (!s.scored())
        return QStringLiteral("<span style=\"color:%1\">%2. 尚未听写&nbsp;&nbsp; %3</span>")
            .arg(QLatin1String(kGapText))
            .arg(s.source + 1)
            .arg(s.text.toHtmlEscaped());
    return QStringLiteral("<span style=\"color:#777777\">%1.</span> <b>正确率 %2%</b>&nbsp;&nbsp; ")
        .arg(s.source + 1)
        .arg(s.percent());
}

// Marks [from, to) of a sentence; leading: the space before the first of them, if any.
QString marksHtml(const lesson::SentenceMarks &s, std::size_t from, std::size_t to, bool *leading = nullptr)
{
    QString html;
    for (std::size_t i = from; i < to; ++i) {
        // Marks are separated by a space unless runsOn joins them. The first mark of a range
        // reports its space through leading instead of adding it, so fillSome can insert it as
        // plain text.
        const bool space = i > 0 && !lesson::runsOn(s.marks[i - 1], s.marks[i]);
        if (i == from && leading)
            *leading = space;
        else if (space)
            html += QLatin1Char(' ');
        html += wordHtml(s.marks[i]);
    }
    return html;
}

}  // namespace

QString CheckWindow::sentenceHtml(const lesson::SentenceMarks &s)
{
    // With from equal to 0, leading always stays false: index 0 never gets a space.
    bool leading = false;
    const QString marks = marksHtml(s, 0, s.marks.size(), &leading);
    return headHtml(s) + marks;
}

void CheckWindow::showChecking()
{
    checking_ = true;
    // Stopping the timer first means no pending slice runs against the emptied result.
    fill_->stop();
    result_ = {};
    shown_ = mark_ = 0;
    summary_->setText(QStringLiteral("正在批改…"));
    text_->clear();
    setNotice({});
    // Raised but not activated, unlike show().
    QWidget::show();
    raise();
}

void CheckWindow::setMatch(Match m)
{
    match_ = m;
    switch (m) {
    case Match::Sure:
        hint_->setText(QStringLiteral("单击句子可循环播放该句；Ctrl+C 复制批改结果。"));
        break;
    case Match::Approximate:
        hint_->setText(QStringLiteral("原文的句子是按长短与录音中的句子对应的，各句的位置是近似的；"
                                      "单击句子循环播放最接近的一句。Ctrl+C 复制批改结果。"));
        break;
    case Match::None:
        hint_->setText(QStringLiteral("原文的句子无法与录音对应，单击句子不能播放。Ctrl+C 复制批改结果。"));
        break;
    }
    // With None the arrow cursor shows that clicks do nothing; eventFilter also checks match_ and
    // drops them.
    text_->viewport()->setCursor(m == Match::None ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

QString CheckWindow::hint() const { return hint_->text(); }

void CheckWindow::show(lesson::CheckResult result)
{
    checking_ = false;
    fill_->stop();
    result_ = std::move(result);
    shown_ = mark_ = 0;
    setNotice({});
    if (result_.problem != lesson::CheckProblem::None) {
        summary_->setText(lesson::problemText(result_.problem, result_.why));
        text_->clear();
    } else {
        // Each bool adds 0 or 1. A Wrong mark adds 1 to wrong only. The correct and near counts
        // come from the result itself.
        int wrong = 0, missing = 0, extra = 0;
        for (const auto &s : result_.sentences)
            for (const auto &m : s.marks) {
                wrong += m.mark == lesson::Mark::Wrong;
                missing += m.mark == lesson::Mark::Missing;
                extra += m.mark == lesson::Mark::Extra;
            }
        summary_->setText(QStringLiteral("<b>%1</b>　原文 %2 词：对 %3，近似 %4，错 %5，漏 %6，多写 %7")
                              .arg(lesson::overallText(result_).toHtmlEscaped())
                              .arg(result_.words)
                              .arg(result_.correct)
                              .arg(result_.near)
                              .arg(wrong)
                              .arg(missing)
                              .arg(extra));
        text_->clear();
        // The first slice is in the document before the window appears.
        fillSome();
    }
    QWidget::show();
    raise();
    activateWindow();
}

// Each step appends a sentence's head (when mark_ is 0) and up to 64 of its marks. For example, a
// 150-word sentence takes three steps: marks 0–64, then 64–128, then 128–150, after which shown_
// advances and mark_ returns to 0. Steps continue until 5 ms have passed, and the timer is
// restarted while sentences remain.
void CheckWindow::fillSome()
{
    // One paragraph a sentence, appended a few milliseconds at a time, a long sentence in pieces.
    constexpr qint64 kStepNs = 5'000'000;
    constexpr std::size_t kPiece = 64;   // words
    QElapsedTimer t;
    t.start();
    QTextCursor c(text_->document());
    c.movePosition(QTextCursor::End);
    QTextBlockFormat paragraph;
    paragraph.setBottomMargin(6);
    // One layout update a step, not one a word.
    c.beginEditBlock();
    // The empty document's first block gets the paragraph format. Later sentences get it through
    // insertBlock, so each sentence is exactly one block.
    if (shown_ == 0 && mark_ == 0)
        c.setBlockFormat(paragraph);
    while (shown_ < result_.sentences.size() && (shown_ + mark_ == 0 || t.nsecsElapsed() < kStepNs)) {
        const lesson::SentenceMarks &s = result_.sentences[shown_];
        if (mark_ == 0) {
            if (shown_ > 0)
                c.insertBlock(paragraph);
            c.insertHtml(headHtml(s));
        }
        const std::size_t to = std::min(s.marks.size(), mark_ + kPiece);
        bool leading = false;
        const QString html = marksHtml(s, mark_, to, &leading);
        // Inserted with an empty format so the space does not inherit the previous mark's colour
        // or strike-through.
        if (leading)
            c.insertText(QStringLiteral(" "), QTextCharFormat());
        c.insertHtml(html);
        mark_ = to;
        if (mark_ >= s.marks.size())
            ++shown_, mark_ = 0;
    }
    c.endEditBlock();
    if (shown_ < result_.sentences.size())
        fill_->start();
}

void CheckWindow::setNotice(const QString &text)
{
    notice_->setText(text);
    // An empty text hides the line.
    notice_->setVisible(!text.isEmpty());
}

QString CheckWindow::notice() const { return notice_->text(); }

void CheckWindow::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Only shows the program asks for are placed beside the main window; a restore by the window
    // system is not.
    if (!e->spontaneous())
        placement::showBeside(*this, placed_, {320, 240});
}

bool CheckWindow::eventFilter(QObject *obj, QEvent *e)
{
    // The text box would take Ctrl+C for a selection it cannot have: the window's copy gets it.
    if (obj == text_ && e->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(e)->matches(QKeySequence::Copy)) {
        // Ignoring the override and consuming the event leaves Ctrl+C to the window's copy action.
        e->ignore();
        return true;
    }
    if (obj == text_->viewport() && e->type() == QEvent::MouseButtonRelease) {
        const auto *me = static_cast<QMouseEvent *>(e);
        // One paragraph a sentence, in the order of the result.
        const int block = text_->cursorForPosition(me->position().toPoint()).block().blockNumber();
        // The block number is the sentence's index in the result. Clicks below the last sentence,
        // other buttons, and Match::None do nothing, but every release on the viewport is
        // consumed.
        if (me->button() == Qt::LeftButton && match_ != Match::None && block >= 0 && block < int(result_.sentences.size()))
            emit sentenceClicked(result_.sentences[size_t(block)].source);
        return true;
    }
    return QWidget::eventFilter(obj, e);
}
