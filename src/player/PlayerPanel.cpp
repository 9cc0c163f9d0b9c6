/*
 * Builds a row of playback controls and keeps it in step with a Player. The constructor creates,
 * lays out and binds the controls, then refreshes once; refresh can be called again and again and
 * rewrites a control only when the player's value differs from the one cached in a shown* member.
 * User actions go to the player at once, while the updating flag marks refresh's own writes so
 * their change signals do not echo back as commands.
 */
#include "player/PlayerPanel.h"
#include "player/Player.h"
#include "player/Speed.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <cmath>
#include <limits>

namespace {

// Truncates to whole milliseconds for the sliders: NaN, infinities, zero and negatives give 0, and
// anything past the int range clamps to its maximum; 1.2345 s gives 1234.
int toMs(double s)
{
    if (!std::isfinite(s) || s <= 0)
        return 0;
    const double ms = s * 1000.0;
    return ms >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(ms);
}

// Minutes are not wrapped into hours, so 3725 s shows "62:05"; each field is padded to at least
// two digits.
QString clockText(int sec)
{
    const int m = sec / 60, s = sec % 60;
    return QStringLiteral("%1:%2").arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
}

// Playing, or on its way to play: the button offers a pause.
bool running(int state)
{
    using namespace PlayStateValue;
    // Paused, Stopped, Ready and Undefined all count as not running, so the button then offers
    // play.
    return state == Playing || state == Buffering || state == Transitioning;
}

QToolButton *makeButton(QWidget *parent, const char *name, QStyle::StandardPixmap icon, const QString &tip)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    // Tab focus only, so a click on the button leaves keyboard focus where it was.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

// A left click on the groove puts the handle where the click is, as every media player does,
// rather than moving it a page towards the click; the handle is then held as if it had been
// grabbed, so a drag goes on from there.
class ClickToPosition : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption *opt, const QWidget *w, QStyleHintReturn *ret) const override
    {
        const int base = QProxyStyle::styleHint(hint, opt, w, ret);
        // Adds the left button to whatever the base style already lets jump the handle to the
        // click, keeping its own choices.
        return hint == SH_Slider_AbsoluteSetButtons ? base | Qt::LeftButton : base;
    }
};

// The position slider moves every tick while playing, mostly by less than a pixel: it repaints
// only when its handle lands on another pixel (or anything else about it changes).
class PositionSlider : public QSlider {
public:
    explicit PositionSlider(QWidget *parent) : QSlider(Qt::Horizontal, parent)
    {
        // The proxy wraps its own instance of the application's style, found by name; parented to
        // the slider, it is deleted with it, since setStyle does not take ownership.
        auto *clicks = new ClickToPosition(QApplication::style()->name());
        clicks->setParent(this);
        setStyle(clicks);
    }

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        // Held from the press on, so the jump to the click does not seek by itself: one seek is
        // made where the button is let go, a click's or a drag's.
        if (e->button() == Qt::LeftButton && e->buttons() == e->button() && maximum() > minimum())
            setSliderDown(true);
        QSlider::mousePressEvent(e);
    }

    void sliderChange(SliderChange change) override
    {
        // On a value change the handle's rectangle is compared with the one last painted and the
        // base handler, which schedules the repaint, is skipped when they match; a 600 s file on a
        // groove about 600 px wide moves its handle about one pixel a second. Any other change
        // forgets the rectangle so the next value change repaints.
        if (change == SliderValueChange) {
            const QRect handle = handleRect();
            if (handle == paintedHandle_)
                return;   // same pixels: nothing to repaint
            paintedHandle_ = handle;
        } else {
            paintedHandle_ = QRect();
        }
        QSlider::sliderChange(change);
    }

    void paintEvent(QPaintEvent *e) override
    {
        // Every paint, whatever caused it, sets the rectangle the next value change is compared
        // with.
        paintedHandle_ = handleRect();
        QSlider::paintEvent(e);
    }

private:
    QRect handleRect() const
    {
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        return style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    }

    QRect paintedHandle_;
};

}  // namespace

// The controls must exist before they are laid out and bound; the final refresh fills them with
// updating set, so nothing is sent back to the player.
PlayerPanel::PlayerPanel(Player &player, QWidget *parent) : QWidget(parent), mp(player)
{
    createControls();
    layOut();
    bindControls();
    refresh();
}

