// Controls of the main window, their built-in places, and Resiz.
#include "app/FileCombo.h"
#include "app/Form1.h"
#include "app/Layout.h"
#include "app/PictureBox.h"
#include "app/ReadingFont.h"
#include "app/StatusLabel.h"
#include "pictures/Pictures.h"
#include "core/Twips.h"
#include "player/PlayerPanel.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <algorithm>
#include <cmath>

double Form1::tw2px() const { return logicalDpiX() / 96.0 / twips::PerPixelAt96; }

void Form1::placeTw(QWidget *w, double left, double top, double width, double height)
{
    const double k = tw2px();
    w->setGeometry(qRound(left * k), qRound(top * k), qRound(width * k), qRound(height * k));
}

// How long the hint line tells where a text was saved.
constexpr int kSavedShownMs = 8000;

template <class Label>
static Label *makeLabel(Label *l, const char *name, const QString &text, const QFont &font)
{
    l->setText(text);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(font);
    l->setAutoFillBackground(true);
    QPalette pal = l->palette();
    pal.setColor(QPalette::Window, Qt::white);
    l->setPalette(pal);
    return l;
}

static QFont pointFont(const QString &family, double pt)
{
    QFont f(family);
    f.setPointSizeF(pt);
    return f;
}

void Form1::createControls()
{
    // Lowest first, so that each later control lies over the earlier ones.
    createClientArea();
    createStatusLine();
    createPlayerAndBar();
    createLabelsAndList();
    createTextPanes();
    setTabStops();
}

void Form1::createClientArea()
{
    client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setAutoFillBackground(true);
    QPalette pal = client->palette();
    pal.setColor(QPalette::Window, Qt::white);
    client->setPalette(pal);
    setCentralWidget(client);

    Image2 = new PictureBox(client);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPicture(bannerPicture());
    placeTw(Image2, 2505, -45, 3480, 1800);
}

void Form1::createStatusLine()
{
    // Without kerning every digit of the status line keeps its width, so the line changes
    // in place as the time runs, with no jitter and no new layout.
    QFont statusFont = pointFont(QStringLiteral("Arial"), 10.5);
    statusFont.setKerning(false);
    lblSE = makeLabel(new StatusLine(client), "lblSE",
                      QStringLiteral("复读区间: 0:00.000-0:00.000    播放时间: 0:00.000/0:00.000"),
                      statusFont);
    placeTw(lblSE, 525, 6705, 5655, 240);
    lblSE->adjustSize();

    // In the window's own font, a little smaller than the status line's, so that it fits beside
    // it at the smallest window width.
    playNotice = makeLabel(new QLabel(client), "playNotice", QStringLiteral("无法播放此文件"), font());
    QPalette np = playNotice->palette();
    np.setColor(QPalette::WindowText, QColor(176, 0, 0));
    playNotice->setPalette(np);
    playNotice->adjustSize();
    playNotice->hide();
}

void Form1::createPlayerAndBar()
{
    MpPanel = new PlayerPanel(mp_, client);
    MpPanel->setObjectName(QStringLiteral("MpPanel"));
    placeTw(MpPanel, 0, 7680, 10560, 675);

    p1 = new WaveformBar(client);
    p1->setObjectName(QStringLiteral("p1"));
    p1->setPicture(barPicture());
    placeTw(p1, 540, 7380, 9555, 240);

    pP = new PictureBox(client);
    pP->setObjectName(QStringLiteral("pP"));
    pP->setPicture(markerPicture());
    placeTw(pP, 540, 7425, 0, 165);
    p1->setMarker(pP);
    // The keys that loop the sentences found in the recording live on no menu: the bar names them.
    const QString barTip = QStringLiteral("左键单击设置开始点，右键单击设置结束点，拖动绿色区域的两端可调整\n"
                                          "F9 复读下一句　F8 复读上一句　F12 复读正在听的句子\n"
                                          "Ctrl+滚轮 或 Ctrl+↑ / Ctrl+↓ 放大、缩小");
    p1->setToolTip(barTip);
    pP->setToolTip(barTip);
}

