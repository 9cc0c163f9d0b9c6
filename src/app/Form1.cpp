#include "app/Form1.h"

#include "about/About.h"
#include "app/BlinkRest.h"
#include "app/CheckWindow.h"
#include "app/DrillBar.h"
#include "core/Dialogs.h"
#include "app/Menus.h"
#include "app/PictureBox.h"
#include "app/SentenceList.h"
#include "app/Settings.h"
#include "pictures/Pictures.h"
#include "app/StatusLabel.h"
#include "core/Twips.h"
#include "player/Player.h"
#include "player/PlayerPanel.h"
#include "player/Speed.h"
#include "repeat/Drill.h"
#include "text/EncodingChoice.h"
#include "text/Print.h"
#include "text/Recovery.h"
#include "text/TextFiles.h"
#include "text/TextFormat.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextDocument>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <cmath>
#include <limits>

// What the monitor draws on: the region bar and its marker, the status line and the Save
// entries. Geometry in twips; the bar's left edge is at 540.
class WindowMonitorView final : public repeat::MonitorView {
public:
    explicit WindowMonitorView(Form1 &w) : w_(w) {}

    double barWidth() override { return w_.p1->width() / w_.tw2px(); }

    // The bar lays the marker over itself, where its view puts the region.
    void setMarkerLeft(double tw) override
    {
        if (!std::isfinite(tw) || std::abs(tw) > 1e7)
            return;
        markerLeftTw = tw;
        w_.p1->showRegion(markerLeftTw * w_.tw2px(), markerWidthTw * w_.tw2px());
    }

    void setMarkerWidth(double tw) override
    {
        if (!std::isfinite(tw) || tw < 0 || tw > 1e7)
            return;
        markerWidthTw = tw;
        w_.p1->showRegion(markerLeftTw * w_.tw2px(), markerWidthTw * w_.tw2px());
    }

    void setStatus(const QString &t) override
    {
        w_.lblSE->showText(t);
        if (!w_.playNotice->isHidden())
            w_.placePlayNotice();
    }

    void showCannotPlay(bool on) override
    {
        w_.playNotice->setVisible(on);
        if (on)
            w_.placePlayNotice();
    }

    void applyEnablingRule() override
    {
        ::applyEnablingRule(w_.actSave_, w_.actSaveAs_, w_.st.HasTxt, *w_.Rtb);
    }

    double markerLeftTw = 540, markerWidthTw = 0;   // where the marker was last put

private:
    Form1 &w_;
};

Form1::Form1(Player &player, Dialogs &dialogs, const QString &settingsDir, QWidget *parent)
    : QMainWindow(parent), lesson_(new session::Lesson(player, this)), st(lesson_->st), Cd(dialogs),
      mp_(lesson_->player()), dlg_(dialogs), settingsDir_(settingsDir)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Velmora"));
    setWindowIcon(appIcon());
    createControls();
    ctx_ = std::make_unique<AppCtx>(
        AppCtx{st, mp_, dialogs, Cd, *Rtb, *rtb2, *Combo1, File1, *this, {}});
    ctx_->mediaOpened = [this](const QString &file) { lesson_->open(file); };
    ctx_->textSaved = [this](const QString &file) { tellSaved(file); };
    savedShown_.setSingleShot(true);
    connect(&savedShown_, &QTimer::timeout, this, [this] {
        Label2->setText(hint_);
        Label2->adjustSize();
    });
    p1->setFrames(&lesson_->analysis().frames());
    view_ = std::make_unique<WindowMonitorView>(*this);
    buildMenus(*this);
    ctx_->tell = [this](const QString &message) { tellInHint(message); };
    buildEncodingMenu(*this, [this] { return text::encodingInUse(*ctx_); },
                      [this](codec::Encoding enc) { text::readAgainAs(*ctx_, enc); });
    createDrill();
    bindCommands();
    showLesson();
    applyBuiltInGeometry();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer1->setInterval(20);
    connect(Timer1, &QTimer::timeout, this, &Form1::tick);
    // The monitor rests while nothing can change what it shows (paused, stopped, no media);
    // whatever can (a key, a click, a resize, the engine) wakes it.
    mp_.setEventListener([this] { wakeMonitor(); });
    qApp->installEventFilter(this);
    blinkRest_ = new BlinkRest(this);
    connect(Rtb->document(), &QTextDocument::contentsChanged, this, &Form1::wakeMonitor);

    startUp();
    Timer1->start();
}

