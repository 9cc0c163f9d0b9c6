#pragma once
// The player's own control panel: play/pause, stop, position, time, speed, volume and mute.
#include <QWidget>
#include <functional>

class Player;
class QComboBox;
class QLabel;
class QSlider;
class QToolButton;

class PlayerPanel : public QWidget {
    Q_OBJECT
public:
    explicit PlayerPanel(Player &player, QWidget *parent = nullptr);

    // Brings the controls up to date with the player; the main window's timer calls it.
    // Touches a control only when what it shows has changed.
    void refresh();

    // The playback speed in hundredths (see speed::), as the panel shows it. setSpeed hands a
    // speed to the player and shows it (the one remembered from the last run); chooseSpeed and
    // changeSpeedBy are the learner's choices and announce a change.
    int speed() const { return speed_; }
    void setSpeed(int hundredths);
    void chooseSpeed(int hundredths);
    void changeSpeedBy(int steps);

    // A word about the media beside the time, such as that it is damaged; empty: none.
    void setNotice(const QString &text);
    // A row of the window's own under the transport controls.
    void addRow(QWidget *row);
    // Asked first when the play/pause button is pressed; true: it has been dealt with (the
    // window's F4 does the same while it drives playback itself).
    void setPlayPauseOverride(std::function<bool()> f) { playPauseOverride_ = std::move(f); }

signals:
    // The learner chose another speed, on the control or by a key.
    void speedChanged(int hundredths);

private:
    // The constructor's steps: the controls, their rows, what each does.
    void createControls();
    void layOut();
    void bindControls();
    void togglePlay();
    void seekToSlider();
    void showState(int state);
    void showMute(bool on);

    Player &mp;
    QToolButton *playPause = nullptr;
    QToolButton *stopButton = nullptr;
    QSlider *position = nullptr;
    QLabel *timeText = nullptr;
    QLabel *notice = nullptr;
    QToolButton *muteButton = nullptr;
    QSlider *volumeSlider = nullptr;
    QComboBox *speedBox = nullptr;

    // What the controls show now; refresh() compares against these.
    int shownState = -1;
    int shownPosMs = -1;
    int shownDurMs = -1;
    int shownPosSec = -1;
    int shownDurSec = -1;
    int shownVolume = -1;
    int shownMute = -1;
    int speed_ = 100;
    bool updating = false;   // the change comes from refresh(), not from the user
    std::function<bool()> playPauseOverride_;
};