void PlayerPanel::createControls()
{
    playPause = makeButton(this, "playPause", QStyle::SP_MediaPlay, QStringLiteral("播放"));
    stopButton = makeButton(this, "stop", QStyle::SP_MediaStop, QStringLiteral("停止"));

    position = new PositionSlider(this);
    position->setObjectName(QStringLiteral("position"));
    // An empty range until refresh learns a length.
    position->setRange(0, 0);
    position->setFocusPolicy(Qt::TabFocus);

    timeText = new QLabel(this);
    timeText->setObjectName(QStringLiteral("time"));
    timeText->setText(QStringLiteral("00:00 / 00:00"));

    notice = new QLabel(this);
    notice->setObjectName(QStringLiteral("notice"));
    QPalette np = notice->palette();
    np.setColor(QPalette::WindowText, QColor(176, 0, 0));
    notice->setPalette(np);
    notice->hide();

    muteButton = makeButton(this, "mute", QStyle::SP_MediaVolume, QStringLiteral("静音"));
    muteButton->setCheckable(true);

    volumeSlider = new QSlider(Qt::Horizontal, this);
    volumeSlider->setObjectName(QStringLiteral("volume"));
    volumeSlider->setRange(0, 100);
    volumeSlider->setFixedWidth(80);
    volumeSlider->setFocusPolicy(Qt::TabFocus);

    // A compact list of the steps, "0.50×" to "1.50×", beside the time.
    speedBox = new QComboBox(this);
    speedBox->setObjectName(QStringLiteral("speed"));
    for (int h = speed::kMin; h <= speed::kMax; h += speed::kStep)
        speedBox->addItem(speed::label(h), h);
    // Each item carries its speed in hundredths as data, so the current one is found by value from
    // speed_; refresh never reads the player's speed back.
    speedBox->setCurrentIndex(speedBox->findData(speed_));
    speedBox->setMaxVisibleItems(speed::kCount);
    speedBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    speedBox->setFocusPolicy(Qt::TabFocus);
    speedBox->setToolTip(QStringLiteral("播放速度（音调不变）\nCtrl+- 减慢，Ctrl+= 加快，Ctrl+0 恢复原速"));
}

void PlayerPanel::layOut()
{
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(4, 2, 4, 2);
    rows->setSpacing(2);
    auto *row = new QHBoxLayout;
    rows->addLayout(row);
    row->setSpacing(4);
    row->addWidget(playPause);
    row->addWidget(stopButton);
    // Stretch 1 gives the position slider all the spare width.
    row->addWidget(position, 1);
    row->addWidget(timeText);
    row->addWidget(notice);
    row->addWidget(speedBox);
    row->addWidget(muteButton);
    row->addWidget(volumeSlider);
}

void PlayerPanel::bindControls()
{
    connect(playPause, &QToolButton::clicked, this, &PlayerPanel::togglePlay);
    // Refreshes at once so the buttons show the stop without waiting for the next refresh.
    connect(stopButton, &QToolButton::clicked, this, [this] { mp.stop(); refresh(); });
    // A click or a drag seeks where the button is let go; keys seek at once.
    connect(position, &QSlider::sliderReleased, this, &PlayerPanel::seekToSlider);
    connect(position, &QSlider::valueChanged, this, [this] {
        // valueChanged also comes from keys and from the jump to a click; a held handle seeks on
        // release instead, and refresh's own setValue is skipped.
        if (!updating && !position->isSliderDown())
            seekToSlider();
    });
    connect(volumeSlider, &QSlider::valueChanged, this, [this](int v) {
        if (!updating) {
            mp.setVolume(v);
            // Cached as shown so refresh rewrites the slider only when the player reports another
            // value.
            shownVolume = v;
        }
    });
    // activated fires only on a user's choice, not on setSpeed's setCurrentIndex, so setting the
    // box never loops back.
    connect(speedBox, &QComboBox::activated, this, [this](int index) {
        chooseSpeed(speedBox->itemData(index).toInt());
    });
    connect(muteButton, &QToolButton::toggled, this, [this](bool on) {
        if (!updating) {
            mp.setMute(on);
            showMute(on);
        }
    });
}

// Relies on layout() being the QVBoxLayout made in layOut; added rows go below the control row.
void PlayerPanel::addRow(QWidget *row)
{
    static_cast<QVBoxLayout *>(layout())->addWidget(row);
}

