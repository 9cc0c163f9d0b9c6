// Start-up with the settings file, and the close step's exact bytes.
#include "about/About.h"
#include "app/Form1.h"
#include "app/PictureBox.h"
#include "app/Settings.h"
#include "support/Harness.h"
#include "support/WindowHarness.h"

#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

struct Window {
    QTemporaryDir dir;
    FakePlayer mp;
    FakeDialogs dlg;
    std::unique_ptr<Form1> w;

    QString file() const { return dir.path() + QStringLiteral("/Settings.set"); }
    Form1 &open(const QByteArray *content = nullptr)
    {
        if (content)
            writeAll(file(), *content);
        w = std::make_unique<Form1>(mp, dlg, dir.path());
        return *w;
    }
};

// One pixel, in twips, at the screen's dpi: how close a measure read back can be.
double onePx(Form1 &w) { return 1.0 / w.tw2px(); }

// A window that read no settings file, for comparison.
struct Baseline {
    double width, height, left, top;
    QPoint clientPos;
    QString family;
    double pointSize;
};

Baseline baseline()
{
    Window b;
    Form1 &w = b.open();
    return {w.outerWidthTw(), w.outerHeightTw(), w.leftTw(), w.topTw(), w.geometry().topLeft(), w.Rtb->font().family(),
            w.Rtb->font().pointSizeF()};
}

}  // namespace

TEST(StartUp, NoFileGivesTheBuiltInGeometryRaisedToTheMinimum)
{
    Window t;
    Form1 &w = t.open();
    const double k = w.tw2px();
    // Client area below the menu bar at 1200, 1200.
    EXPECT_EQ(w.geometry().x(), qRound(1200 * k));
    EXPECT_EQ(w.geometry().y() + w.menuBar()->sizeHint().height(), qRound(1200 * k));
    // 8040 wide is below the minimum outer width; the height with the menu bar is too.
    EXPECT_NEAR(w.outerWidthTw(), 8160, onePx(w));
    EXPECT_NEAR(w.outerHeightTw(), 7155, onePx(w));
    EXPECT_FALSE(w.st.HasTxt);
    EXPECT_TRUE(w.st.TxtPath.isEmpty());
    EXPECT_EQ(t.mp.playCount, 9999);
    for (const QString &l : w.st.SetLines)
        EXPECT_TRUE(l.isEmpty());
    // Laid out for that size before showing.
    EXPECT_EQ(w.Rtb->width(), qRound((w.outerWidthTw() - 320) * k));
    EXPECT_EQ(w.p1->y(), qRound((w.outerHeightTw() - 1800) * k));
}