void Form1::showLesson()
{
    session::Lesson &l = *lesson_;
    connect(&l, &session::Lesson::framesAdded, this, [this](int first, int count) {
        p1->setLength(lesson_->length());
        p1->framesAdded(first, count);
    });
    connect(&l, &session::Lesson::lengthChanged, this, [this] { p1->setLength(lesson_->length()); });
    connect(&l, &session::Lesson::sentencesChanged, this, &Form1::showSentences);
    connect(&l, &session::Lesson::notesChanged, this, &Form1::showNotes);
    connect(&l, &session::Lesson::checkStarted, this, &Form1::showCheck);
    connect(&l, &session::Lesson::checkFinished, this, &Form1::showCheck);
    connect(&l, &session::Lesson::drillChanged, this, &Form1::drillChanged);
    connect(&l, &session::Lesson::drillNote, this, [this](const QString &note) { drillBar_->showNote(note); });
    connect(&l, &session::Lesson::playableShortChanged, this, &Form1::showPlayableShort);
    connect(&l, &session::Lesson::speedRestored, this, [this](int h) { MpPanel->setSpeed(h); });
    connect(&l, &session::Lesson::dictationChanged, this, [this](bool on) {
        QAction *a = action("actDictation");
        if (a->isChecked() != on)
            a->setChecked(on);
        // The list hides or shows the transcript's words with the mode.
        showSentences();
    });
}

Form1::~Form1()
{
    mp_.setEventListener({});
    // The lesson goes before the controls that show it: nothing it says reaches them now.
    disconnect(lesson_, nullptr, this, nullptr);
}

void Form1::wakeMonitor()
{
    if (Timer1 && !Timer1->isActive() && !closed_)
        Timer1->start();
}

QString Form1::settingsPath() const { return settingsDir_ + QStringLiteral("/Settings.set"); }

void Form1::showSentences()
{
    std::vector<double> starts;
    lesson::Transcript lines;
    for (const session::Sentence &x : lesson_->sentences()) {
        starts.push_back(x.bounds.start);
        lines.push_back({x.bounds.start, x.bounds.end, x.text, x.translation});
    }
    p1->setTicks(std::move(starts));
    heard_ = -1;
    if (sentenceList_) {
        // In dictation mode the list must not give the answer away: numbers and times only.
        if (st.dictation)
            for (lesson::Line &l : lines)
                l.text.clear(), l.translation.clear();
        sentenceList_->setLines(std::move(lines));
        showNotes();
        followHeard();
    }
}

void Form1::showNotes()
{
    if (!sentenceList_)
        return;
    sentenceList_->clearNotes();
    for (const auto &[id, percent] : lesson_->notes())
        if (const int row = lesson_->indexOf(id); row >= 0)
            sentenceList_->setLineNote(row, QStringLiteral("正确率 %1%").arg(percent));
}

void Form1::showCheck()
{
    if (!checkWindow_) {
        checkWindow_ = new CheckWindow(this);
        connect(checkWindow_, &CheckWindow::sentenceClicked, this, &Form1::loopCheckedSentence);
    }
    if (lesson_->checking()) {
        checkWindow_->showChecking();
        return;
    }
    const session::Lesson &l = *lesson_;
    checkWindow_->setMatch(l.checkMatchedSurely() ? CheckWindow::Match::Sure
                           : l.checkMatched()     ? CheckWindow::Match::Approximate
                                                  : CheckWindow::Match::None);
    checkWindow_->show(l.checkResult());
}

