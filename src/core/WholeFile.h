#pragma once
// A small file of our own written whole: a write that fails leaves the old file as it was.
#include <QByteArray>
#include <QString>

namespace core {

// Writes bytes as the whole of the file at path, its folder made when missing; false when the
// file or its folder may not be written (a file without its owner's write bit counts as such) or
// the write fails.
bool writeWholeFile(const QString &path, const QByteArray &bytes);

}  // namespace core
