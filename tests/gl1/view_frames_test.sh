#!/usr/bin/env bash
# The view moment of every timeline window drawn through Mesa's GL 1.x and
# through the GL 1.x layer on GLES 3, compared by PSNR (frame_psnr).
#   view_frames_test.sh MESA_FRAMES LAYER_FRAMES FRAME_PSNR
set -eu
# Nothing run from here reads the terminal (xmp, for one, would wait on it).
exec </dev/null
mesa=$1 layer=$2 psnr=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/mesa" "$dir/layer"
echo "drawing the 15 view frames through Mesa's GL 1.x"
"$mesa" "$dir/mesa" >/dev/null
echo "drawing them through the GL 1.x layer on GLES 3"
"$layer" "$dir/layer" >/dev/null
"$psnr" "$dir/mesa" "$dir/layer" 28 35