void Form1::checkDictation() { lesson_->check(text::paneText(*Rtb)); }

void Form1::showSentenceList()
{
    if (!sentenceList_) {
        sentenceList_ = new SentenceList(this);
        // The sentence, region and speed keys work in the list as in the main window.
        for (const char *menu : {"mnuRepeat", "mnuPractice"})
            if (auto *m = findChild<QMenu *>(QString::fromLatin1(menu)))
                sentenceList_->addActions(m->actions());
        connect(sentenceList_, &SentenceList::lineChosen, this, [this](int i) {
            // While the drill runs, a line moves it there, the count afresh.
            if (lesson_->drill().goTo(i)) {
                heard_ = i;
                sentenceList_->setHeard(i);
                return;
            }
            if (!loopSentence(i))
                return;
            heard_ = i;
            sentenceList_->setHeard(i);
        });
        showSentences();
    }
    sentenceList_->show();
    sentenceList_->raise();
    sentenceList_->activateWindow();
    heard_ = -1;
    followHeard();
}

void Form1::followHeard()
{
    if (!sentenceList_ || !sentenceList_->isVisible() || !statusMemo_.built)
        return;
    // The last sentence started by now: in a pause, the one just heard.
    const int i = lesson_->heardAt(statusMemo_.q);
    if (i != heard_) {
        heard_ = i;
        sentenceList_->setHeard(i);
    }
}

void Form1::showPlayableShort()
{
    const std::optional<double> len = lesson_->playableShort();
    if (!len) {
        MpPanel->setNotice({});
        return;
    }
    p1->setLength(st.MediaLen);
    MpPanel->setNotice(QStringLiteral("损坏的文件: 只能播放 ") + repeat::Ms2t(st.MediaLen));
    MpPanel->refresh();
    repeat::ShowAtRest(st, mp_, *view_, statusMemo_);
    wakeMonitor();
}

void Form1::rememberSpeedIn(const QString &path) { MpPanel->setSpeed(lesson_->rememberSpeedIn(path)); }

void Form1::rememberDrillIn(const QString &path)
{
    lesson_->rememberDrillIn(path);
    drillBar_->setChoices(lesson_->drill().choices);
}

void Form1::tick()
{
    lesson_->beforeTick();
    repeat::Tick(st, mp_, *view_, lesson_->engineLoop(), statusMemo_);
    // The bar follows the length the marker is placed against (read once per media).
    if (st.MediaLen > 0 && double(st.MediaLen) != p1->length())
        p1->setLength(st.MediaLen);
    if (statusMemo_.built)
        p1->follow(statusMemo_.q);
    lesson_->afterTick();
    MpPanel->refresh();
    // The list moves only when the heard sentence changes.
    followHeard();
    if (repeat::CanRest(mp_))
        Timer1->stop();
}

