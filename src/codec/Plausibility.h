#pragma once
// How much a decoded text looks like text someone wrote, rather than bytes read in the wrong
// encoding: replacement and control characters, private-use code points, Chinese characters in
// the middle of a Latin word ("M黱chen"), words that are mostly accented letters or change case
// inside ("Ìèð ìåíÿåòñÿ"), Hangul run into Chinese characters, rare symbols. Used to check a
// detector's guess against the other readings of the same bytes.
#include <QStringView>

namespace codec {

// The mean score per character that is not a space: about 1 for ordinary text in an alphabet, 2
// for Chinese, Japanese or Korean (a letter of two bytes), below 0 for a reading in the wrong
// encoding.
double plausibility(QStringView text);

}  // namespace codec
