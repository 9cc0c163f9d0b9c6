#include "player/PlayerPanel.h"
#include "player/Player.h"

PlayerPanel::PlayerPanel(Player &player, QWidget *parent) : QWidget(parent), mp(player) {}

void PlayerPanel::refresh() {}
