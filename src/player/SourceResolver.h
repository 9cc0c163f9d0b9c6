#pragma once
// What a source names for the engine, decided from the name and the file system alone.
#include <QString>

namespace source {

// A local path for "file://" sources (taken literally, no percent decoding), the target of a
// .ram metafile, or the text itself for streams. Local paths come out absolute, so that no name
// is read as a protocol or as standard input. Empty when there is nothing playable (no name, a
// folder, an empty or unreadable .ram).
QString resolve(const QString &url);

// The first entry of a RealAudio metafile (.ram), resolved against its folder; empty if none.
// A .ram naming another is followed a few levels deep, no further.
QString readRam(const QString &path, int depth = 0);

}  // namespace source
