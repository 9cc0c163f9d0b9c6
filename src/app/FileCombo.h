#pragma once
// The drop-down list of a folder's audio files. A long file name would stretch its list across
// the screen: the list reaches from the box to the screen's edge at most, and names longer than
// that lose their middle, where lesson names differ least.
#include <QComboBox>

class FileCombo : public QComboBox {
    Q_OBJECT
public:
    explicit FileCombo(QWidget *parent = nullptr);

    void showPopup() override;
};
