#pragma once
// The drop-down list of a folder's audio files. A folder of a hundred lessons would fill the
// screen from top to bottom, and a long name would stretch the list across it: the list shows
// at most kRows names at a time, is as wide as its names but no wider than half the screen,
// names longer than that lose their middle (where lesson names differ least), and each entry's
// tooltip is its whole name.
#include <QComboBox>

class FileCombo : public QComboBox {
    Q_OBJECT
public:
    explicit FileCombo(QWidget *parent = nullptr);

    static constexpr int kRows = 15;

    void showPopup() override;
};
