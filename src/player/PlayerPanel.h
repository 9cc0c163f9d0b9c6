#pragma once
// The player's own control panel: play/pause, stop, position, time, volume and mute.
#include <QWidget>

class Player;

class PlayerPanel : public QWidget {
    Q_OBJECT
public:
    explicit PlayerPanel(Player &player, QWidget *parent = nullptr);

    // Brings the controls up to date with the player; the main window's timer calls it.
    void refresh();

private:
    Player &mp;
};
