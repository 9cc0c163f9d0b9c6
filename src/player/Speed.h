#pragma once
// The playback speeds the learner can choose: 0.50 to 1.50 times the media's own, in steps of
// 0.05. Kept as whole hundredths, so stepping up and down never drifts off the steps.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace speed {

constexpr int kMin = 50;
constexpr int kMax = 150;
constexpr int kStep = 5;
constexpr int kNormal = 100;
constexpr int kCount = (kMax - kMin) / kStep + 1;

// The nearest speed on the steps, within the range.
int snap(int hundredths);
// steps steps faster (negative: slower) from hundredths, held at either end of the range.
int step(int hundredths, int steps);
inline double factor(int hundredths) { return hundredths / 100.0; }

// "0.70×".
QString label(int hundredths);

// The remembered speed as written: one decimal number and a line break.
QByteArray compose(int hundredths);
// What compose wrote (blanks around it are no matter), on the steps; nullopt for anything
// that is not a number within the range, so the caller keeps the media's own speed.
std::optional<int> parse(QByteArrayView text);

}  // namespace speed
