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
#include "lesson/Companion.h"
#include "lesson/Refine.h"
#include "player/Player.h"
#include "player/PlayerPanel.h"
#include "player/Speed.h"
#include "repeat/Drill.h"
#include "text/EncodingChoice.h"
#include "text/Print.h"
#include "text/Recovery.h"
#include "text/TextFiles.h"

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

    void setMarkerLeft(double tw) override
    {
        if (!std::isfinite(tw) || std::abs(tw) > 1e7)
            return;
        markerLeftTw = tw;
        const int x = qRound(tw * w_.tw2px());
        if (x != w_.pP->x())
            w_.pP->move(x, w_.pP->y());
    }

    void setMarkerWidth(double tw) override
    {
        if (!std::isfinite(tw) || tw < 0 || tw > 1e7)
            return;
        // A region however short stays in sight: a few seconds of an hour are less than a pixel.
        int width = qRound(tw * w_.tw2px());
        if (tw > 0)
            width = std::max(width, kMinMarkerPx);
        if (width != w_.pP->width())
            w_.pP->resize(width, w_.pP->height());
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

    double markerLeftTw = 540;   // where the marker was last put
    static constexpr int kMinMarkerPx = 2;

private:
    Form1 &w_;
};

Form1::Form1(Player &player, Dialogs &dialogs, const QString &settingsDir, QWidget *parent)
    : QMainWindow(parent), Cd(dialogs), playable_(player), mp_(playable_), dlg_(dialogs), settingsDir_(settingsDir)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Velmora"));
    setWindowIcon(appIcon());
    createControls();
    ctx_ = std::make_unique<AppCtx>(
        AppCtx{st, mp_, dialogs, Cd, *Rtb, *rtb2, *Combo1, File1, *this, {}});
    analysis_ = new analysis::Analyzer(this);
    ctx_->mediaOpened = [this](const QString &file) {
        lessonMedia_ = file;
        // A check's accuracies belong to the lesson it checked.
        if (sentenceList_)
            sentenceList_->clearNotes();
        analyse(file);
    };
    ctx_->textSaved = [this](const QString &file) { tellSaved(file); };
    savedShown_.setSingleShot(true);
    connect(&savedShown_, &QTimer::timeout, this, [this] {
        Label2->setText(hint_);
        Label2->adjustSize();
    });
    p1->setFrames(&analysis_->frames());
    connect(analysis_, &analysis::Analyzer::framesAdded, this, [this](int first, int count) {
        p1->setLength(barLength());
        p1->framesAdded(first, count);
        // The transcript's last line ends with the media, whose length the first frames bring.
        if (transcript_ && fittedLength_ != barLength())
            takeSentences();
    });
    connect(analysis_, &analysis::Analyzer::sentencesChanged, this, &Form1::takeSentences);
    connect(analysis_, &analysis::Analyzer::finished, this, [this](bool readable) {
        if (readable)
            playable_.setDecodedLength(analysis_->lengthSeconds());
        followPlayableLength();
        p1->setLength(barLength());
        // Every line fitted to the whole recording's sound.
        if (transcript_)
            takeSentences();
    });
    view_ = std::make_unique<WindowMonitorView>(*this);
    buildMenus(*this);
    ctx_->tell = [this](const QString &message) { tellInHint(message); };
    buildEncodingMenu(*this, [this] { return text::encodingInUse(*ctx_); },
                      [this](codec::Encoding enc) { text::readAgainAs(*ctx_, enc); });
    createDrill();
    bindCommands();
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

Form1::~Form1()
{
    mp_.setEventListener({});
    drill_->changed = {};
}

void Form1::wakeMonitor()
{
    if (Timer1 && !Timer1->isActive() && !closed_)
        Timer1->start();
}

QString Form1::settingsPath() const { return settingsDir_ + QStringLiteral("/Settings.set"); }

void Form1::analyse(const QString &file)
{
    // Another file: the drill's sentences are gone with the old one.
    drill_->stop();
    // The file the player was given: a .ram playlist is read once, by the player.
    const QString path = mp_.sourceFile();
    // The timed transcript beside the file opened, or beside the file a playlist names. Read
    // whole now: deleted or changed later, it changes nothing.
    transcript_.reset();
    QString lyrics = lesson::findTimedTranscript(file);
    if (lyrics.isEmpty() && !path.isEmpty() && path != file)
        lyrics = lesson::findTimedTranscript(path);
    if (!lyrics.isEmpty())
        transcript_ = lesson::readTimedTranscript(lyrics);
    analysis_->start(path);
    takeSentences();
}