void Form1::createLabelsAndList()
{
    Label1 = makeLabel(new QLabel(client), "Label1", QStringLiteral("选择已载入音频文件目录下的文件:"),
                       pointFont(QStringLiteral("宋体"), 10.5));
    // A label of fixed width, unlike the two lines at the bottom; tall enough that the
    // fallback CJK fonts, taller than the classic 14-pixel one, are not cut off at the bottom.
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    placeTw(Label1, 4515, 15, 3735, 195);
    Label1->resize(Label1->width(), std::max(Label1->height(), Label1->sizeHint().height()));

    Image1 = new PictureBox(client);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPicture(logoPicture());
    placeTw(Image1, 105, 60, 2295, 570);

    Label2 = makeLabel(new QLabel(client), "Label2",
                       QStringLiteral("左键单击下方复读区域条设置开始点，右键设置结束点"),
                       pointFont(QStringLiteral("Arial"), 10.5));
    placeTw(Label2, 525, 7065, 5040, 240);
    Label2->adjustSize();

    Combo1 = new FileCombo(client);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(false);
    placeTw(Combo1, 5940, 330, 2100, 300);
}

void Form1::createTextPanes()
{
    Rtb = new QPlainTextEdit(client);
    Rtb->setObjectName(QStringLiteral("Rtb"));
    Rtb->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette rp = Rtb->palette();
    rp.setColor(QPalette::Base, QColor(225, 232, 253));
    Rtb->setPalette(rp);
    placeTw(Rtb, 45, 780, 8535, 4575);
    keepReadingFont(Rtb, true);

    rtb2 = new QPlainTextEdit(client);
    rtb2->setObjectName(QStringLiteral("rtb2"));
    placeTw(rtb2, 120, 840, 8535, 4635);
    rtb2->hide();
    rtb2->setFocusPolicy(Qt::NoFocus);
}

void Form1::setTabStops()
{
    // Tab order: the player, the drop-down list, the text pane. The player's panel counts as
    // one stop made of its own controls.
    if (!MpPanel->focusProxy()) {
        for (QWidget *w = MpPanel->nextInFocusChain(); w && w != MpPanel; w = w->nextInFocusChain()) {
            if (MpPanel->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus)) {
                MpPanel->setFocusProxy(w);
                break;
            }
        }
    }
    setTabOrder(MpPanel, Combo1);
    setTabOrder(Combo1, Rtb);
}

void Form1::tellSaved(const QString &file)
{
    const QString head = QStringLiteral("已保存到 ");
    const QFontMetrics fm = Label2->fontMetrics();
    const int room = std::max(0, client->width() - Label2->x() - fm.horizontalAdvance(head) - 8);
    tellInHint(head + fm.elidedText(QDir::toNativeSeparators(file), Qt::ElideMiddle, room));
}

void Form1::tellInHint(const QString &message)
{
    if (!savedShown_.isActive())
        hint_ = Label2->text();
    Label2->setText(message);
    Label2->adjustSize();
    savedShown_.start(kSavedShownMs);
}

void Form1::placePlayNotice()
{
    // A little room after the status line's text, on its base line.
    playNotice->move(lblSE->geometry().right() + 1 + qRound(120 * tw2px()),
                     lblSE->y() + lblSE->height() - playNotice->height());
}

void Form1::applyBuiltInGeometry()
{
    // Built-in geometry: a client area of 8040 x 6345 twips, below the menu bar, whose corner
    // lies at 1200, 1200.
    const double k = tw2px();
    const int menuH = menuBar()->sizeHint().height();
    setGeometry(qRound(1200 * k), qRound(1200 * k) - menuH, qRound(8040 * k), qRound(6345 * k) + menuH);
    builtInClient_ = size();
    updateMinimumSize();
}

// Outer measures include the frame and the menu bar.
double Form1::outerWidthTw() const { return frameGeometry().width() / tw2px(); }
double Form1::outerHeightTw() const { return frameGeometry().height() / tw2px(); }
double Form1::leftTw() const { return frameGeometry().x() / tw2px(); }
double Form1::topTw() const { return frameGeometry().y() / tw2px(); }

void Form1::setOuterWidthTw(double tw)
{
    const int frame = frameGeometry().width() - width();
    resize(std::max(0, int(std::lround(tw * tw2px())) - frame), height());
}

void Form1::setOuterHeightTw(double tw)
{
    const int frame = frameGeometry().height() - height();
    resize(width(), std::max(0, int(std::lround(tw * tw2px())) - frame));
}

