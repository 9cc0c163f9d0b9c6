#pragma once
// A text's words as the dictation check compares them. A word is a run of letters, digits and
// apostrophes inside it; each Chinese (or Japanese kana) character is a word of its own. Folded
// so that what a listener cannot hear, or may write either way, counts the same:
//  - letter case; full-width forms as half-width (ＡＢＣ，１２); curly apostrophes as straight;
//  - a Latin letter's accents and diacritics (café = cafe, naïve = naive);
//  - punctuation is no word at all;
//  - British spellings as American ones (colour = color; a table made from Debian's word lists);
//  - the usual English contractions written out (it's = it is, won't = will not, I'd = I would,
//    but "'s been", "'d better", "'d been" with has / had); a possessive ('s after a noun) stays;
//  - numbers from zero to a thousand in digits or in words (21 = twenty-one, 105 = one hundred
//    and five, 1,000 = a thousand).
#include <QString>
#include <QStringView>
#include <vector>

namespace lesson {

struct Word {
    QString key;          // the folded form compared
    qsizetype from = 0;   // where it was written in the text: [from, to)
    qsizetype to = 0;
    int token = 0;        // which written word (a contraction gives several words one token)
    bool partOfToken = false;   // one of several words a written word stands for
};

std::vector<Word> foldedWords(QStringView text);

// The folded form of one written word on its own (no contraction or number phrase around it).
QString foldKey(QStringView word);

// A typed word one edit away from the reference word (a letter added, dropped, changed, or two
// neighbours swapped); two edits for words longer than nine letters. Numbers are never near, nor
// are two different one-letter words (a and I).
bool nearMiss(QStringView typedKey, QStringView refKey);

}  // namespace lesson
