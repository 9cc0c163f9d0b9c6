#pragma once
// The answer a dictation is checked against: the sentences of the lesson's transcript.
#include "lesson/Transcript.h"

#include <QString>
#include <QStringView>
#include <vector>

namespace lesson {

// A plain text's sentences: split after . ! ? 。！？ (with the closing quotes and brackets that
// follow) and at line breaks; pieces without a letter or digit left out. A point ends nothing
// between digits (3.5), after a title (Mr. Dr. e.g. …), inside an abbreviation (a.m.), after
// a.m., p.m. or etc. unless a capitalised word follows, or after an initial (a capital before a
// name: J. K. Rowling, the U.S. Army; So do I. Then … ends at I).
std::vector<QString> splitSentences(QStringView text);

// A timed transcript's sentences: its lines' texts, one sentence a line, so that sentence i
// keeps line i's times.
std::vector<QString> referenceOf(const Transcript &lines);

}  // namespace lesson