// For a top-level window, move() places the frame.
void Form1::setLeftTw(double tw) { move(int(std::lround(tw * tw2px())), y()); }
void Form1::setTopTw(double tw) { move(x(), int(std::lround(tw * tw2px()))); }

void Form1::moveWithin(const QRect &avail, QPoint at, QSize outer)
{
    // Where it does not fit, its top-left corner stays on the area.
    move(std::clamp(at.x(), avail.left(), std::max(avail.left(), avail.right() + 1 - outer.width())),
         std::clamp(at.y(), avail.top(), std::max(avail.top(), avail.bottom() + 1 - outer.height())));
}

// Smallest outer size in pixels: rounded up, so that it never reads back below the minimum.
static int minPx(double tw, double k) { return int(std::ceil(tw * k - 1e-9)); }

void Form1::updateMinimumSize()
{
    // A size hint as well, so that the window manager stops a drag at the minimum instead of
    // the window springing back afterwards.
    const double k = tw2px();
    setMinimumSize(std::max(0, minPx(layout::MinOuterWidth, k) - frameExtra_.width()),
                   std::max(0, minPx(layout::MinOuterHeight, k) - frameExtra_.height()));
}

void Form1::adoptFrame()
{
    if (!isVisible())
        return;
    const QSize extra = frameGeometry().size() - size();
    if (extra == frameExtra_)
        return;
    frameExtra_ = extra;
    updateMinimumSize();
    if (frameAdopted_)
        return;
    frameAdopted_ = true;
    if (framePoll_)
        framePoll_->stop();
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    // Start-up placed and sized the window before it had a frame (on X11 the frame is known
    // only once the window is mapped). Redo it with the frame, so that the outer measures are
    // the ones the settings file holds and do not creep from one run to the next.
    const double k = tw2px();
    const QSize minClient(minPx(layout::MinOuterWidth, k) - extra.width(),
                          minPx(layout::MinOuterHeight, k) - extra.height());
    resize(wantOuter_.isValid() ? (wantOuter_ - extra).expandedTo(minClient)
                                : builtInClient_.expandedTo(minClient));
    if (wantPos_)
        move(*wantPos_);
}

void Form1::Resiz()
{
    if (!Rtb || !client)
        return;
    const double k = tw2px();
    // Steps 1 and 2 never resize a minimized or maximized window.
    auto fixedSize = [this] {
        return bool(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    };
    if (!fixedSize() && frameGeometry().height() < minPx(layout::MinOuterHeight, k))
        resize(width(), minPx(layout::MinOuterHeight, k) - (frameGeometry().height() - height()));
    if (!fixedSize() && frameGeometry().width() < minPx(layout::MinOuterWidth, k))
        resize(minPx(layout::MinOuterWidth, k) - (frameGeometry().width() - width()), height());
    if (windowState() & Qt::WindowMinimized)
        return;
    const layout::ResizValues v = layout::resizValues(outerWidthTw(), outerHeightTw());
    // A measure no control can take (negative) is skipped; the control keeps what it had.
    auto px = [k](double tw) { return int(std::lround(tw * k)); };
    auto setW = [px](QWidget *w, double tw) { if (tw >= 0) w->resize(px(tw), w->height()); };
    auto setH = [px](QWidget *w, double tw) { if (tw >= 0) w->resize(w->width(), px(tw)); };
    auto setTop = [px](QWidget *w, double tw) { w->move(w->x(), px(tw)); };
    setW(Rtb, v.rtbWidth);
    setH(Rtb, v.rtbHeight);
    setTop(lblSE, v.lblSETop);
    placePlayNotice();
    setTop(Label2, v.label2Top);
    setTop(p1, v.p1Top);
    setTop(pP, v.pPTop);
    setTop(MpPanel, v.mpTop);
    setW(MpPanel, v.mpWidth);
    setW(p1, v.p1Width);
    fitPlayerToBottom();
}

void Form1::fitPlayerToBottom()
{
    // The layout leaves room under the player for a frame as thick as the classic one; where the
    // frame is thinner, or absent, the player takes that room rather than leave an empty strip.
    const int least = qRound(675 * tw2px());
    MpPanel->resize(MpPanel->width(), std::max(least, client->height() - MpPanel->y()));
}