void PlayerPanel::togglePlay()
{
    // A hook that answers true has handled the click itself; the panel only refreshes.
    if (playPauseOverride_ && playPauseOverride_()) {
        refresh();
        return;
    }
    if (running(mp.playState().value_or(PlayStateValue::Undefined)))
        mp.pause();
    else
        mp.play();
    refresh();
}

void PlayerPanel::seekToSlider()
{
    const int v = position->value();
    // shownPosMs moves only when the player took the seek; 83500 asks for 83.5 s.
    if (mp.setCurrentPosition(v / 1000.0))
        shownPosMs = v;
}

// Applies a speed silently: snapped to a step, handed to the player and shown in the box; only
// chooseSpeed emits speedChanged.
void PlayerPanel::setSpeed(int hundredths)
{
    speed_ = speed::snap(hundredths);
    mp.setSpeed(speed::factor(speed_));
    const int index = speedBox->findData(speed_);
    if (speedBox->currentIndex() != index)
        speedBox->setCurrentIndex(index);
}

void PlayerPanel::changeSpeedBy(int steps)
{
    chooseSpeed(speed::step(speed_, steps));
}

void PlayerPanel::chooseSpeed(int hundredths)
{
    const int was = speed_;
    setSpeed(hundredths);
    // A choice that snaps to the speed already set emits nothing.
    if (speed_ != was)
        emit speedChanged(speed_);
}

void PlayerPanel::showState(int state)
{
    using namespace PlayStateValue;
    const bool pausable = running(state);
    playPause->setIcon(style()->standardIcon(pausable ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    playPause->setToolTip(pausable ? QStringLiteral("暂停") : QStringLiteral("播放"));
    playPause->setEnabled(state != Undefined);
    // Stop is offered only for Paused, Playing and Buffering, not while stopped, ready, opening or
    // without media.
    stopButton->setEnabled(state == Paused || state == Playing || state == Buffering);
    position->setEnabled(state != Undefined);
}

void PlayerPanel::showMute(bool on)
{
    // Kept as 0 or 1 so refresh can compare it with the player's answer.
    shownMute = on ? 1 : 0;
    muteButton->setIcon(style()->standardIcon(on ? QStyle::SP_MediaVolumeMuted : QStyle::SP_MediaVolume));
}

void PlayerPanel::refresh()
{
    updating = true;

    const int state = mp.playState().value_or(PlayStateValue::Undefined);
    if (state != shownState) {
        shownState = state;
        showState(state);
    }

    const double dur = mp.duration().value_or(0.0);
    // Without media the position is not read, so the slider rests at 0.
    const double pos = state == PlayStateValue::Undefined ? 0.0 : mp.currentPosition().value_or(0.0);
    const int durMs = toMs(dur);
    if (durMs != shownDurMs) {
        shownDurMs = durMs;
        position->setMaximum(durMs);
        // A page is a tenth of the length, at least one second: 45 s gives 4500 ms, 5 s gives
        // 1000.
        position->setPageStep(durMs / 10 > 1000 ? durMs / 10 : 1000);
    }
    const int posMs = toMs(pos);
    // Not while the handle is held, so refresh does not pull it from under the user.
    if (!position->isSliderDown() && posMs != shownPosMs) {
        shownPosMs = posMs;
        position->setValue(posMs);
    }

    // While dragging, the time follows the handle.
    const int posSec = (position->isSliderDown() ? position->sliderPosition() : posMs) / 1000;
    // Integer division truncates: 59999 ms shows as 00:59.
    const int durSec = durMs / 1000;
    if (posSec != shownPosSec || durSec != shownDurSec) {
        shownPosSec = posSec;
        shownDurSec = durSec;
        timeText->setText(clockText(posSec) + QStringLiteral(" / ") + clockText(durSec));
    }

    // The volume is not rewritten while the user drags it.
    if (const auto v = mp.volume(); v && *v != shownVolume && !volumeSlider->isSliderDown()) {
        shownVolume = *v;
        volumeSlider->setValue(*v);
    }
    if (const auto m = mp.mute(); m && (*m ? 1 : 0) != shownMute) {
        // setChecked fires toggled, but updating is set, so no mute command goes back.
        muteButton->setChecked(*m);
        showMute(*m);
    }

    updating = false;
}

void PlayerPanel::setNotice(const QString &text)
{
    notice->setText(text);
    // Empty text hides the label so it takes no room in the row.
    notice->setVisible(!text.isEmpty());
}
