#!/usr/bin/env bash
# Makes the small test movies of the player tests from the ffmpeg test sources.
# Usage: make_media.sh <output folder>
set -euo pipefail
out=$1
mkdir -p "$out"
cd "$out"
ff=(ffmpeg -hide_banner -loglevel error -nostdin -y)

# H.264 pictures with AAC sound, 1 s.
"${ff[@]}" -f lavfi -i testsrc=size=160x120:rate=25:duration=1 \
  -f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 \
  -c:v libx264 -preset ultrafast -g 10 -pix_fmt yuv420p -c:a aac -b:a 64k -shortest av.mp4

# Pictures with three text subtitles (SubRip in Matroska).
cat > subtitles.srt <<'SRT'
1
00:00:00,100 --> 00:00:00,400
first line

2
00:00:00,500 --> 00:00:00,800
second line

3
00:00:01,000 --> 00:00:01,400
third line
SRT
"${ff[@]}" -f lavfi -i testsrc=size=64x48:rate=10:duration=1.5 -i subtitles.srt \
  -map 0:v -map 1:s -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:s srt subtitles.mkv

# Anamorphic pictures: 4:3 pixels.
"${ff[@]}" -f lavfi -i testsrc=size=160x120:rate=25:duration=1 -vf setsar=4/3 \
  -c:v libx264 -preset ultrafast -pix_fmt yuv420p anamorphic.mp4

# An MPEG-TS clip of test pictures and a tone: clip_ts SECONDS FILE [STAMP OFFSET IN SECONDS]
clip_ts() {
  "${ff[@]}" -f lavfi -i testsrc=size=96x64:rate=25:duration=$1 \
    -f lavfi -i sine=frequency=440:sample_rate=44100:duration=$1 \
    -c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p -c:a mp2 -b:a 64k -shortest \
    -output_ts_offset "${3:-0}" -f mpegts "$2"
}

# Two 8 s MPEG-TS clips joined by plain concatenation: the second one's stamps start again.
clip_ts 8 part1.ts
clip_ts 8 part2.ts
cat part1.ts part2.ts > joined.ts
rm -f part1.ts part2.ts

# The same joined from two 3 s clips (a restart of the stamps on one input).
clip_ts 3 restart1.ts
clip_ts 3 restart2.ts
cat restart1.ts restart2.ts > restart.ts
rm -f restart1.ts restart2.ts

# HLS of three 2 s segments whose stamps jump (they start at 0, 100 and 200 s), listed with and
# without #EXT-X-DISCONTINUITY.
for i in 0 1 2; do
  clip_ts 2 jump$i.ts $(( i * 100 ))
done
for list in jumps jumps_disc; do
  {
    printf '#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n'
    printf '#EXT-X-PLAYLIST-TYPE:VOD\n'
    for i in 0 1 2; do
      if [ "$list" = jumps_disc ] && [ "$i" -gt 0 ]; then printf '#EXT-X-DISCONTINUITY\n'; fi
      printf '#EXTINF:2.000,\njump%d.ts\n' "$i"
    done
    printf '#EXT-X-ENDLIST\n'
  } > $list.m3u8
done

# 6 s of mono sound at 8 kHz (WAV).
"${ff[@]}" -f lavfi -i sine=frequency=440:sample_rate=8000:duration=6 -ac 1 -c:a pcm_s16le \
  mono8k6s.wav

# Mono sound at 22.05 kHz (MP3).
"${ff[@]}" -f lavfi -i sine=frequency=330:sample_rate=22050:duration=1 \
  -ac 1 -c:a libmp3lame -b:a 32k mono22k.mp3

# 5.1 sound at 48 kHz (AAC).
"${ff[@]}" -f lavfi -i "sine=frequency=220:sample_rate=48000:duration=1" \
  -af "pan=5.1|FL=c0|FR=c0|FC=c0|LFE=c0|BL=c0|BR=c0" -c:a aac -b:a 128k surround51.m4a

# Sound with a cover picture (MP3 with an attached JPEG).
"${ff[@]}" -f lavfi -i color=c=blue:size=64x64:duration=1 -frames:v 1 cover.jpg
"${ff[@]}" -f lavfi -i sine=frequency=550:sample_rate=44100:duration=1 -i cover.jpg \
  -map 0:a -map 1:v -c:a libmp3lame -b:a 64k -c:v copy -disposition:v attached_pic \
  -id3v2_version 3 cover.mp3
