#pragma once
// The dictation check: the learner's whole text aligned word by word against the whole reference
// (so a line left out or typed twice shifts nothing), then shared out per reference sentence.
// Words are compared folded (Fold.h). The learner's text is only read.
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
};

// (correct + half the near misses) / words, as a whole percent rounded half up.
int accuracy(int correct, int near, int words);

struct SentenceMarks {
    int source = 0;   // its index in the reference sentences handed in
    QString text;     // the reference sentence
    int words = 0, correct = 0, near = 0;
    std::vector<Marked> marks;
    int percent() const { return accuracy(correct, near, words); }
};

enum class CheckProblem { None, NoReference, NothingTyped, TooLong, Unreadable };

struct CheckResult {
    CheckProblem problem = CheckProblem::None;
    QString why;   // what the system said, where the reference could not be read
    std::vector<SentenceMarks> sentences;   // those with words; empty when there is a problem
    int words = 0, correct = 0, near = 0;
    int percent() const { return accuracy(correct, near, words); }
};

// Beyond this many words on either side a check would keep the learner waiting: refused.
constexpr int kMaxCheckWords = 200000;

// Checks typed against the reference's sentences (in order; sentences without a word are left
// out of the result, the others keep their index).
CheckResult checkDictation(const std::vector<QString> &reference, QStringView typed);

// Two words shown side by side without a space: Chinese characters written right, as Chinese
// is written.
bool runsOn(const Marked &before, const Marked &word);

// The result as plain text: per sentence "正确率 N%" and its words, near misses as word(typed),
// wrong words as [-typed-]{+word+}, missing ones as {+word+}, extra ones as [-typed-]; then the
// whole text's "正确率 N%". A problem gives its one line.
QString plainText(const CheckResult &result);
// The line that tells the learner why nothing was checked (why: the system's words, if any).
QString problemText(CheckProblem problem, const QString &why = {});

// The longest common subsequence of two sequences of word ids, as pairs of indices in order.
// Exact while the two differ by a few thousand words; beyond that the search takes the furthest
// reaching split instead of the shortest, so it stays quick.
std::vector<std::pair<int, int>> commonWords(const std::vector<int> &a, const std::vector<int> &b);

}  // namespace lesson
