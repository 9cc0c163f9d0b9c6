#pragma once
// The main window: lays out the controls and shows the lesson (session::Lesson, which owns what a
// lesson is: its recording, sentences, transcript, drill, dictation and check). What the window
// still owns is a view's: the controls, the text pane and its file, the menus, start-up and close
// with the window's settings, and the 20 ms monitor tick that draws the region and the status.
#include "app/StatusLabel.h"
#include "app/WaveformBar.h"
#include "core/AppCtx.h"
#include "core/CommonDialog.h"
#include "core/Form1State.h"
#include "media/Media.h"
#include "repeat/Repeat.h"
#include "session/Lesson.h"

#include <QMainWindow>
#include <QTimer>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class PictureBox;
class PlayerPanel;
class Player;
class Dialogs;

class CheckWindow;
class SentenceList;
class WindowMonitorView;
class DrillBar;
class BlinkRest;
namespace text { class Recovery; }

class Form1 : public QMainWindow {
    Q_OBJECT
    // The lesson shown; first, so that the state and the player below can refer to its own.
    session::Lesson *const lesson_;

public:
    // settingsDir: the folder that holds Settings.set (see settings::chooseDir).
    Form1(Player &player, Dialogs &dialogs, const QString &settingsDir, QWidget *parent = nullptr);
    ~Form1() override;

    QString settingsPath() const;

    // The lesson this window shows.
    session::Lesson &lesson() { return *lesson_; }

    // The playback speed is remembered in this file of our own (Settings.set keeps its seven
    // lines): the speed it holds is taken now, and every change the learner makes is written
    // to it. Without it the speed starts at 1 and is not kept.
    void rememberSpeedIn(const QString &path);
    // The sentence drill's choices, likewise: taken from this file now, written at each change.
    void rememberDrillIn(const QString &path);
    // The sentence drill (逐句跟练); a click in a list of sentences moves it with goTo().
    repeat::Drill &drill() { return lesson_->drill(); }

    // Dictation mode is remembered in this file of our own: its state is taken now, and every
    // switch is written to it. Without it the mode starts off and is not kept.
    void rememberDictationIn(const QString &path) { lesson_->rememberDictationIn(path); }
    // Dictation mode on or off (Ctrl+D). With a lesson open, its text in the pane changes with
    // the mode, after the unsaved-changes prompt; false (the mode as it was) when that is cancelled.
    bool setDictation(bool on);
    // F10: the pane checked against the lesson's transcript (on the lesson's checker thread),
    // shown in 批改结果.
    void checkDictation();
    CheckWindow *checkWindow() const { return checkWindow_; }

    // Start-up and close steps; the constructor runs startUp(), closing the window closeStep().
    void startUp();
    void closeStep();
    // Keeps the window at its minimum size and lays the controls out for its outer size.
    void Resiz();
    // One tick of the monitor (the timer calls it; tests may too). After a tick that finds
    // nothing under way, the timer rests until wakeMonitor().
    void tick();
    void wakeMonitor();

    // Outer size and position of the window, in twips, frame and menu bar included.
    double outerWidthTw() const;
    double outerHeightTw() const;
    void setOuterWidthTw(double tw);
    void setOuterHeightTw(double tw);
    double leftTw() const;
    double topTw() const;
    void setLeftTw(double tw);
    void setTopTw(double tw);
    double tw2px() const;   // pixels per twip at this screen's dpi

    // Places a control in twips relative to the client area (below the menu bar).
    void placeTw(QWidget *w, double left, double top, double width, double height);

    AppCtx &ctx() { return *ctx_; }
    // The analysis of the open media's sound, and the lesson's sentences as regions.
    analysis::Analyzer &analysis() { return lesson_->analysis(); }
    const std::vector<repeat::Bounds> &sentences() const { return lesson_->boundsList(); }
    // The sentence list window (句子列表), once opened; it shows the same sentences.
    SentenceList *sentenceList() const { return sentenceList_; }
    void showSentenceList();
    Player &Mp() { return mp_; }
    Dialogs &dialogs() { return dlg_; }

    // What the window's commands share: the region, the media length, the text pane's file
    // (the lesson's own).
    Form1State &st;

    // Controls, named as in the layout tables.
    QWidget *client = nullptr;          // the client area below the menu bar
    QPlainTextEdit *Rtb = nullptr;      // the text pane: transcript or dictation
    QPlainTextEdit *rtb2 = nullptr;     // hidden: the text as last loaded or saved, to tell changes
    QComboBox *Combo1 = nullptr;        // drop-down list of the chosen folder's audio files
    QLabel *Label2 = nullptr;           // hint line under the status line
    QLabel *Label1 = nullptr;           // caption over the drop-down list
    PictureBox *Image1 = nullptr;       // logo, top left
    PictureBox *Image2 = nullptr;       // banner, top middle
    PictureBox *pP = nullptr;           // region marker: spans the repeat region on the bar
    WaveformBar *p1 = nullptr;          // region bar: the whole media, clicked to set the points;
                                        // it shows the media's waveform and where sentences start
    PlayerPanel *MpPanel = nullptr;     // the player's own panel (the player is Mp())
    StatusLine *lblSE = nullptr;        // status line: region and play time
    QLabel *playNotice = nullptr;       // beside the status line: the media cannot be played
    QTimer *Timer1 = nullptr;           // the 20 ms playback monitor
    CommonDialog Cd;                    // the one open/save dialog, keeping filter and name
    FileList File1;                     // hidden list of the chosen folder's audio files

