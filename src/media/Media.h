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
// The media's companion text: same folder and base name, ".txt" in any letter case.
QString companionText(const QString &media);
// Where the learner's own dictation of a media file is kept: <base>.听写.txt beside it, or in
// <documents>/Velmora when its folder cannot be written (where one already is, that one).
QString dictationFile(const QString &media, const QString &documents);
// The pane takes the lesson's text: its companion text, or in dictation mode the learner's
// dictation (bound even before it exists). Empty and unbound when there is none to read.
void bindLessonText(AppCtx &c, const QString &filen);
void OpenAudio(AppCtx &c);            // Ctrl+O
QString BrowseFolder(Dialogs &dlg, const QString &title);
void OpenDir(AppCtx &c);              // "打开音频文件目录..."
void Pick(AppCtx &c);                 // a pick in Combo1

}  // namespace media
