// The program's own start-up steps, as main runs them: Qt's texts in Chinese, told when they
// cannot be had, and the main window with the speed the learner chose last time.
#include "app/Form1.h"
#include "player/PlayerPanel.h"
#include "support/AsStarted.h"
#include "support/FakeDialogs.h"
#include "support/FakePlayer.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QStringList warnings;

void keepWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg)
        warnings << text;
}

// The warnings start-up gives, collected instead of written to the standard error.
struct Warnings {
    Warnings() { warnings.clear(); previous = qInstallMessageHandler(keepWarnings); }
    ~Warnings() { qInstallMessageHandler(previous); }
    QtMessageHandler previous;
};

}  // namespace

using ProgramStart = AsStarted;

TEST_F(ProgramStart, QtSpeaksChineseAndTheWindowTakesTheSpeedChosenLastTime)
{
    QTemporaryDir program, config;
    ASSERT_TRUE(QDir().mkpath(config.path()));
    {
        QFile f(startup::speedFile(config.path()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("0.80\n");
    }
    Warnings told;
    const startup::Places places{program.path(), config.path(), startup::standardPlaces().translations};
    ASSERT_TRUE(startup::prepareApplication(*qApp, places.translations));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    // Qt's own buttons, and our words for what its catalogue lacks.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("是(&Y)"));
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Folder"), QStringLiteral("文件夹"));
    EXPECT_EQ(QLocale().language(), QLocale::Chinese);
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Velmora"));

    FakePlayer mp;
    FakeDialogs dlg;
    const std::unique_ptr<Form1> w = startup::openMainWindow(mp, dlg, places);
    EXPECT_EQ(w->settingsPath(), program.path() + QStringLiteral("/Settings.set"));
    EXPECT_EQ(w->MpPanel->speed(), 80);
    EXPECT_DOUBLE_EQ(mp.spd, 0.80);
    // A change is kept for the next start.
    w->findChild<QAction *>(QStringLiteral("speedFaster"))->trigger();
    QFile f(startup::speedFile(config.path()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("0.85\n"));
}

// Without Qt's catalogue the dialogs would be in English: start-up says so on the standard
// error, naming the folder it looked in, and goes on with our own words.
TEST_F(ProgramStart, AMissingQtCatalogueIsToldAndTheProgramGoesOn)
{
    QTemporaryDir empty;
    Warnings told;
    EXPECT_FALSE(startup::prepareApplication(*qApp, empty.path()));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("qtbase_zh_CN"))) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].contains(QDir::toNativeSeparators(empty.path()))) << warnings[0].toStdString();
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Folder"), QStringLiteral("文件夹"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Yes"));
}
