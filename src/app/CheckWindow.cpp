#include "app/CheckWindow.h"

#include "app/Placement.h"
#include "app/ReadingFont.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QShowEvent>
#include <QTextBlock>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Orange for a near miss, red for a wrong or extra word, grey for a gap.
const char *const kNear = "#d35400";
const char *const kWrong = "#c0392b";
const char *const kGapText = "#8c8c8c";
const char *const kGapGround = "#e4e4e4";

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
    return {};
}

}  // namespace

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
    keepReadingFont(text_);
    // Nothing to select: Ctrl+C copies the whole result, and a click picks a sentence.
    text_->setTextInteractionFlags(Qt::NoTextInteraction);
    text_->viewport()->installEventFilter(this);
    text_->installEventFilter(this);
    text_->viewport()->setCursor(Qt::PointingHandCursor);
    notice_ = new QLabel(this);
    notice_->setObjectName(QStringLiteral("checkNotice"));
    notice_->setWordWrap(true);
    notice_->hide();
    auto *hint = new QLabel(QStringLiteral("单击句子可循环播放该句；Ctrl+C 复制批改结果。"), this);
    lay->addWidget(summary_);
    lay->addWidget(text_, 1);
    lay->addWidget(notice_);
    lay->addWidget(hint);
    auto *copy = new QAction(this);
    copy->setObjectName(QStringLiteral("checkCopy"));
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WindowShortcut);
    connect(copy, &QAction::triggered, this, [this] { QGuiApplication::clipboard()->setText(plainText()); });
    addAction(copy);
    resize(640, 480);
}

QString CheckWindow::sentenceHtml(const lesson::SentenceMarks &s)
{
    QString html = QStringLiteral("<span style=\"color:#777777\">%1.</span> <b>正确率 %2%</b>&nbsp;&nbsp; ")
                       .arg(s.source + 1)
                       .arg(s.percent());
    const lesson::Marked *prev = nullptr;
    for (const lesson::Marked &m : s.marks) {
        if (prev && !lesson::runsOn(*prev, m))
            html += QLatin1Char(' ');
        html += wordHtml(m);
        prev = &m;
    }
    return html;
}

void CheckWindow::show(lesson::CheckResult result)
{
    result_ = std::move(result);
    setNotice({});
    if (result_.problem != lesson::CheckProblem::None) {
        summary_->setText(lesson::problemText(result_.problem));
        text_->clear();
    } else {
        int wrong = 0, missing = 0, extra = 0;
        for (const auto &s : result_.sentences)
            for (const auto &m : s.marks) {
                wrong += m.mark == lesson::Mark::Wrong;
                missing += m.mark == lesson::Mark::Missing;
                extra += m.mark == lesson::Mark::Extra;
            }
        summary_->setText(QStringLiteral("<b>全文 正确率 %1%</b>　原文 %2 词：对 %3，近似 %4，错 %5，漏 %6，多写 %7")
                              .arg(result_.percent())
                              .arg(result_.words)
                              .arg(result_.correct)
                              .arg(result_.near)
                              .arg(wrong)
                              .arg(missing)
                              .arg(extra));
        QString html;
        for (const auto &s : result_.sentences)
            html += QStringLiteral("<p style=\"margin-bottom:6px\">") + sentenceHtml(s) + QStringLiteral("</p>");
        text_->setHtml(html);
    }
    QWidget::show();
    raise();
    activateWindow();
}

void CheckWindow::setNotice(const QString &text)
{
    notice_->setText(text);
    notice_->setVisible(!text.isEmpty());
}

QString CheckWindow::notice() const { return notice_->text(); }

void CheckWindow::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!e->spontaneous())
        placement::showBeside(*this, placed_, {320, 240});
}

bool CheckWindow::eventFilter(QObject *obj, QEvent *e)
{
    // The text box would take Ctrl+C for a selection it cannot have: the window's copy gets it.
    if (obj == text_ && e->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(e)->matches(QKeySequence::Copy)) {
        e->ignore();
        return true;
    }
    if (obj == text_->viewport() && e->type() == QEvent::MouseButtonRelease) {
        const auto *me = static_cast<QMouseEvent *>(e);
        // One paragraph a sentence, in the order of the result.
        const int block = text_->cursorForPosition(me->position().toPoint()).block().blockNumber();
        if (me->button() == Qt::LeftButton && block >= 0 && block < int(result_.sentences.size()))
            emit sentenceClicked(result_.sentences[size_t(block)].source);
        return true;
    }
    return QWidget::eventFilter(obj, e);
}
