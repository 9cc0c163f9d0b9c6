// Controls of the main window, their built-in places, and Resiz.
#include "app/Form1.h"
#include "app/PictureBox.h"
#include "app/Pictures.h"
#include "app/Twips.h"
#include "player/PlayerPanel.h"

#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>

double Form1::tw2px() const { return logicalDpiX() / 96.0 / twips::PerPixelAt96; }

void Form1::placeTw(QWidget *w, double left, double top, double width, double height)
{
    const double k = tw2px();
    w->setGeometry(qRound(left * k), qRound(top * k), qRound(width * k), qRound(height * k));
}

static QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, const QFont &font)
{
    auto *l = new QLabel(text, parent);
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
    client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setAutoFillBackground(true);
    QPalette pal = client->palette();
    pal.setColor(QPalette::Window, Qt::white);
    client->setPalette(pal);
    setCentralWidget(client);

    // Lowest first, so that each later control lies over the earlier ones.
    Image2 = new PictureBox(client);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPicture(bannerPicture());
    placeTw(Image2, 2505, -45, 3480, 1800);

    lblSE = makeLabel(client, "lblSE",
                      QStringLiteral("复读区间: 0:00.000-0:00.000    播放时间: 0:00.000/0:00.000"),
                      pointFont(QStringLiteral("Arial"), 10.5));
    placeTw(lblSE, 525, 6705, 5655, 240);
    lblSE->adjustSize();

    MpPanel = new PlayerPanel(mp_, client);
    MpPanel->setObjectName(QStringLiteral("Mp"));
    placeTw(MpPanel, 0, 7680, 10560, 675);

    p1 = new PictureBox(client);
    p1->setObjectName(QStringLiteral("p1"));
    p1->setPicture(barPicture());
    placeTw(p1, 540, 7380, 9555, 240);

    pP = new PictureBox(client);
    pP->setObjectName(QStringLiteral("pP"));
    pP->setPicture(markerPicture());
    placeTw(pP, 540, 7425, 0, 165);

    Label1 = makeLabel(client, "Label1", QStringLiteral("选择已载入音频文件目录下的文件:"),
                       pointFont(QStringLiteral("宋体"), 10.5));
    placeTw(Label1, 4515, 15, 3735, 195);
    Label1->adjustSize();

    Image1 = new PictureBox(client);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPicture(logoPicture());
    placeTw(Image1, 105, 60, 2295, 570);

    Label2 = makeLabel(client, "Label2",
                       QStringLiteral("左键单击下方复读区域条设置开始点，右键设置结束点"),
                       pointFont(QStringLiteral("Arial"), 10.5));
    placeTw(Label2, 525, 7065, 5040, 240);
    Label2->adjustSize();

    Combo1->setParent(client);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(false);
    placeTw(Combo1, 5940, 330, 2100, 300);

    Rtb->setParent(client);
    Rtb->setObjectName(QStringLiteral("Rtb"));
    Rtb->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette rp = Rtb->palette();
    rp.setColor(QPalette::Base, QColor(225, 232, 253));
    Rtb->setPalette(rp);
    placeTw(Rtb, 45, 780, 8535, 4575);

    rtb2->setParent(client);
    rtb2->setObjectName(QStringLiteral("rtb2"));
    placeTw(rtb2, 120, 840, 8535, 4635);
    rtb2->hide();

    // Tab order: the player, the drop-down list, the text pane.
    setTabOrder(MpPanel, Combo1);
    setTabOrder(Combo1, Rtb);

    // Built-in geometry: client area 8040 x 6345 twips at 1200, 1200.
    const double k = tw2px();
    resize(qRound(8040 * k), qRound(6345 * k) + menuBar()->sizeHint().height());
    move(qRound(1200 * k), qRound(1200 * k));
}

// Outer measures include the frame and the menu bar.
double Form1::outerWidthTw() const { return frameGeometry().width() / tw2px(); }
double Form1::outerHeightTw() const { return frameGeometry().height() / tw2px(); }
double Form1::leftTw() const { return frameGeometry().x() / tw2px(); }
double Form1::topTw() const { return frameGeometry().y() / tw2px(); }

void Form1::setOuterWidthTw(double tw)
{
    const int frame = frameGeometry().width() - width();
    resize(qRound(tw * tw2px()) - frame, height());
}

void Form1::setOuterHeightTw(double tw)
{
    const int frame = frameGeometry().height() - height();
    resize(width(), qRound(tw * tw2px()) - frame);
}

void Form1::setLeftTw(double tw) { move(qRound(tw * tw2px()), y()); }
void Form1::setTopTw(double tw) { move(x(), qRound(tw * tw2px())); }

void Form1::Resiz()
{
    if (!Rtb || !client)
        return;
    const bool fixedSize = windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
    if (!fixedSize && outerHeightTw() < 7155)
        setOuterHeightTw(7155);
    if (!fixedSize && outerWidthTw() < 8160)
        setOuterWidthTw(8160);
    if (windowState() & Qt::WindowMinimized)
        return;
    const double k = tw2px();
    const double W = outerWidthTw(), H = outerHeightTw();
    auto setW = [k](QWidget *w, double tw) { if (tw >= 0) w->resize(qRound(tw * k), w->height()); };
    auto setH = [k](QWidget *w, double tw) { if (tw >= 0) w->resize(w->width(), qRound(tw * k)); };
    auto setTop = [k](QWidget *w, double tw) { w->move(w->x(), qRound(tw * k)); };
    setW(Rtb, W - 320);
    setH(Rtb, H - 3100);
    setTop(lblSE, H - 2330);
    setTop(Label2, H - 2050);
    setTop(p1, H - 1800);
    setTop(pP, p1->y() / k + 45);
    setTop(MpPanel, H - 1440);
    setW(MpPanel, W);
    setW(p1, W - 1080);
}