    // Set by the Exit command: the program ends without the close step.
    bool exiting = false;
    // The recovery copy of unsaved text, when the program keeps one; Exit gives it up.
    text::Recovery *recovery = nullptr;

protected:
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void moveEvent(QMoveEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *e) override;

private:
    void createControls();
    void createClientArea();
    void createStatusLine();
    void createPlayerAndBar();
    void createLabelsAndList();
    void createTextPanes();
    void setTabStops();
    // Before start-up: a client area of 8040 x 6345 twips at 1200, 1200.
    void applyBuiltInGeometry();
    // The menu entries, the keys and the controls, bound to their commands menu by menu.
    void bindCommands();
    void bindFileMenu();
    void bindRepeatMenu();
    void bindPracticeMenu();
    void bindAboutMenu();
    void bindFileList();
    void bindBar();
    void bindSpeedMemory();
    void createDrill();
    void drillChanged();
    // What the lesson says, shown.
    void showLesson();
    template <class Fn> void bind(const char *name, Fn fn);
    // A region or transport command: its change is shown at once even while the player rests.
    template <class Fn> void bindShown(const char *name, Fn fn);
    // F8, F9, F12: fn answers whether it moved the region.
    template <class Fn> void bindSentenceKey(const char *name, Fn fn, bool (repeat::Drill::*inDrill)());
    // A press on the region bar, x in twips from the bar's left edge.
    void pressOnBar(double xTwOnBar, Qt::MouseButton b);
    void exitCommand();
    // Start-up's items 1 to 7: each value from SetLines, applied only when the window or the
    // pane can take it.
    void applySettings();
    // Once the window manager has framed the window, keep the outer size start-up asked for.
    void adoptFrame();
    void updateMinimumSize();
    // The notice follows the status line's end, whose length changes with its text.
    void placePlayNotice();
    // Just after a restore from maximized: brings the window within the screen's free area.
    void fitRestored();
    // Moves the window's frame from `at` just as far as it takes for an outer size to lie on
    // the screen area avail.
    void moveWithin(const QRect &avail, QPoint at, QSize outer);
public:
    // Ends the program as the close box does, on a signal (a logout, a shutdown): the recovery
    // copy written first, then the close step; an about box left open does not keep it running.
    void endBySignal();

private:
    // Where a text went, said for a while in the hint line, in place of its hint.
    void tellSaved(const QString &file);
    // A word said for a while in the hint line, in place of its hint.
    void tellInHint(const QString &message);
    // The player's panel reaches down to the client area's bottom edge.
    void fitPlayerToBottom();
    QAction *action(const char *name) const;
    // The lesson's sentences on the bar and in the list (in dictation mode without their words).
    void showSentences();
    // The last check's notes on the list's lines.
    void showNotes();
    void showCheck();
    // The list highlights the sentence being heard (a lookup each tick, a change only when it moves).
    void followHeard();
    // The reference's sentence (by its index) looped, where it is heard in the recording.
    void loopCheckedSentence(int source);
    // Sentence i as the repeat region, playing; false when there is no such sentence.
    bool loopSentence(int i);
    // A damaged file: the length that plays, shown on the bar and the panel.
    void showPlayableShort();

    friend class WindowMonitorView;

    Player &mp_;                                // the lesson's player: a damaged file's true length
    Dialogs &dlg_;
    QString settingsDir_;
    CheckWindow *checkWindow_ = nullptr;
    std::unique_ptr<AppCtx> ctx_;               // built once the controls it names exist
    std::unique_ptr<WindowMonitorView> view_;   // what the monitor draws on
    repeat::StatusMemo statusMemo_;             // what the status line was last built from
    DrillBar *drillBar_ = nullptr;              // the drill's row in the player's panel
    SentenceList *sentenceList_ = nullptr;
    int heard_ = -1;                            // the row the list highlights
    QAction *actSave_ = nullptr;
    QAction *actSaveAs_ = nullptr;
    QSize frameExtra_{0, 0};    // frame size as last seen (none until the window is framed)
    bool frameAdopted_ = false;
    QSize builtInClient_;       // the built-in client size, menu bar included
    QSize wantOuter_;           // outer size start-up applied from the settings file, if any
    std::optional<QPoint> wantPos_;   // outer position start-up applied, if any
    QTimer *framePoll_ = nullptr;
    bool fitRestored_ = false;   // restored from maximized a moment ago
    bool closed_ = false;        // closed: nothing wakes the monitor any more
    static constexpr Qt::WindowStates kSizedByTheSystem =
        Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
    BlinkRest *blinkRest_ = nullptr;   // the text cursor's blinking stops while no one types
    QString hint_;               // the hint line's own text, while it tells of a save
    QTimer savedShown_;          // how long it tells of it
};

// The Exit command: true when the program is to end at once.
bool Exit(AppCtx &c);
