#pragma once
// The dictation check: the learner's whole text aligned word by word against the whole reference
// (so a line left out or typed twice shifts nothing), then shared out per reference sentence.
// Words are compared folded (Fold.h) and counted as written: a contraction is one word (it's),
// and so is a number (21, twenty-one). Only what was dictated is judged: the sentences after the
// last one the learner reached are not yet dictated, and words typed past the end of what was
// reached are extra words where they were typed. The learner's text is only read.
#include <QString>
#include <QStringView>
#include <utility>
#include <vector>

namespace lesson {

enum class Mark {
    Correct,
    Near,      // one edit away (two for long words): half a word
    Wrong,     // another word typed in its place
    Missing,   // nothing typed for it
    Extra,     // typed, but the reference has nothing there
};

struct Marked {
    Mark mark = Mark::Correct;
    QString ref;     // the reference's word as written; empty for Extra
    QString typed;   // what was typed; empty for Correct and Missing
    bool revealed = false;   // the learner asked to see it before the check: a near miss at best
};

// (correct + half the near misses) / words, as a whole percent rounded half up. The words are
// the reference's and the extra ones typed: padding costs as much as a word left out.
int accuracy(int correct, int near, int words);

enum class SentenceState {
    Checked,
    NotYetDictated,   // after the last sentence the learner reached: no marks, no score
};

struct SentenceMarks {
    int source = 0;   // its index in the reference sentences handed in
    QString text;     // the reference sentence
    int words = 0, correct = 0, near = 0;   // words as written
    std::vector<Marked> marks;   // empty while not yet dictated
    int extra = 0;               // words typed with nothing for them in the reference
    SentenceState state = SentenceState::Checked;
    bool scored() const { return state == SentenceState::Checked; }
    int percent() const { return accuracy(correct, near, words + extra); }
};

enum class CheckProblem { None, NoReference, NothingTyped, TooLong, Unreadable };

struct CheckResult {
    CheckProblem problem = CheckProblem::None;
    QString why;   // what the system said, where the reference could not be read
    // Those with words, in order, not yet dictated ones included; empty when there is a problem.
    std::vector<SentenceMarks> sentences;
    // Of the sentences checked only (the first `dictated` of them).
    int words = 0, correct = 0, near = 0;
    int extra = 0;
    int dictated = 0;
    bool whole() const { return dictated == int(sentences.size()); }
    int percent() const { return accuracy(correct, near, words + extra); }
};

// Beyond this many words on either side a check would keep the learner waiting: refused.
constexpr int kMaxCheckWords = 200000;

// Checks typed against the reference's sentences (in order; sentences without a word are left
// out of the result, the others keep their index).
CheckResult checkDictation(const std::vector<QString> &reference, QStringView typed);

// Checks one typed line against reference sentence n alone, the first `revealed` of its words
// having been shown to the learner (revealWord). One sentence in the result, with source n;
// NoReference when n is out of range or its sentence has no word.
CheckResult checkSentence(const std::vector<QString> &reference, int n, QStringView typedLine, int revealed = 0);

// A sentence's words as the check counts them, each as written (It's, twenty-one, 我).
std::vector<QString> writtenWords(QStringView sentence);

// The answer's word after the `revealed` already shown, of reference sentence n; empty when all
// are shown or there is no such sentence.
QString revealWord(const std::vector<QString> &reference, int n, int revealed);

// Two words shown side by side without a space: Chinese characters written right, as Chinese
// is written.
bool runsOn(const Marked &before, const Marked &word);

// The result as plain text: per sentence "正确率 N%" and its words, near misses as word(typed),
// wrong words as [-typed-]{+word+}, missing ones as {+word+}, extra ones as [-typed-], a sentence
// not yet dictated as "尚未听写" and its text; then overallText. A problem gives its one line.
QString plainText(const CheckResult &result);
// The overall figure and what it covers: "全文 正确率 N%" when every sentence was dictated, else
// "已听写 K/M 句 正确率 N%".
QString overallText(const CheckResult &result);
// The line that tells the learner why nothing was checked (why: the system's words, if any).
QString problemText(CheckProblem problem, const QString &why = {});

// The longest common subsequence of two sequences of word ids, as pairs of indices in order.
// Exact while the two differ by a few thousand words; beyond that the search takes the furthest
// reaching split instead of the shortest, so it stays quick.
std::vector<std::pair<int, int>> commonWords(const std::vector<int> &a, const std::vector<int> &b);

}  // namespace lesson
