#pragma once
// The main window: owns every control and the shared state, runs start-up, close and the
// 20 ms monitor tick, and binds the menu entries to their commands.
#include "core/AppCtx.h"
#include "core/CommonDialog.h"
#include "core/Form1State.h"
#include "media/Media.h"
#include "repeat/Repeat.h"

#include <QMainWindow>
#include <QTimer>
#include <optional>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class PictureBox;
class PlayerPanel;
class Player;
class Dialogs;

class Form1 : public QMainWindow, public Form1State, private repeat::MonitorView {
    Q_OBJECT
public:
    // settingsDir: the folder that holds Settings.set (see settings::chooseDir).
    Form1(Player &player, Dialogs &dialogs, const QString &settingsDir, QWidget *parent = nullptr);
    ~Form1() override;

    QString settingsPath() const;

    // Start-up and close steps; the constructor runs startUp(), closing the window closeStep().
    void startUp();
    void closeStep();
    // Keeps the window at its minimum size and lays the controls out for its outer size.
    void Resiz();
    // One tick of the monitor (the timer calls it; tests may too).
    void tick();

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

    AppCtx &ctx() { return ctx_; }
    Player &Mp() { return mp_; }
    Dialogs &dialogs() { return dlg_; }

    // Controls, named as in the layout tables.
    QWidget *client = nullptr;
    QPlainTextEdit *Rtb = nullptr;
    QPlainTextEdit *rtb2 = nullptr;
    QComboBox *Combo1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label1 = nullptr;
    PictureBox *Image1 = nullptr;
    PictureBox *Image2 = nullptr;
    PictureBox *pP = nullptr;
    PictureBox *p1 = nullptr;
    PlayerPanel *MpPanel = nullptr;   // objectName "Mp"
    QLabel *lblSE = nullptr;
    QTimer *Timer1 = nullptr;
    CommonDialog Cd;
    FileList File1;

    // Set by the Exit command: the program ends without the close step.
    bool exiting = false;

protected:
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void moveEvent(QMoveEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *e) override;

private:
    void createControls();
    // Before start-up: a client area of 8040 x 6345 twips at 1200, 1200.
    void applyBuiltInGeometry();
    void bindCommands();
    // Start-up's items 1 to 7: each value from SetLines, applied only when the window or the
    // pane can take it.
    void applySettings();
    // Once the window manager has framed the window, keep the outer size start-up asked for.
    void adoptFrame();
    void updateMinimumSize();
    QAction *action(const char *name) const;

    // MonitorView
    double barWidth() override;
    void setMarkerLeft(double twips) override;
    void setMarkerWidth(double twips) override;
    void setStatus(const QString &text) override;
    void applyEnablingRule() override;

    Player &mp_;
    repeat::EngineLoop loop_;   // the region last handed to the engine
    Dialogs &dlg_;
    QString settingsDir_;
    AppCtx ctx_;
    QAction *actSave_ = nullptr;
    QAction *actSaveAs_ = nullptr;
    double markerLeftTw_ = 540;
    double markerWidthTw_ = 0;
    QSize frameExtra_{0, 0};    // frame size as last seen (none until the window is framed)
    bool frameAdopted_ = false;
    QSize builtInClient_;       // the built-in client size, menu bar included
    QSize wantOuter_;           // outer size start-up applied from the settings file, if any
    std::optional<QPoint> wantPos_;   // outer position start-up applied, if any
    QTimer *framePoll_ = nullptr;
};

// The Exit command: true when the program is to end at once.
bool Exit(AppCtx &c);