QAction *Form1::action(const char *name) const
{
    return findChild<QAction *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

template <class Fn>
void Form1::bind(const char *name, Fn fn)
{
    // A name with no entry is a mistake in the menu tree: stop at once rather than leave an
    // entry that does nothing.
    QAction *a = action(name);
    if (!a)
        qFatal("no menu entry named %s", name);
    connect(a, &QAction::triggered, this, fn);
}

template <class Fn>
void Form1::bindShown(const char *name, Fn fn)
{
    // While the player rests the tick writes no status line, so the change is shown at once.
    bind(name, [this, fn] {
        fn();
        repeat::ShowAtRest(st, mp_, *view_, statusMemo_);
    });
}

void Form1::bindCommands()
{
    bindFileMenu();
    bindRepeatMenu();
    bindPracticeMenu();
    bindAboutMenu();
    bindFileList();
    bindBar();
    bindSpeedMemory();
    actSave_ = action("mnuSave");
    actSaveAs_ = action("mnuSaveAs");
}

void Form1::bindFileMenu()
{
    AppCtx &c = *ctx_;
    bind("mnuOpenAudio", [&c] { media::OpenAudio(c); });
    bind("mnuOpenDir", [&c] { media::OpenDir(c); });
    bind("mnuLoadTxt", [&c] { text::LoadTxt(c); });
    bind("mnuSave", [&c] { text::Save(c); });
    bind("mnuSaveAs", [&c] { text::SaveAs(c); });
    bind("mnuPrint", [&c] { text::PrintCommand(c); });
    bind("mnuSetup", [&c] { text::FontCommand(c); });
    bind("mnuExit", [this] { exitCommand(); });
}

void Form1::endBySignal()
{
    if (recovery)
        recovery->ending();
    close();
    // Every event loop ends, a question's too: the one cut short gives its safe answer.
    QApplication::quit();
}

void Form1::exitCommand()
{
    if (!Exit(*ctx_))
        return;
    exiting = true;
    // Saved, or given up in the prompt: nothing is left to recover.
    if (recovery)
        recovery->retire();
    // Ends at once: no close step, the about box goes too.
    QApplication::closeAllWindows();
    QApplication::exit(0);
}

void Form1::bindRepeatMenu()
{
    Form1State &st = this->st;
    Player &mp = mp_;
    repeat::Drill &drill = lesson_->drill();
    // The region taken in hand, or playback stopped: the sentence drill ends first.
    auto ending = [&drill](auto fn) { return [&drill, fn] { drill.stop(); fn(); }; };
    bindShown("mnuStset", ending([&st, &mp] { repeat::Stset(st, mp); }));
    bindShown("mnuLeftMove", ending([&st, &mp] { repeat::LeftMove(st, mp); }));
    bindShown("mnuEdset", ending([&st, &mp] { repeat::Edset(st, mp); }));
    bindShown("mnuRightMove", ending([&st, &mp] { repeat::RightMove(st, mp); }));
    // While the drill runs it pauses and goes on, and the jumps stay within its pass.
    bindShown("mnuPause", [&drill, &mp] { drill.pauseKey() || (repeat::Pause(mp), true); });
    bindShown("mnuStop", ending([&mp] { repeat::Stop(mp); }));
    bindShown("mnuBack", [&drill, &st, &mp] { drill.restartPass() || (repeat::Back(st, mp), true); });
    bindShown("mnupForward", ending([&st, &mp] { repeat::pForward(st, mp); }));
    bindShown("mnupBackward", ending([&st, &mp] { repeat::pBackward(st, mp); }));
    bindShown("mnuBackwardseek", [&drill, &st, &mp] { drill.restartPass() || (repeat::Backwardseek(st, mp), true); });
    bindShown("mnuForwardseek", [&drill, &st, &mp] { drill.endPass() || (repeat::Forwardseek(st, mp), true); });
    bindShown("mnuClearR", ending([&st, &mp] { repeat::ClearR(st, mp); }));
}

template <class Fn>
void Form1::bindSentenceKey(const char *name, Fn fn, bool (repeat::Drill::*inDrill)())
{
    // What a sentence key changes shows as the region commands' does, and the monitor wakes to
    // loop it. While the drill runs the key moves it instead, the count starting afresh.
    bind(name, [this, fn, inDrill] {
        if ((lesson_->drill().*inDrill)())
            return;
        if (!fn(st, mp_, lesson_->bounds()))
            return;
        repeat::ShowAtRest(st, mp_, *view_, statusMemo_);
        wakeMonitor();
    });
}

void Form1::bindPracticeMenu()
{
    bindSentenceKey("actPreviousSentence", repeat::PreviousSentence, &repeat::Drill::previous);
    bindSentenceKey("actNextSentence", repeat::NextSentence, &repeat::Drill::next);
    bindSentenceKey("actHeardSentence", repeat::HeardSentence, &repeat::Drill::heard);
    bind("actDrill", [this] { lesson_->toggleDrill(); });
    PlayerPanel &panel = *MpPanel;
    bind("speedSlower", [&panel] { panel.changeSpeedBy(-1); });
    bind("speedFaster", [&panel] { panel.changeSpeedBy(1); });
    bind("speedNormal", [&panel] { panel.chooseSpeed(speed::kNormal); });
    bind("actSentenceList", [this] { showSentenceList(); });
    bind("actZoomIn", [this] { p1->zoomIn(); });
    bind("actZoomOut", [this] { p1->zoomOut(); });
    QAction *dictation = action("actDictation");
    connect(dictation, &QAction::triggered, this, [this, dictation](bool on) {
        if (!setDictation(on))
            dictation->setChecked(!on);
    });
    bind("actCheck", [this] { checkDictation(); });
}

void Form1::bindAboutMenu()
{
    Dialogs &dlg = dlg_;
    bind("mnuAbout", [] { about::ShowAbout(); });
    bind("mnuDaily", [&dlg] { about::OpenDaily(dlg); });
    bind("mnuBBS", [&dlg] { about::OpenBBS(dlg); });
}

void Form1::bindFileList()
{
    AppCtx &c = *ctx_;
    connect(Combo1, &QComboBox::activated, this, [&c] { media::Pick(c); });
}

void Form1::bindBar()
{
    // Presses on the bar, or on the marker at the same spot of the bar, and its edges dragged.
    connect(p1, &WaveformBar::pointed, this, [this](double xPx, Qt::MouseButton b) { pressOnBar(xPx / tw2px(), b); });
}

void Form1::pressOnBar(double xTwOnBar, Qt::MouseButton b)
{
    const short btn = b == Qt::LeftButton ? 1 : b == Qt::RightButton ? 2 : 0;
    if (!btn)
        return;
    // The region taken in hand: the sentence drill ends.
    lesson_->drill().stop();
    repeat::SetSE(st, repeat::f32(xTwOnBar), btn, view_->barWidth());
    repeat::ShowAtRest(st, mp_, *view_, statusMemo_);
}

void Form1::bindSpeedMemory()
{
    connect(MpPanel, &PlayerPanel::speedChanged, lesson_, &session::Lesson::setSpeed);
}

void Form1::loopCheckedSentence(int source)
{
    if (!lesson_->loopChecked(source))
        return;
    repeat::ShowAtRest(st, mp_, *view_, statusMemo_);
    wakeMonitor();
}

bool Form1::loopSentence(int i)
{
    // As F9 does: the region shown at once, the monitor woken to loop it.
    if (!lesson_->loopSentence(i))
        return false;
    repeat::ShowAtRest(st, mp_, *view_, statusMemo_);
    wakeMonitor();
    return true;
}

void Form1::createDrill()
{
    repeat::Drill &drill = lesson_->drill();
    drillBar_ = new DrillBar(drill, action("actDrill"), MpPanel);
    MpPanel->addRow(drillBar_);
    // The panel's play button is F4 too while the drill runs.
    MpPanel->setPlayPauseOverride([&drill] { return drill.pauseKey(); });
    connect(drillBar_, &DrillBar::choicesChanged, lesson_, &session::Lesson::setDrillChoices);
}

bool Form1::setDictation(bool on)
{
    if (on == st.dictation)
        return true;
    // The lesson's text changes place with the mode: typed text is never dropped for it.
    const QString media = lesson_->media();
    if (!media.isEmpty() && !text::offerSave(*ctx_, QStringLiteral("Txt文本|*.txt")))
        return false;
    lesson_->setDictation(on);
    if (!media.isEmpty())
        media::bindLessonText(*ctx_, media);
    return true;
}

void Form1::drillChanged()
{
    const repeat::Drill &drill = lesson_->drill();
    QAction *a = action("actDrill");
    if (a->isChecked() != drill.active())
        a->setChecked(drill.active());
    drillBar_->refresh();
    // The region moved to another sentence, or playback went on.
    repeat::ShowAtRest(st, mp_, *view_, statusMemo_);
    wakeMonitor();
}

bool Form1::eventFilter(QObject *obj, QEvent *e)
{
    // The client area's height also changes with the menu bar's, not only with the window's.
    if (obj == client && e->type() == QEvent::Resize)
        fitPlayerToBottom();
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
    case QEvent::Shortcut:
    case QEvent::Drop:
        wakeMonitor();
        if (e->type() != QEvent::Shortcut && e->type() != QEvent::Drop && blinkRest_)
            blinkRest_->input();
        break;
    default:
        break;
    }
    if (obj == Rtb && (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)) {
        auto *ke = static_cast<QKeyEvent *>(e);
        int code = ke->key() == Qt::Key_Control ? 17 : ke->key() == Qt::Key_A ? 65 : ke->key();
        if (e->type() == QEvent::KeyPress) {
            text::RtbKeyDown(*ctx_, code);
            // Shift+Enter would insert a line separator, which is saved as a lone LF; a line
            // typed by the learner always ends in CR LF.
            if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)
                && (ke->modifiers() & Qt::ShiftModifier)) {
                Rtb->textCursor().insertBlock();
                return true;
            }
            // The pane's own Ctrl+A also selects everything; let it through.
        } else if (!ke->isAutoRepeat()) {
            text::RtbKeyUp(*ctx_, code);
        }
    }
    return QMainWindow::eventFilter(obj, e);
}

