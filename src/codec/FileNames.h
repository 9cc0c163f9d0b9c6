#pragma once
// The names of a learner's files: a recording's transcript, dictation and subtitles are found by
// the recording's name less its extension.
#include <QStringView>

namespace codec {

// Where the extension of the path's last component begins (the index of its last dot), or -1
// when it has none. Dots leading the name belong to the name: ".lesson" and "..mp3" have no
// extension, "..lesson.mp3" has ".mp3".
qsizetype extensionDot(QStringView path);

}  // namespace codec