void Form1::takeSentences()
{
    lesson::Transcript lines;
    if (transcript_) {
        fittedLength_ = barLength();
        lines = lesson::fitToMedia(transcript_->lines, fittedLength_);
        // While the analysis runs, what lies before the last sentence found is known.
        const auto &sound = analysis_->sentences();
        const double known = !analysis_->running() ? std::numeric_limits<double>::infinity()
                             : sound.empty()       ? 0.0
                                                   : sound.back().to;
        if (transcript_->endsFromNextLine)
            lines = lesson::fitToSound(lines, sound, known);
    } else {
        for (const analysis::Sentence &s : analysis_->sentences())
            lines.push_back({s.from, s.to, {}, {}});
    }
    sentences_.clear();
    std::vector<double> starts;
    for (const lesson::Line &l : lines) {
        sentences_.push_back({repeat::f32(l.start), repeat::f32(l.end)});
        starts.push_back(sentences_.back().start);
    }
    p1->setTicks(std::move(starts));
    heard_ = -1;
    if (sentenceList_) {
        // In dictation mode the list must not give the answer away: numbers and times only.
        if (st.dictation)
            for (lesson::Line &l : lines)
                l.text.clear(), l.translation.clear();
        sentenceList_->setLines(std::move(lines));
        followHeard();
    }
}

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
            if (drill_->goTo(i)) {
                heard_ = i;
                sentenceList_->setHeard(i);
                return;
            }
            if (!loopSentence(i))
                return;
            heard_ = i;
            sentenceList_->setHeard(i);
        });
        takeSentences();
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
    const float at = statusMemo_.q;
    const auto after = std::upper_bound(sentences_.begin(), sentences_.end(), at,
                                        [](float t, const repeat::Bounds &b) { return t < b.start; });
    const int i = int(after - sentences_.begin()) - 1;
    if (i != heard_) {
        heard_ = i;
        sentenceList_->setHeard(i);
    }
}

double Form1::barLength() const { return st.MediaLen > 0 ? double(st.MediaLen) : analysis_->lengthSeconds(); }

void Form1::followPlayableLength()
{
    const std::optional<double> len = playable_.cutShort();
    if (len == shownPlayable_)
        return;
    shownPlayable_ = len;
    if (!len) {
        MpPanel->setNotice({});
        return;
    }
    st.MediaLen = repeat::f32(*len);
    // An end point past the sound (the default one of the stated length) becomes the default
    // end point of the length that plays; a region wholly past it, the whole of it.
    const float end = repeat::f32(*len - 0.03);
    if (st.EndPos > end) {
        st.EndPos = end;
        if (st.StartPos >= st.EndPos)
            st.StartPos = 0;
    }
    p1->setLength(st.MediaLen);
    MpPanel->setNotice(QStringLiteral("损坏的文件: 只能播放 ") + repeat::Ms2t(st.MediaLen));
    MpPanel->refresh();
    repeat::ShowAtRest(st, mp_, *view_, statusMemo_);
    wakeMonitor();
}

void Form1::rememberSpeedIn(const QString &path)
{
    speedFile_ = path;
    // Whatever the file holds that is not a speed of ours leaves the media's own; the next
    // change writes the file afresh.
    int h = speed::kNormal;
    if (QFile f(path); QFileInfo(path).isFile() && f.open(QIODevice::ReadOnly))
        h = speed::parse(f.read(64)).value_or(speed::kNormal);
    MpPanel->setSpeed(h);
}

