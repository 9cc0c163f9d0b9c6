#pragma once
// The sentence drill in the player's panel: switched on and off, its choices, and where it is.
#include "repeat/Drill.h"

#include <QWidget>

class QAction;
class QComboBox;
class QLabel;
class QToolButton;

class DrillBar : public QWidget {
    Q_OBJECT
public:
    // toggle: the window's 逐句跟练 entry, shown here as a button.
    DrillBar(repeat::Drill &drill, QAction *toggle, QWidget *parent = nullptr);

    // Shows the drill as it is now; a note (why it did not start) stays until it changes.
    void refresh();
    void showNote(const QString &note);
    // The choices as remembered, shown and handed to the drill.
    void setChoices(const repeat::DrillChoices &c);

signals:
    // The learner chose other passes or another gap.
    void choicesChanged(const repeat::DrillChoices &c);

private:
    repeat::Drill &drill_;
    QToolButton *button_ = nullptr;
    QComboBox *passes_ = nullptr;
    QComboBox *gap_ = nullptr;
    QLabel *where_ = nullptr;
    QString note_;
};
