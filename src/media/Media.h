#pragma once
// Handing media to the player with its companion text, and the folder list.
#include "core/AppCtx.h"
#include <QString>
#include <QStringList>

class Dialogs;

// The hidden file list: the names of a folder's files that match its patterns.
class FileList {
public:
    static QString defaultPattern() { return QStringLiteral("*.wma;*.mp3;*.wav;*.au;*.rm;*.ram"); }

    // Lists the folder; false (and the old folder kept) when it cannot be read.
    bool setPath(const QString &folder);
    QString path() const { return folder_; }
    const QStringList &entries() const { return entries_; }

private:
    QString folder_;
    QStringList entries_;
};

namespace media {

void LoadAudio(AppCtx &c, const QString &filen);
void OpenAudio(AppCtx &c);            // Ctrl+O
QString BrowseFolder(Dialogs &dlg, const QString &title);
void OpenDir(AppCtx &c);              // "打开音频文件目录..."
void Pick(AppCtx &c);                 // a pick in Combo1

}  // namespace media
