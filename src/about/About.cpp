#include "about/About.h"

#include <QFontMetrics>
#include <QtMath>
#include "core/Dialogs.h"
#include "pictures/Pictures.h"
#include "core/Twips.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QWidget>

namespace about {

const QString kNotice = QStringLiteral(
    "由 libmpv 播放，FFmpeg 解码\r\n"
    "支持 mp3、wma、wav、au、rm 文件\r\n"
    "及 ram 播放列表，无需另装解码器\r\n"
    "功能请见菜单及提示\r\n"
    "© Velmora 开发者 保留所有权利\r\n"
    "本软件可自由复制和分发，但不得收费。\r\n");

const QString kDedication = QStringLiteral(
    "献给每一位坚持听写的朋友：\r\n"
    "一句一句听，终会听懂世界。\r\n");

namespace {

// A button that Enter presses while it has the focus, without being anyone's default button.
class FocusButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
            click();
            return;
        }
        QPushButton::keyPressEvent(e);
    }
};

// The about box: a plain window of fixed size, so Esc and Enter mean nothing to it beyond what
// its controls do with them.
class Form2 : public QWidget {
public:
    Form2()
        : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                               | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                               | Qt::MSWindowsFixedSizeDialogHint)
    {
        setObjectName(QStringLiteral("Form2"));
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(QStringLiteral("关于..."));
        setWindowIcon(appIcon());
        setFixedSize(px(4680), px(3825));
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::white);
        setPalette(pal);
        setAutoFillBackground(true);

        // Created from the bottom of the stack up: a later sibling lies over an earlier one.
        auto *Image1 = new QLabel(this);
        Image1->setObjectName(QStringLiteral("Image1"));
        const QPixmap logo = logoPicture();
        Image1->setPixmap(logo);
        Image1->setGeometry(px(180), px(60), logo.width(), logo.height());

        makeBand("Shape1", -15, 2280, 4665, 105, QColor(152, 183, 218));
        makeBand("Shape2", 1260, 2430, 4665, 105, QColor(245, 132, 18));

        auto *Label1 = new QLabel(QStringLiteral("Velmora 0.99"), this);
        Label1->setObjectName(QStringLiteral("Label1"));
        Label1->setFont(QFont(QStringLiteral("Arial"), 12));
        Label1->setAutoFillBackground(true);   // white, from the window
        place(Label1, 2715, 105, 1440, 525);

        QPlainTextEdit *Text1 = makeText("Text1", kNotice, 375, 780, 3915, 1470);
        fitLines(Text1);
        QPlainTextEdit *Text2 = makeText("Text2", kDedication, 405, 2670, 3915, 795);
        Text2->setFont(QFont(QStringLiteral("幼圆"), 12));

        auto *Command1 = new FocusButton(QStringLiteral("确定"), this);
        Command1->setObjectName(QStringLiteral("Command1"));
        // Enter presses it only while it has the focus.
        Command1->setAutoDefault(false);
        Command1->setDefault(false);
        place(Command1, 1470, 3270, 1710, 330);
        connect(Command1, &QPushButton::clicked, this, &QWidget::close);

        setTabOrder(Text1, Text2);
        setTabOrder(Text2, Command1);
        Text1->setFocus();
    }

private:
    int px(double tw) const { return twips::toPx(tw, logicalDpiX()); }

    // The notice's lines were set for a font whose Latin letters are half as wide as a Chinese
    // character; where the default font's are wider, take the size down a little so that no
    // line wraps and all six stay in view.
    static void fitLines(QPlainTextEdit *box)
    {
        const QStringList lines = box->toPlainText().split(QLatin1Char('\n'));
        // The viewport has no size of its own until the window is first shown.
        const int room = box->width() - 2 * box->frameWidth() - 2 * qCeil(box->document()->documentMargin()) - 2;
        QFont f = box->font();
        for (int step = 0; step < 8; ++step) {
            const QFontMetrics fm(f);
            int widest = 0;
            for (const QString &l : lines)
                widest = qMax(widest, fm.horizontalAdvance(l));
            if (widest <= room)
                break;
            f.setPointSizeF(f.pointSizeF() - 0.5);
        }
        box->setFont(f);
    }
    void place(QWidget *w, double l, double t, double wd, double h) const
    {
        w->setGeometry(px(l), px(t), px(wd), px(h));
    }
    void makeBand(const char *name, double l, double t, double w, double h, const QColor &c)
    {
        auto *band = new QFrame(this);
        band->setObjectName(QString::fromLatin1(name));
        band->setFrameShape(QFrame::NoFrame);
        QPalette pal = band->palette();
        pal.setColor(QPalette::Window, c);
        band->setPalette(pal);
        band->setAutoFillBackground(true);
        place(band, l, t, w, h);
    }
    QPlainTextEdit *makeText(const char *name, const QString &text, double l, double t, double w,
                             double h)
    {
        auto *e = new QPlainTextEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setFrameShape(QFrame::NoFrame);
        // Plain boxes like a classic edit control: no scroll bars, a narrow inset.
        e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        e->document()->setDocumentMargin(2);
        e->setPlainText(text);
        e->setReadOnly(true);
        // Read-only, yet its text can be selected and copied with mouse and keys.
        e->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        e->setTabChangesFocus(true);
        place(e, l, t, w, h);
        return e;
    }
};

QPointer<Form2> g_box;

}  // namespace

QWidget *ShowAbout()
{
    if (!g_box)
        g_box = new Form2;
    g_box->setWindowState(g_box->windowState() & ~Qt::WindowMinimized);
    g_box->show();
    g_box->raise();
    g_box->activateWindow();
    return g_box;
}

// The result of the open action is not looked at: a failure changes nothing here.
void OpenDaily(Dialogs &dlg) { dlg.openUrl(QUrl(kDailyUrl)); }
void OpenBBS(Dialogs &dlg) { dlg.openUrl(QUrl(kBbsUrl)); }

}  // namespace about