void Form1::closeEvent(QCloseEvent *e)
{
    if (!exiting)
        closeStep();
    // The player goes with its window: an about box left open keeps the program running, and
    // nothing may play on, or tick, with no window to stop it (keys in the about box included).
    closed_ = true;
    if (checkWindow_)
        checkWindow_->close();
    Timer1->stop();
    lesson_->close();
    if (sentenceList_)
        sentenceList_->close();
    mp_.stop();
    e->accept();
}

void Form1::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    closed_ = false;
    adoptFrame();
    // The window manager frames the window some time after it is mapped, and Qt raises no
    // event for it; look for the frame a few times.
    if (!frameAdopted_ && !framePoll_) {
        framePoll_ = new QTimer(this);
        framePoll_->setInterval(50);
        connect(framePoll_, &QTimer::timeout, this, [this, tries = 0]() mutable {
            adoptFrame();
            if (++tries >= 100)
                framePoll_->stop();
        });
        framePoll_->start();
    }
}

void Form1::moveEvent(QMoveEvent *e)
{
    QMainWindow::moveEvent(e);
    adoptFrame();
    fitRestored();
}

void Form1::resizeEvent(QResizeEvent *e)
{
    QMainWindow::resizeEvent(e);
    wakeMonitor();
    adoptFrame();
    Resiz();
    fitRestored();
}