rm -f cover.jpg subtitles.srt

# Left half red, right half blue, 640 x 360 (rounded up to 368 for the views), with sound, 2 s.
"${ff[@]}" -f lavfi -i "color=c=red:size=320x360:rate=25:duration=2[l];color=c=blue:size=320x360:rate=25:duration=2[r];[l][r]hstack" \
  -f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 \
  -c:v libx264 -preset ultrafast -g 10 -pix_fmt yuv420p -c:a aac -b:a 64k -shortest redblue.mp4

# Uncompressed red 1920 x 1080 pictures: the decoder hands out the packet's own memory, with
# nothing after the last row.
"${ff[@]}" -f lavfi -i color=c=red:size=1920x1080:rate=4:duration=1 -c:v rawvideo -pix_fmt yuv420p raw1080.nut
# A picture 4 095 wide and 2 high, red (lossless, an odd width), and a red 1080p H.264 clip.
"${ff[@]}" -f lavfi -i color=c=red:size=4095x2:rate=10:duration=1 -c:v ffv1 -pix_fmt bgr0 wide4095x2.mkv
"${ff[@]}" -f lavfi -i color=c=red:size=1920x1080:rate=10:duration=1 -c:v libx264 -preset ultrafast \
  -pix_fmt yuv420p red1080.mp4

# Sound-path clips (PCM, so the capture can be compared byte for byte).
# 44.1 kHz stereo noise with a tone, 0.5 s, as raw samples and as WAV from the same bytes.
"${ff[@]}" -f lavfi -i "anoisesrc=color=white:amplitude=0.3:sample_rate=44100:duration=0.5:seed=7" \
  -ac 2 -f s16le -c:a pcm_s16le pcm44k.raw
"${ff[@]}" -f s16le -ar 44100 -ac 2 -i pcm44k.raw -c:a pcm_s16le pcm44k.wav
# 22.05 kHz mono and 48 kHz 5.1, 1 s each, never silent (a tone over an offset).
"${ff[@]}" -f lavfi -i "aevalsrc=0.3+0.2*sin(2*PI*300*t):s=22050:d=1" -c:a pcm_s16le mono22k.wav
"${ff[@]}" -f lavfi -i "aevalsrc=0.3+0.2*sin(2*PI*300*t):s=48000:d=1" \
  -af "pan=5.1|FL=c0|FR=c0|FC=c0|LFE=c0|BL=c0|BR=c0" -c:a pcm_s16le surround51.wav
# 20 s of black pictures and silence with a white picture and a 40 ms beep at 0.96 s past every second
# (the first one after the pictures have settled on the sound).
"${ff[@]}" -f lavfi -i "color=c=black:size=160x120:rate=25:duration=20,drawbox=c=white:t=fill:enable='lt(abs(mod(t\,1)-0.96)\,0.01)'" \
  -f lavfi -i "aevalsrc='gte(mod(t\,1)\,0.96)*0.5*sin(2*PI*1000*t)':s=44100:d=20" \
  -c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p -c:a aac -b:a 96k drift.mp4
# 2 s of 25 pictures a second with sound, for the pacing tests.
"${ff[@]}" -f lavfi -i testsrc=size=160x120:rate=25:duration=2 \
  -f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 \
  -c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p -c:a aac -b:a 64k pace.mp4

# Pictures with B-frames (decoding order differs from display order), 1 s; and the same as a
# transport stream cut in the middle of a packet, an MP4 cut before its index (written last), and
# bytes that are no media at all.
"${ff[@]}" -f lavfi -i testsrc=size=160x120:rate=25:duration=1 \
  -f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 \
  -c:v libx264 -preset medium -bf 2 -g 12 -pix_fmt yuv420p -c:a aac -b:a 64k -shortest bframes.mp4
"${ff[@]}" -i bframes.mp4 -c copy -f mpegts bframes.ts
size=$(stat -c %s bframes.ts)
head -c $(( size / 2 + 97 )) bframes.ts > cut.ts
rm -f bframes.ts
"${ff[@]}" -f lavfi -i testsrc=size=160x120:rate=25:duration=1 -c:v libx264 -preset ultrafast whole.mp4
size=$(stat -c %s whole.mp4)
head -c $(( size / 2 )) whole.mp4 > cut.mp4
rm -f whole.mp4
head -c 4096 /dev/zero | tr '\0' 'x' > notmedia.bin

