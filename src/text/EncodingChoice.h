#pragma once
// The encoding of the pane's text file as the learner chooses it (练习 → 文字编码): the file read
// again in that encoding, the choice remembered for the file (codec/EncodingMemory.h) so that
// every later reading of it, and every save, uses it.
#include "core/AppCtx.h"

#include <QString>
#include <optional>

namespace text {

// The choosable encoding the pane's file was read in; nullopt while the pane has no file.
std::optional<codec::Encoding> encodingInUse(const AppCtx &c);

// Reads the pane's file again as enc, after offering to save unsaved text, and remembers the
// choice for the file. False when nothing changed: no file, the learner kept the text, or the
// file could not be read (the learner is told why).
bool readAgainAs(AppCtx &c, codec::Encoding enc);

// What the hint line says of a text whose encoding was assumed, not known; empty when known.
QString assumedEncodingHint(const TextFileForm &form);

}  // namespace text
