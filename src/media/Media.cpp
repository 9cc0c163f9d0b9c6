#include "media/Media.h"

bool FileList::setPath(const QString &folder)
{
    folder_ = folder;
    return true;
}

namespace media {
void LoadAudio(AppCtx &, const QString &) {}
void OpenAudio(AppCtx &) {}
QString BrowseFolder(Dialogs &, const QString &) { return {}; }
void OpenDir(AppCtx &) {}
void Pick(AppCtx &) {}
}  // namespace media
