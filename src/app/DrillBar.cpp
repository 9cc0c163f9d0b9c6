/*
 * A row in the player's panel: the drill's toggle button, two drop-downs for passes and gap, and a
 * status label. Choices flow both ways. A learner's pick is written into drill_.choices and
 * announced with choicesChanged, while setChoices selects the items that match choices handed in.
 * refresh() shows the drill's own status while it is active, and otherwise the last note.
 */
#include "app/DrillBar.h"

#include "app/Placement.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QToolButton>
#include <cmath>

namespace {

// A list of choices whose drop-down opens under the box (or over it) on the screen, and never
// over the window's text pane.
class ChoiceBox : public QComboBox {
public:
    using QComboBox::QComboBox;

    // Qt shows the popup first, then it is moved to the rectangle that placement::dropDown works
    // out from the screen's free area, the box, the window's pane, the popup's size and a minimum
    // of four rows. The row height is at least 1, so an empty list still asks for some height. The
    // current item is scrolled back into view after a move.
    void showPopup() override
    {
        QComboBox::showPopup();
        QWidget *popup = view()->window();
        if (!screen() || !popup->isVisible())
            return;
        const int row = std::max(1, view()->sizeHintForRow(0));
        const QRect r = placement::dropDown(screen()->availableGeometry(), placement::onScreen(*this),
                                            placement::onScreen(placement::paneOf(*window())), popup->size(), 4 * row);
        if (r != popup->geometry()) {
            popup->setGeometry(r);
            view()->scrollTo(view()->currentIndex());
        }
    }
};

}  // namespace

DrillBar::DrillBar(repeat::Drill &drill, QAction *toggle, QWidget *parent) : QWidget(parent), drill_(drill)
{
    setObjectName(QStringLiteral("drillBar"));
    button_ = new QToolButton(this);
    button_->setObjectName(QStringLiteral("drillButton"));
    button_->setDefaultAction(toggle);
    button_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button_->setFocusPolicy(Qt::TabFocus);

    passes_ = new ChoiceBox(this);
    passes_->setObjectName(QStringLiteral("drillPasses"));
    // Items run from 1 to kMaxPasses, and the 0 choice comes last. Each item's data is its count,
    // which lets setChoices find a remembered count with findData.
    for (int n = 1; n <= repeat::kMaxPasses; ++n)
        passes_->addItem(repeat::passesLabel(n), n);
    passes_->addItem(repeat::passesLabel(0), 0);
    // Every item is visible, so the list never scrolls.
    passes_->setMaxVisibleItems(passes_->count());
    passes_->setToolTip(QStringLiteral("每句播放的遍数"));

    gap_ = new ChoiceBox(this);
    gap_->setObjectName(QStringLiteral("drillGap"));
    for (const repeat::DrillGap g : repeat::kDrillGaps)
        gap_->addItem(repeat::gapLabel(g), int(g));
    gap_->setMaxVisibleItems(gap_->count());
    gap_->setToolTip(QStringLiteral("每遍之后的停顿，用来跟读或听写（×：按这一句播放的长度）"));
    for (QComboBox *b : {passes_, gap_}) {
        b->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        b->setFocusPolicy(Qt::TabFocus);
    }

    where_ = new QLabel(this);
    where_->setObjectName(QStringLiteral("drillWhere"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(button_);
    row->addWidget(passes_);
    row->addWidget(gap_);
    row->addWidget(where_, 1);

    // activated is emitted only for the learner's picks, not for setCurrentIndex, so setChoices
    // never emits choicesChanged. Picking the choice already set does nothing.
    auto chosen = [this] {
        repeat::DrillChoices c{passes_->currentData().toInt(), repeat::DrillGap(gap_->currentData().toInt())};
        if (c == drill_.choices)
            return;
        drill_.choices = c;
        refresh();
        emit choicesChanged(c);
    };
    connect(passes_, &QComboBox::activated, this, chosen);
    connect(gap_, &QComboBox::activated, this, chosen);
    setChoices(drill_.choices);
}

void DrillBar::setChoices(const repeat::DrillChoices &c)
{
    drill_.choices = c;
    // A value with no matching item gives findData -1, which leaves the box with no current item.
    passes_->setCurrentIndex(passes_->findData(c.passes));
    gap_->setCurrentIndex(gap_->findData(int(c.gap)));
    refresh();
}

void DrillBar::showNote(const QString &note)
{
    note_ = note;
    refresh();
}

void DrillBar::refresh()
{
    // An active drill clears the note, so an old reason for not starting does not come back when
    // the drill stops.
    if (drill_.active())
        note_.clear();
    const QString t = drill_.active() ? drill_.statusText() : note_;
    // The label is set only when its text differs.
    if (where_->text() != t)
        where_->setText(t);
}
