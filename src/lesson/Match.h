#pragma once
// A plain text's sentences set against the sentences found in the recording, by what they hold:
// each text sentence takes about as long to say as its syllables, so the two lists are aligned on
// durations, as a translation's sentences are aligned on lengths. One sentence of the text may be
// two in the recording (a long pause inside it), two may be one (no pause between them), and
// either side may have a sentence the other lacks (a title not read, a cough taken for speech).
#include <QString>
#include <vector>

namespace lesson {

// How long a sentence is to say, in syllables, roughly: a vowel group of a Latin word, a
// character of Chinese, Japanese or Korean, a digit.
int syllables(const QString &sentence);

struct SoundMatch {
    int first = -1;   // the first found sentence it is heard in; -1: not heard
    int count = 0;    // how many found sentences (1, or 2 where the recording parts it)
    // The match is plain: one sentence for one, its length as expected. Otherwise it is the best
    // guess, and notes about it are approximate.
    bool sure = false;
};

// For each text sentence (its syllables), where it is heard among the found sentences (their
// durations in seconds, in order).
std::vector<SoundMatch> matchToSound(const std::vector<int> &syllables, const std::vector<double> &durations);

}  // namespace lesson
