// .lrc transcripts: whatever the file holds, the lines read are well formed (TranscriptChecks.h).
#include "TranscriptChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::checkTranscript(data, size, "lesson.lrc");
    return 0;
}