# Seeking and switching clips (all with a key frame every second).
key=(-g 25 -keyint_min 25 -sc_threshold 0)
# 10 s of pictures and sound.
"${ff[@]}" -f lavfi -i testsrc=size=160x120:rate=25:duration=10 \
  -f lavfi -i sine=frequency=440:sample_rate=44100:duration=10 \
  -c:v libx264 -preset ultrafast "${key[@]}" -pix_fmt yuv420p -c:a aac -b:a 64k seek10.mp4
# Two sound tracks: 440 Hz in English, 880 Hz in German, 4 s.
"${ff[@]}" -f lavfi -i testsrc=size=160x120:rate=25:duration=4 \
  -f lavfi -i sine=frequency=440:sample_rate=44100:duration=4 \
  -f lavfi -i sine=frequency=880:sample_rate=44100:duration=4 \
  -map 0 -map 1 -map 2 -c:v libx264 -preset ultrafast "${key[@]}" -pix_fmt yuv420p -c:a pcm_s16le \
  -metadata:s:a:0 language=eng -metadata:s:a:1 language=ger twoaudio.mkv
# Two picture tracks, red and blue, with sound, 4 s.
"${ff[@]}" -f lavfi -i color=c=red:size=160x120:rate=25:duration=4 \
  -f lavfi -i color=c=blue:size=160x120:rate=25:duration=4 \
  -f lavfi -i sine=frequency=440:sample_rate=44100:duration=4 \
  -map 0 -map 1 -map 2 -c:v libx264 -preset ultrafast "${key[@]}" -pix_fmt yuv420p -c:a aac -b:a 64k twovideo.mkv
# Three programs in a transport stream: red pictures with 440 Hz, blue with 880 Hz, sound only.
"${ff[@]}" -f lavfi -i color=c=red:size=160x120:rate=25:duration=3 \
  -f lavfi -i sine=frequency=440:sample_rate=44100:duration=3 \
  -f lavfi -i color=c=blue:size=160x120:rate=25:duration=3 \
  -f lavfi -i sine=frequency=880:sample_rate=44100:duration=3 \
  -f lavfi -i sine=frequency=660:sample_rate=44100:duration=3 \
  -map 0 -map 1 -map 2 -map 3 -map 4 -c:v libx264 -preset ultrafast "${key[@]}" -pix_fmt yuv420p \
  -c:a mp2 -b:a 128k \
  -program title=First:st=0:st=1 -program title=Second:st=2:st=3 -program title=Radio:st=4 twoprog.ts

# A transport stream for the in-process stream inputs, grown with null packets to a whole number
# of 256-byte chunks (the encrypted stream reads whole chunks).
"${ff[@]}" -i av.mp4 -c copy -f mpegts chunked.ts
python3 - chunked.ts <<'PY'
import sys
path = sys.argv[1]
data = open(path, 'rb').read()
null = b'\x47\x1f\xff\x10' + b'\xff' * 184
while len(data) % 256:
    data += null
open(path, 'wb').write(data)
PY
# Apple Lossless sound, 1 s of noise with a tone at 44.1 kHz stereo, 16 bits.
"${ff[@]}" -f lavfi -i "aevalsrc=0.2*sin(2*PI*440*t)+0.05*random(0)|0.2*sin(2*PI*660*t):s=44100:d=1" \
  -c:a alac -sample_fmt s16p alac.m4a

# ---- real-world inputs, each short and small (the media table) ----
mkdir -p world
cd world
src=(-f lavfi -i testsrc2=size=160x120:rate=25:duration=1)
tone=(-f lavfi -i sine=frequency=440:sample_rate=44100:duration=1)
"${ff[@]}" "${src[@]}" "${tone[@]}" -c:v libx264 -preset ultrafast -bf 0 -pix_fmt yuv420p \
  -c:a aac -b:a 64k -shortest h264_aac.mp4
"${ff[@]}" "${src[@]}" "${tone[@]}" -c:v libx264 -preset fast -bf 3 -pix_fmt yuv420p \
  -c:a aac -b:a 64k -shortest h264_bframes.mp4