TEST(StartUp, AppliesEveryValueOfACompleteFile)
{
    Window t;
    const QByteArray file = " 9000\r\n 8000\r\nDejaVu Serif\r\n 12.5\r\n 0\r\n 300\r\n 450\r\n";
    Form1 &w = t.open(&file);
    EXPECT_NEAR(w.outerWidthTw(), 9000, onePx(w));
    EXPECT_NEAR(w.outerHeightTw(), 8000, onePx(w));
    EXPECT_EQ(w.Rtb->font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_DOUBLE_EQ(w.Rtb->font().pointSizeF(), 12.5);
    EXPECT_EQ(w.windowState(), Qt::WindowNoState);
    EXPECT_NEAR(w.leftTw(), 300, onePx(w));
    EXPECT_NEAR(w.topTw(), 450, onePx(w));
    // A file ended by CR LF has exactly seven entries.
    const QStringList expected = {" 9000", " 8000", "DejaVu Serif", " 12.5", " 0", " 300", " 450", "", ""};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(w.st.SetLines[i], expected[i]) << i;
}

TEST(StartUp, ShortAndLongFiles)
{
    const Baseline base = baseline();
    {
        // Only a width: height 0 is raised to the minimum, left and top 0 put the window in the
        // corner, the empty font name and size 0 leave the pane's font alone.
        Window t;
        const QByteArray file = " 9000\r\n";
        Form1 &w = t.open(&file);
        EXPECT_NEAR(w.outerWidthTw(), 9000, onePx(w));
        EXPECT_NEAR(w.outerHeightTw(), 7155, onePx(w));
        EXPECT_EQ(w.leftTw(), 0);
        EXPECT_EQ(w.topTw(), 0);
        EXPECT_EQ(w.Rtb->font().family(), base.family);
        EXPECT_EQ(w.Rtb->font().pointSizeF(), base.pointSize);
    }
    {
        // An empty file: every number reads 0.
        Window t;
        const QByteArray file;
        Form1 &w = t.open(&file);
        EXPECT_NEAR(w.outerWidthTw(), 8160, onePx(w));
        EXPECT_EQ(w.leftTw(), 0);
    }
    {
        // Twelve lines: the first nine are kept, start-up goes on.
        Window t;
        const QByteArray file = " 9000\r\n 8000\r\nSans\r\n 11\r\n 0\r\n 15\r\n 30\r\nseven\r\neight\r\nnine\r\nten\r\neleven\r\n";
        Form1 &w = t.open(&file);
        EXPECT_EQ(w.st.SetLines[7], QStringLiteral("seven"));
        EXPECT_EQ(w.st.SetLines[8], QStringLiteral("eight"));
        EXPECT_NEAR(w.leftTw(), 15, onePx(w));
        EXPECT_NEAR(w.topTw(), 30, onePx(w));
    }
}

TEST(StartUp, WindowStateRoundsHalfToEvenAndRejectsOthers)
{
    const Baseline base = baseline();
    {
        Window t;
        const QByteArray file = " 9000\r\n 8000\r\nSans\r\n 11\r\n 2.5\r\n 300\r\n 450\r\n";
        Form1 &w = t.open(&file);
        EXPECT_EQ(w.windowState(), Qt::WindowMaximized);
        // Maximized: no position; the stored size is its normal size. (Setting the state may
        // give the window its frame, so compare where its client area lies.)
        EXPECT_EQ(w.geometry().topLeft(), base.clientPos);
        EXPECT_NEAR(w.normalGeometry().width() / w.tw2px(), 9000, onePx(w));
        EXPECT_NEAR(w.normalGeometry().height() / w.tw2px(), 8000, onePx(w));
    }
    {
        // Closed minimized: it starts normal, where it was (started minimized it would show no
        // window at all).
        Window t;
        const QByteArray file = " 9000\r\n 8000\r\nSans\r\n 11\r\n 1\r\n 300\r\n 450\r\n";
        Form1 &w = t.open(&file);
        EXPECT_EQ(w.windowState(), Qt::WindowNoState);
        EXPECT_NEAR(w.leftTw(), 300, onePx(w));
        EXPECT_NEAR(w.topTw(), 450, onePx(w));
        EXPECT_NEAR(w.outerWidthTw(), 9000, onePx(w));
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        EXPECT_FALSE(w.isMinimized());
    }
    {
        Window t;
        const QByteArray file = " 9000\r\n 8000\r\nSans\r\n 11\r\n 3\r\n 300\r\n 450\r\n";
        Form1 &w = t.open(&file);
        EXPECT_EQ(w.windowState(), Qt::WindowNoState);
        EXPECT_NEAR(w.leftTw(), 300, onePx(w));
    }
}

TEST(StartUp, AStoredSizeLargerThanTheScreenIsBroughtWithinIt)
{
    Window probe;
    const QRect avail = probe.open().screen()->availableGeometry();
    const double k = probe.w->tw2px();
    // Larger than the free area both ways, still within what a screen with a frame could hold.
    const QByteArray big = QByteArray::number(qRound((avail.width() + 40) / k)) + "\r\n" +
                           QByteArray::number(qRound((avail.height() + 40) / k)) + "\r\n";
    for (const char *state : {" 0", " 2"}) {
        SCOPED_TRACE(state);
        Window t;
        const QByteArray file = big + "Sans\r\n 11\r\n" + state + "\r\n 150\r\n 300\r\n";
        Form1 &w = t.open(&file);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.setWindowState(Qt::WindowNoState);
        if (state == std::string(" 2")) {
            // Restored, all of it lies on the screen's free area.
            EXPECT_TRUE(QTest::qWaitFor([&] { return avail.contains(w.frameGeometry()); }, 2000))
                << w.frameGeometry().x() << "," << w.frameGeometry().y() << " " << w.frameGeometry().width()
                << "x" << w.frameGeometry().height();
        } else {
            // Where the file puts it, as large as the free area.
            EXPECT_NEAR(w.leftTw(), 150, onePx(w));
            EXPECT_NEAR(w.topTw(), 300, onePx(w));
        }
        EXPECT_NEAR(w.outerWidthTw(), avail.width() / k, onePx(w));
        EXPECT_NEAR(w.outerHeightTw(), avail.height() / k, onePx(w));
    }
}

TEST(StartUp, ValuesNoWindowCanTakeAreNotApplied)
{
    const Baseline base = baseline();
    const struct { const char *what; QByteArray file; } cases[] = {
        {"huge width", " 1E+30\r\n 8000\r\n"},
        {"negative height", " 9000\r\n-5\r\n"},
        {"width beyond every screen", " 1E+7\r\n 8000\r\n"},
        {"far left", " 9000\r\n 8000\r\n\r\n\r\n 0\r\n 1E+12\r\n-1E+12\r\n"},
        {"font", " 9000\r\n 8000\r\nbad\x01name\r\n 1E+9\r\n"},
        {"font size negative", " 9000\r\n 8000\r\n\r\n-12\r\n"},
        {"infinite size", " 1e999\r\n-1e999\r\n"},
        {"not numbers", "NaN\r\ninf\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Window t;
        Form1 &w = t.open(&c.file);
        const double wide = settings::readNumber(w.st.SetLines[0]);
        const double high = settings::readNumber(w.st.SetLines[1]);
        // Each bad measure leaves the built-in one (raised to the minimum) in place.
        EXPECT_NEAR(w.outerWidthTw(), wide == 9000 ? 9000 : base.width, onePx(w));
        EXPECT_NEAR(w.outerHeightTw(), high == 8000 ? 8000 : base.height, onePx(w));
        EXPECT_EQ(w.Rtb->font().family(), base.family);
        EXPECT_EQ(w.Rtb->font().pointSizeF(), base.pointSize);
        if (!w.st.SetLines[5].isEmpty()) {
            EXPECT_NEAR(w.leftTw(), base.left, onePx(w));
            EXPECT_NEAR(w.topTw(), base.top, onePx(w));
        }
    }
}

TEST(StartUp, OddFilesNeitherStallNorCrash)
{
    const Baseline base = baseline();
    {
        // A folder of that name is no settings file; closing leaves it a folder.
        Window t;
        ASSERT_TRUE(QDir().mkpath(t.file()));
        Form1 &w = t.open();
        EXPECT_NEAR(w.outerWidthTw(), base.width, onePx(w));
        EXPECT_NEAR(w.leftTw(), base.left, onePx(w));
        w.closeStep();
        EXPECT_TRUE(QFileInfo(t.file()).isDir());
    }
    {
        // Binary bytes, NULs and all.
        QByteArray bin;
        for (int i = 0; i < 4096; ++i)
            bin += char((i * 131 + 7) & 0xff);
        Window t;
        Form1 &w = t.open(&bin);
        // Neither first line reads as a number a window can take: the built-in measures stay.
        EXPECT_NEAR(w.outerWidthTw(), base.width, onePx(w));
        EXPECT_NEAR(w.outerHeightTw(), base.height, onePx(w));
    }
    {
        // 10 MB with a first line of 1 MB.
        QByteArray big = " 9000" + QByteArray(1024 * 1024, ' ') + "\r\n 8000\r\n";
        while (big.size() < 10 * 1024 * 1024)
            big += QByteArray(64 * 1024, 'z') + "\r\n";
        Window t;
        Form1 &w = t.open(&big);
        // The blanks after 9000 are skipped as far as the kept part of the line goes.
        EXPECT_NEAR(w.outerWidthTw(), 9000, onePx(w));
        EXPECT_NEAR(w.outerHeightTw(), 8000, onePx(w));
    }
}

TEST(CloseStep, WritesTheWindowsMeasuresAsSevenCrLfLines)
{
    Window t;
    Form1 &w = t.open();
    w.setOuterWidthTw(9000);
    w.setOuterHeightTw(7500);
    w.setLeftTw(-300);
    w.setTopTw(600);
    QFont f = w.Rtb->font();
    f.setFamily(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(10.5);
    w.Rtb->setFont(f);
    w.close();
    const QByteArray bytes = readAll(t.file());
    if (w.tw2px() * 15 == 1.0) {
        EXPECT_EQ(bytes, QByteArray(" 9000\r\n 7500\r\nDejaVu Sans\r\n 10.5\r\n 0\r\n-300\r\n 600\r\n"));
    } else {
        // At other dpi the measures are whole pixels in twips.
        auto tw = [&w](double t) { return settings::formatNumber(float(std::lround(t * w.tw2px()) / w.tw2px())).toLatin1(); };
        EXPECT_EQ(bytes, tw(9000) + "\r\n" + tw(7500) + "\r\nDejaVu Sans\r\n 10.5\r\n 0\r\n" + tw(-300) + "\r\n" + tw(600) + "\r\n");
    }
}

TEST(CloseStep, RoundTripsThroughTheNextStartUp)
{
    Window t;
    {
        Form1 &w = t.open();
        w.setOuterWidthTw(9000);
        w.setOuterHeightTw(8000);
        w.setLeftTw(-300);
        w.setTopTw(450);
        w.close();
        t.w.reset();
    }
    Form1 &w = t.open();
    EXPECT_NEAR(w.outerWidthTw(), 9000, onePx(w));
    EXPECT_NEAR(w.outerHeightTw(), 8000, onePx(w));
    EXPECT_NEAR(w.leftTw(), -300, onePx(w));
    EXPECT_NEAR(w.topTw(), 450, onePx(w));
}

TEST(CloseStep, AReadOnlyFileKeepsWhatItHeld)
{
    Window t;
    const QByteArray old = " 9000\r\n 8000\r\nSans\r\n 11\r\n 0\r\n 300\r\n 450\r\n";
    Form1 &w = t.open(&old);
    ASSERT_TRUE(QFile::setPermissions(t.file(), QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    w.setOuterWidthTw(10000);
    w.close();
    EXPECT_EQ(readAll(t.file()), old);
}

TEST(CloseStep, CreatesAMissingConfigurationFolder)
{
    QTemporaryDir root;
    FakePlayer mp;
    FakeDialogs dlg;
    const QString cfg = root.path() + QStringLiteral("/config/Velmora");
    {
        Form1 w(mp, dlg, cfg);
        w.close();
    }
    const settings::Lines l = settings::splitLines(readAll(cfg + QStringLiteral("/Settings.set")));
    EXPECT_EQ(l.count, 7);
}

TEST(Close, WithTheAboutBoxOpenThePlayerStopsAndTheBoxStaysUntilClosed)
{
    Window t;
    Form1 &w = t.open();
    t.mp.setURL(QStringLiteral("file:///lesson.mp3"));
    t.mp.dur = 60.0;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_TRUE(w.Timer1->isActive());
    QPointer<QWidget> box = about::ShowAbout();

    bool stopped = false, ticking = true, boxStayed = false;
    QTimer::singleShot(0, [&] {
        w.close();
        stopped = t.mp.playState() == PlayStateValue::Stopped;
        ticking = w.Timer1->isActive();
        QTimer::singleShot(50, [&] {
            // Keys in the box wake nothing of the closed window.
            QTest::keyClick(box->findChild<QWidget *>(QStringLiteral("Text1")), Qt::Key_Down);
            ticking = ticking || w.Timer1->isActive();
            boxStayed = box && box->isVisible();
            if (box)
                box->close();
        });
    });
    const int rc = execUntilLastWindowCloses();
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(ticking);
    EXPECT_EQ(readAll(t.file()).count("\r\n"), 7) << "the close step ran";
    EXPECT_TRUE(boxStayed);
    EXPECT_EQ(rc, 0) << "the program ends once the box is closed";
}
