#!/usr/bin/env bash
# Makes the sample lesson samples/morning.mp3, its transcript samples/morning.txt and its timed
# transcript samples/morning.lrc (each line with its Chinese translation, stamped in the pause
# before its sentence as hand-made files usually are).
# Each sentence is spoken on its own by espeak-ng and the sentences are joined with a pause
# between them, so that one sentence is easy to mark and loop. The transcript has one sentence a
# line with CR LF line ends, as the program writes its own text files.
# Needs espeak-ng, sox and ffmpeg (scripts/deps.sh installs them). The output is committed.
set -euo pipefail
cd "$(dirname "$0")/.."

NAME=morning
SENTENCES=(
  "Every morning I wake up at half past six, a few minutes before my alarm clock rings."
  "First I open the window and let some fresh air into the room."
  "Then I make a cup of tea and eat a slice of toast with honey."
  "While I eat, I listen to the news on the radio."
  "At a quarter past seven I put on my coat and walk to the bus stop."
)
TRANSLATIONS=(
  "每天早上我六点半醒来，比闹钟响早几分钟。"
  "首先我打开窗户，让新鲜空气进入房间。"
  "然后我泡一杯茶，吃一片抹了蜂蜜的吐司。"
  "吃早饭的时候，我听收音机里的新闻。"
  "七点一刻，我穿上外套，步行去公交车站。"
)
VOICE=en-us   # a clear voice at a learner's pace
SPEED=140     # words a minute; espeak-ng's default is 175
RATE=22050    # espeak-ng's own sample rate
LEAD=0.4      # silence before the first sentence, seconds
GAP=0.7       # silence between sentences
TAIL=0.8      # silence after the last one

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

parts=()
sox -D -R -n -r "$RATE" -c 1 -b 16 "$tmp/lead.wav" trim 0 "$LEAD"
sox -D -R -n -r "$RATE" -c 1 -b 16 "$tmp/gap.wav" trim 0 "$GAP"
sox -D -R -n -r "$RATE" -c 1 -b 16 "$tmp/tail.wav" trim 0 "$TAIL"
parts+=("$tmp/lead.wav")
: > "$tmp/$NAME.txt"
printf '[ti:Morning]\r\n[ar:Velmora]\r\n' > "$tmp/$NAME.lrc"
onset=$LEAD
for i in "${!SENTENCES[@]}"; do
  s=${SENTENCES[$i]}
  espeak-ng -v "$VOICE" -s "$SPEED" -w "$tmp/raw$i.wav" "$s"
  # espeak-ng pads each utterance with its own silence; trim it so every gap is the same length.
  sox -D -R "$tmp/raw$i.wav" -r "$RATE" -c 1 -b 16 "$tmp/s$i.wav" \
    silence 1 0.02 0.5% reverse silence 1 0.02 0.5% reverse
  [ "$i" -gt 0 ] && parts+=("$tmp/gap.wav")
  parts+=("$tmp/s$i.wav")
  printf '%s\r\n' "$s" >> "$tmp/$NAME.txt"
  # The stamp a little before the sound: half the lead-in, or 0.2 s into the pause.
  stamp=$(awk -v t="$onset" -v i="$i" -v lead="$LEAD" 'BEGIN { t = i ? t - 0.2 : lead / 2; printf "%02d:%05.2f", int(t / 60), t - 60 * int(t / 60) }')
  printf '[%s]%s|%s\r\n' "$stamp" "$s" "${TRANSLATIONS[$i]}" >> "$tmp/$NAME.lrc"
  onset=$(awk -v t="$onset" -v d="$(soxi -D "$tmp/s$i.wav")" -v g="$GAP" 'BEGIN { printf "%.6f", t + d + g }')
done
parts+=("$tmp/tail.wav")
sox -D -R "${parts[@]}" "$tmp/$NAME.wav"

# 64 kbit/s mono keeps the file small; no tags or encoder stamp, so a rerun gives the same bytes.
ffmpeg -hide_banner -loglevel error -y -i "$tmp/$NAME.wav" -map_metadata -1 -fflags +bitexact \
  -codec:a libmp3lame -b:a 64k -ac 1 -ar 44100 -id3v2_version 0 -write_xing 1 \
  "$tmp/$NAME.mp3"

mkdir -p samples
mv "$tmp/$NAME.mp3" "samples/$NAME.mp3"
mv "$tmp/$NAME.txt" "samples/$NAME.txt"
mv "$tmp/$NAME.lrc" "samples/$NAME.lrc"
echo "samples/$NAME.mp3: $(ffprobe -v error -show_entries format=duration -of csv=p=0 "samples/$NAME.mp3") s," \
     "$(stat -c %s "samples/$NAME.mp3") bytes; samples/$NAME.txt and samples/$NAME.lrc: ${#SENTENCES[@]} lines"
