#include "app/Startup.h"

#include "app/Form1.h"
#include "app/QtTexts.h"
#include "app/Settings.h"
#include "codec/EncodingMemory.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <clocale>

namespace startup {

Places standardPlaces()
{
    return {QCoreApplication::applicationDirPath(),
            QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

bool prepareApplication(QApplication &app, const QString &translations)
{
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    const bool chinese = installChineseQtTexts(app, translations);
    if (!chinese)
        qWarning("Velmora: 未能从 %s 载入 Qt 的中文文本 (qtbase_zh_CN)，Qt 的对话框将显示英文",
                 qUtf8Printable(QDir::toNativeSeparators(translations)));
    QApplication::setFont(uiFont());
    return chinese;
}

QFont uiFont()
{
    QFont ui;
    ui.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei"),
                    QStringLiteral("Noto Sans CJK SC")});
    ui.setPointSize(9);
    return ui;
}

QString speedFile(const QString &configDir) { return configDir + QStringLiteral("/playback-speed"); }

std::unique_ptr<Form1> openMainWindow(Player &player, Dialogs &dialogs, const Places &places)
{
    // An installed program whose folder the user cannot write keeps Settings.set in the user's
    // configuration folder instead.
    const QString settingsDir =
        settings::chooseDir(places.programDir, places.configDir, settings::programFolderWritable);
    auto w = std::make_unique<Form1>(player, dialogs, settingsDir);
    w->rememberSpeedIn(speedFile(places.configDir));
    // The sentence drill's choices, likewise.
    w->rememberDrillIn(places.configDir + QStringLiteral("/sentence-drill"));
    // Dictation mode, on or off as last left, in a file of our own beside it.
    w->rememberDictationIn(places.configDir + QStringLiteral("/dictation-mode"));
    // The encodings chosen for text files (练习 → 文字编码), for every reader of those files.
    codec::rememberEncodingsIn(places.configDir + QStringLiteral("/text-encodings"));
    return w;
}

}  // namespace startup