void Form1::changeEvent(QEvent *e)
{
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange) {
        // Restored from maximized, the window takes the normal size it was started with, which
        // the window manager gives a frame only now: keep the whole of it on the screen. The
        // restored geometry and the frame's measures come shortly after this event, and the
        // frame's without an event of their own: look again a few times.
        const auto was = static_cast<QWindowStateChangeEvent *>(e)->oldState();
        if ((was & Qt::WindowMaximized) && !(windowState() & kSizedByTheSystem)) {
            fitRestored_ = true;
            for (const int ms : {0, 100, 300, 600})
                QTimer::singleShot(ms, this, &Form1::fitRestored);
            QTimer::singleShot(1000, this, [this] { fitRestored_ = false; });
        }
        Resiz();
        wakeMonitor();
    }
}

void Form1::fitRestored()
{
    if (!fitRestored_ || !isVisible() || (windowState() & kSizedByTheSystem) || !screen())
        return;
    const QRect avail = screen()->availableGeometry();
    const QRect outer = frameGeometry();
    if (avail.contains(outer))
        return;
    const QSize frame = outer.size() - size();
    const QSize fits = (outer.size().boundedTo(avail.size()) - frame).expandedTo(minimumSize());
    resize(fits);
    moveWithin(avail, outer.topLeft(), fits + frame);
}
