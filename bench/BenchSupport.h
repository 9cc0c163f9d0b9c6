#pragma once
// What the benchmarks share with each other and with the tests: the stand-ins of tests/support
// that need no test framework.
#include "player/ForwardingPlayer.h"
#include "support/NoDialogs.h"
#include "support/PdfPrinter.h"
#include "support/RecordingView.h"
#include "support/Wav.h"