"${ff[@]}" "${src[@]}" -c:v libx265 -preset ultrafast -x265-params log-level=error -pix_fmt yuv420p \
  -tag:v hvc1 hevc.mp4
"${ff[@]}" "${src[@]}" -f lavfi -i sine=frequency=440:sample_rate=48000:duration=1 \
  -c:v libvpx-vp9 -deadline realtime -cpu-used 8 -b:v 200k -c:a libopus -b:a 48k -shortest vp9_opus.webm
"${ff[@]}" "${src[@]}" "${tone[@]}" -c:v mpeg2video -b:v 500k -c:a mp2 -b:a 128k -shortest -f mpegts mpeg2.ts
"${ff[@]}" "${tone[@]}" -c:a libmp3lame -b:a 64k sound.mp3
"${ff[@]}" "${tone[@]}" -c:a flac sound.flac
cat > subs.ass <<'ASS'
[Script Info]
ScriptType: v4.00+
PlayResX: 160
PlayResY: 120

[V4+ Styles]
Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding
Style: Default,Sans,12,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,1,0,2,10,10,10,1

[Events]
Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text
Dialogue: 0,0:00:00.00,0:00:00.50,Default,,0,0,0,,first {\i1}line{\i0}
Dialogue: 0,0:00:00.50,0:00:01.00,Default,,0,0,0,,second line
ASS
"${ff[@]}" "${src[@]}" "${tone[@]}" -i subs.ass -map 0 -map 1 -map 2 -c:v libx264 -preset ultrafast \
  -pix_fmt yuv420p -c:a aac -b:a 64k -c:s ass -shortest ass.mkv
rm -f subs.ass
"${ff[@]}" -f lavfi -i color=c=red:size=16x16:rate=10:duration=1 -vf scale=1:1 -c:v ffv1 tiny1x1.mkv
"${ff[@]}" -f lavfi -i color=c=red:size=16x16:rate=10:duration=1 -vf scale=2:2 -c:v libx264 \
  -preset ultrafast -pix_fmt yuv444p tiny2x2.mp4
# A camera's picture of an odd size: MJPEG, 4:2:0.
"${ff[@]}" -f lavfi -i testsrc2=size=726x1082:rate=5:duration=1 \
  -vf "format=rgb24,crop=725:1081:0:0,scale=725:1081,format=yuvj420p" -c:v mjpeg odd725x1081.avi
"${ff[@]}" -f lavfi -i testsrc2=size=1082x726:rate=5:duration=1 \
  -vf "format=rgb24,crop=1081:725:0:0,format=yuvj420p" -c:v mjpeg odd1081x725.avi
"${ff[@]}" -f lavfi -i testsrc2=size=720x1280:rate=10:duration=1 "${tone[@]}" -c:v libx264 \
  -preset ultrafast -pix_fmt yuv420p -c:a aac -b:a 64k -shortest portrait.mp4
"${ff[@]}" "${src[@]}" -f lavfi -i "sine=frequency=220:sample_rate=48000:duration=1" \
  -af "pan=5.1|FL=c0|FR=c0|FC=c0|LFE=c0|BL=c0|BR=c0" -c:v libx264 -preset ultrafast -pix_fmt yuv420p \
  -c:a aac -b:a 128k -shortest surround51.mp4
"${ff[@]}" "${src[@]}" "${tone[@]}" -f lavfi -i sine=frequency=880:sample_rate=44100:duration=1 \
  -map 0 -map 1 -map 2 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -b:a 64k \
  -shortest twotracks.mp4
# Variable frame rate: the pictures come ever faster.
"${ff[@]}" -f lavfi -i testsrc2=size=160x120:rate=25:duration=1 -vf "setpts='PTS*(1.5-T)'" \
  -fps_mode vfr -c:v libx264 -preset ultrafast -pix_fmt yuv420p vfr.mkv
"${ff[@]}" "${src[@]}" "${tone[@]}" -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac \
  -shortest -f matroska whole.mkv
size=$(stat -c %s whole.mkv)
head -c $(( size / 2 )) whole.mkv > half.mkv
rm -f whole.mkv
: > empty.mp4
python3 -c "import random,sys; r=random.Random(43); sys.stdout.buffer.write(bytes(r.getrandbits(8) for _ in range(65536)))" > random.mp4
cd ..
