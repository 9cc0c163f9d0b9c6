#include "app/Form1.h"

bool Exit(AppCtx &) { return false; }
