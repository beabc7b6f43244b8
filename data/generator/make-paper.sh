#!/bin/bash
# Makes one aged-paper picture of the old-photo filter (ImageMagick): white where the photo shows; ragged dark
# borders, mild stains and specks where the paper shows. Run in an empty scratch folder:
#   make-paper.sh W H N OUT.jpg
# The shipped papers were made with: Big = 1200 900 n, Smile = 320 240 n, for n = 1..4, into
# data/Filter/AncientPhoto/{Big,Smile}/n.jpg.
set -e
W=$1; H=$2; n=$3; out=$4
s=$(( W / 100 ))
m=$(( s * (3 + n % 3) ))
convert -seed $((n*7)) -size ${W}x${H} plasma:fractal -colorspace gray -blur 0x$((s*3)) -auto-level stain.png
convert -size ${W}x${H} xc:black -fill white -draw "roundrectangle $m,$m $((W-m)),$((H-m)) $((s*2)),$((s*2))" \
    -blur 0x$((s*3)) vig.png
convert -seed $((n*11)) -size ${W}x${H} xc:gray +noise Random -colorspace gray -blur 0x$((s/2+1)) -auto-level rough.png
convert vig.png rough.png -evaluate-sequence mean -threshold 50% -blur 0x$((s/3+1)) edge.png
convert -seed $((n*13)) -size ${W}x${H} xc:gray +noise Random -colorspace gray -threshold $(awk -v w=$W -v h=$H "BEGIN{printf \"%.4f\", 100 - 0.03*76800/(w*h)}")% -negate \
    -morphology Erode Disk:$(( s/4 + 1 )) -blur 0x0.8 -level 40%,100% specks.png
convert stain.png +level 80%,100% tone.png
convert edge.png tone.png -compose multiply -composite specks.png -compose multiply -composite -strip \
    -colorspace gray -quality 80 "$out"