void Form1::tick()
{
    // First, so a drill that has lost its playback gives the region back to this very tick.
    drill_->check();
    repeat::Tick(st, mp_, *view_, loop_, statusMemo_);
    // The bar follows the length the marker is placed against (read once per media).
    if (st.MediaLen > 0 && double(st.MediaLen) != p1->length()) {
        p1->setLength(st.MediaLen);
        // So does the transcript's last line, which ends with the media.
        if (transcript_ && fittedLength_ != barLength())
            takeSentences();
    }
    MpPanel->refresh();
    followPlayableLength();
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
    repeat::Drill &drill = *drill_;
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
        if ((*drill_.*inDrill)())
            return;
        if (!fn(st, mp_, std::span<const repeat::Bounds>(sentences_)))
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
    bind("actDrill", [this] { toggleDrill(); });
    PlayerPanel &panel = *MpPanel;
    bind("speedSlower", [&panel] { panel.changeSpeedBy(-1); });
    bind("speedFaster", [&panel] { panel.changeSpeedBy(1); });
    bind("speedNormal", [&panel] { panel.chooseSpeed(speed::kNormal); });
    bind("actSentenceList", [this] { showSentenceList(); });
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
    // Presses on the bar, or on the marker at the same spot of the bar.
    connect(p1, &PictureBox::pressed, this, [this](int xPx, Qt::MouseButton b) {
        pressOnBar(xPx / tw2px(), b);
    });
    connect(pP, &PictureBox::pressed, this, [this](int xPx, Qt::MouseButton b) {
        pressOnBar(xPx / tw2px() + view_->markerLeftTw - 540, b);
    });
}

void Form1::pressOnBar(double xTwOnBar, Qt::MouseButton b)
{
    const short btn = b == Qt::LeftButton ? 1 : b == Qt::RightButton ? 2 : 0;
    if (!btn)
        return;
    // The region taken in hand: the sentence drill ends.
    drill_->stop();
    repeat::SetSE(st, repeat::f32(xTwOnBar), btn, view_->barWidth());
    repeat::ShowAtRest(st, mp_, *view_, statusMemo_);
}

void Form1::bindSpeedMemory()
{
    connect(MpPanel, &PlayerPanel::speedChanged, this, [this](int h) {
        // Nothing is reported: a file that cannot be written keeps what it held.
        if (!speedFile_.isEmpty())
            settings::writeFile(speedFile_, speed::compose(h));
    });
}

void Form1::loopCheckedSentence(int source)
{
    // A timed transcript's line i is sentence i. A plain text gives no times: its sentence i is
    // the recording's sentence i, found from the pauses, when both have as many.
    if (!checkedTimed_ && checkedSentences_ != int(sentences_.size())) {
        checkWindow_->setNotice(
            QStringLiteral("原文的句子无法与录音对应：原文有 %1 句，录音中按停顿找到 %2 句。").arg(checkedSentences_).arg(sentences_.size()));
        return;
    }
    checkWindow_->setNotice({});
    loopSentence(source);
}

bool Form1::loopSentence(int i)
{
    // As F9 does: the region shown at once, the monitor woken to loop it.
    if (!repeat::LoopSentence(st, mp_, std::span<const repeat::Bounds>(sentences_), i))
        return false;
    repeat::ShowAtRest(st, mp_, *view_, statusMemo_);
    wakeMonitor();
    return true;
}

void Form1::createDrill()
{
    drillTimer_ = std::make_unique<DrillTimerQt>([this] { drill_->wake(); });
    drill_ = std::make_unique<repeat::Drill>(st, mp_, loop_, *drillTimer_,
                                             [this] { return std::span<const repeat::Bounds>(sentences_); });
    drill_->changed = [this] { drillChanged(); };
    drillBar_ = new DrillBar(*drill_, action("actDrill"), MpPanel);
    MpPanel->addRow(drillBar_);
    // The panel's play button is F4 too while the drill runs.
    MpPanel->setPlayPauseOverride([this] { return drill_->pauseKey(); });
    connect(drillBar_, &DrillBar::choicesChanged, this, [this](const repeat::DrillChoices &c) {
        // Nothing is reported: a file that cannot be written keeps what it held.
        if (!drillFile_.isEmpty())
            settings::writeFile(drillFile_, repeat::composeDrill(c));
    });
}

void Form1::rememberDrillIn(const QString &path)
{
    drillFile_ = path;
    repeat::DrillChoices c;
    if (QFile f(path); QFileInfo(path).isFile() && f.open(QIODevice::ReadOnly))
        c = repeat::parseDrill(f.read(64));
    drillBar_->setChoices(c);
}

void Form1::toggleDrill()
{
    if (drill_->active())
        drill_->stop();
    else if (!drill_->start())
        drillBar_->showNote(QStringLiteral("没有找到句子，逐句跟练未开始"));
    drillChanged();
}

void Form1::drillChanged()
{
    QAction *a = action("actDrill");
    if (a->isChecked() != drill_->active())
        a->setChecked(drill_->active());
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
    drill_->stop();
    if (sentenceList_)
        sentenceList_->close();
    mp_.stop();
    analysis_->clear();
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
