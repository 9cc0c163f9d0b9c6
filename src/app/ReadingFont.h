#pragma once
// Where a learner reads English (the text pane, the sentence list, the check's result), Latin
// letters and punctuation come from a Latin font and only what it lacks from the Chinese one: a
// Chinese font's curly quotes and apostrophes are full width ("It’ s").
#include <QFont>

class QWidget;

// The font with Latin fonts ahead of the Chinese fallbacks. chosen: the first family is the
// learner's choice (the text pane's, which the settings remember) and stays first; where it is
// not installed (宋体 on most Linux desktops) it is passed over when drawing, and the Latin font
// after it draws the letters.
QFont readingFont(const QFont &base, bool chosen = false);

// Keeps w in its reading font whenever its font is set anew (the font dialog, the settings).
void keepReadingFont(QWidget *w, bool chosen = false);
