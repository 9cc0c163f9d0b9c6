#include "app/Menus.h"

QIcon menuPicture(int) { return {}; }
