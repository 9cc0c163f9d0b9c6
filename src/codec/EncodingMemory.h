#pragma once
// The encoding a learner chose for a file, remembered for that file from one run to the next, in
// a small file of our own: one line per file, its encoding's name, a tab, and its absolute path
// (percent-encoded where a path holds a tab, a line break or a percent sign). The newest choice
// comes last; the oldest are forgotten past a few hundred files.
#include "codec/TextCodec.h"

#include <QString>
#include <optional>

namespace codec {

// Where the choices are kept; an empty name keeps none (as before this is called). Safe to call
// from any thread, as are the two below.
void rememberEncodingsIn(const QString &memoryFile);
// The encoding chosen for the file at path, nullopt when none was.
std::optional<Encoding> rememberedEncoding(const QString &path);
// Keeps the choice (the encoding's family: a mark is the file's own business). False when the
// memory file could not be written; the choice then holds until the program ends.
bool rememberEncoding(const QString &path, Encoding enc);

}  // namespace codec
