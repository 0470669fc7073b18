#!/bin/bash
# shellwave-assets.exe under Wine against the Linux tool of the host build:
# a sample of model formats from Debian's assimp-testmodels imported by both
# gives the same three data files byte for byte; a PNG bomb is refused by
# both with the same line, a model that crashes the import library as a
# crash by both, a model too large for memory with one line; info on a
# data file says the same; a second import into a folder replaces its
# files; the exe reads a path that begins with a slash as a file.
#
#   tests/wine/assets_tool.sh WIN_BUILD HOST_BUILD
set -uo pipefail
. "$(dirname "$0")/wine_lib.sh"
wine_start assets_tool "$@"

exe=$win_build/shellwave-assets.exe
linux=$host_build/shellwave-assets
models=/usr/share/assimp/models
for need in "$exe" "$linux" "$models"; do
    if [ ! -e "$need" ]; then
        fail "$need is missing (the import libraries: SHELLWAVE_DEPS_PREFIX; the models: assimp-testmodels)"
        finish
    fi
done
cd "$work" || exit 1
# Both tools' lines without Windows' carriage returns and Wine's notes.
lines() { grep -v ':fixme:\|:err:\|:debugstr:\|^wine: ' "$1" | tr -d '\r'; }

# The format names as the tool reports them, with the models: textures
# from files beside the model (glTF, OBJ with its MTL, DAE, FBX, 3DS,
# Blender; test1.3ds names IMAGE1.JPG beside IMAGE1.jpg, which only
# Windows' file system found before), embedded (GLB), none (STL, PLY).
sample=(
    "glTF2/BoxTextured-glTF/BoxTextured.gltf"
    "glTF2/BoxTextured-glTF-Binary/BoxTextured.glb"
    "OBJ/spider.obj"
    "FBX/spider.fbx"
    "Collada/duck.dae"
    "STL/Spider_ascii.stl"
    "PLY/Wuson.ply"
    "3DS/fels.3ds"
    "3DS/test1.3ds"
    "BLEND/BlenderMaterial_269.blend"
)
for model in "${sample[@]}"; do
    name=$(basename "$model")
    "$linux" import "$models/$model" "linux-$name" >"linux-$name.out" 2>"linux-$name.err"
    linux_status=$?
    wine "$exe" import "$models/$model" "win-$name" >"win-$name.out" 2>"win-$name.err"
    win_status=$?
    same=1
    for f in $data_files; do
        [ -s "linux-$name/$f" ] && cmp -s "linux-$name/$f" "win-$name/$f" || same=0
    done
    [ $linux_status = 0 ] && [ $win_status = 0 ] && [ $same = 1 ] &&
        [ "$(lines "linux-$name.out" | head -1)" = "$(lines "win-$name.out" | head -1)" ]
    ok=$?; expect_was "$ok" "$model: imported by both, the three files identical ($(lines "win-$name.out" | head -1 | sed 's/.*read as //'))"
    if [ $win_status != 0 ]; then lines "win-$name.err" | head -3; fi
done

# The same import again replaces the files in place (a rename over an
# existing file, which Windows does only when asked).
wine "$exe" import "$models/STL/Spider_ascii.stl" win-fels.3ds >again.out 2>again.err &&
    cmp -s "win-fels.3ds/kar1.3d" "linux-Spider_ascii.stl/kar1.3d" &&
    cmp -s "win-fels.3ds/sp_txt1.raw" "linux-fels.3ds/sp_txt1.raw" &&
    [ -z "$(find win-fels.3ds -name '.*tmp-*')" ]
expect "an import into a full folder replaces its model files and leaves no temporary file"

# A decompression bomb: refused by both tools with status 1 and the same
# one line, nothing written.
python3 - <<'EOF'
import struct, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
# 20000 x 20000 greyscale declared over a few bytes of image data.
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 20000, 20000, 8, 0, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(b"\x00\xc8")) + chunk(b"IEND", b"")
open("bomb.png", "wb").write(png)
EOF
"$linux" texture bomb.png bomb.raw --for mesh >linux-bomb.out 2>linux-bomb.err
linux_status=$?
wine "$exe" texture bomb.png bomb.raw --for mesh >win-bomb.out 2>win-bomb.err
win_status=$?
echo "  $(lines win-bomb.err)"
[ $linux_status = 1 ] && [ $win_status = 1 ] && [ -n "$(lines linux-bomb.err)" ] &&
    [ "$(lines linux-bomb.err)" = "$(lines win-bomb.err)" ] && [ "$(lines win-bomb.err | wc -l)" = 1 ] &&
    [ ! -e bomb.raw ]
expect "a PNG bomb is refused by both with the same line"

# A binary PLY cut inside its header, on which the import library reads
# past its buffer: the child's fault is reported as a crash by both, with
# the signal on Linux and the exception code on Windows.
python3 - <<'EOF'
import struct
ply = (b"ply\nformat binary_little_endian 1.0\nelement vertex 4\nproperty float x\nproperty float y\n"
       b"property float z\nproperty float s\nproperty float t\nelement face 2\n"
       b"property list uchar int vertex_indices\nend_hea")
for row in [[0, 0, 0, 0, 0], [1, 0, 0, 1, 0], [1, 1, 0, 1, 1], [0, 1, 0.5, 0, 1]]:
    ply += b"".join(struct.pack("<f", f) for f in row)
# Two faces, each a count byte and three 4-byte indices.
ply += b"\x03\x00\x00\x00\x00\x01\x00\x00\x00\x02\x00\x00\x00"
ply += b"\x03\x00\x00\x00\x00\x02\x00\x00\x00\x03\x00\x00\x00"
open("crash.ply", "wb").write(ply)
EOF
"$linux" import crash.ply crash-data >linux-crash.out 2>linux-crash.err
linux_status=$?
wine "$exe" import crash.ply crash-data >win-crash.out 2>win-crash.err
win_status=$?
echo "  linux: $(lines linux-crash.err)"
echo "  win:   $(lines win-crash.err)"
crashed="shellwave-assets: crash.ply: the import library crashed"
[ $linux_status = 1 ] && [ $win_status = 1 ] &&
    [ "$(lines linux-crash.err)" = "$crashed (signal 11, Segmentation fault)" ] &&
    [ "$(lines win-crash.err)" = "$crashed (exception 0xC0000005, access violation)" ] &&
    [ ! -e crash-data/kar1.3d ]
expect "a model that crashes the import library is refused by both as a crash"

# A model whose counts ask for more memory than there is: the 64-bit tool
# meets its 2 GiB limit, the 32-bit one a size past its address range
# first; either way one line naming the file, status 1, no data written.
cp "$models/invalid/OutOfMemory.off" .
wine "$exe" import OutOfMemory.off hostile-data >win-oom.out 2>win-oom.err
win_status=$?
echo "  $(lines win-oom.err)"
[ $win_status = 1 ] && [ "$(lines win-oom.err | wc -l)" = 1 ] &&
    lines win-oom.err | grep -q "^shellwave-assets: OutOfMemory.off: " && [ ! -e hostile-data/kar1.3d ]
expect "a model past the memory is refused with one line"

# info on the imported mesh file, and on the folder of an import.
"$linux" info linux-spider.obj/kar1.3d >linux-info.out 2>&1
wine "$exe" info linux-spider.obj/kar1.3d >win-info.out 2>&1
[ -s linux-info.out ] && [ "$(lines linux-info.out)" = "$(lines win-info.out)" ]
ok=$?; expect_was "$ok" "info on a mesh file says the same ($(lines win-info.out | head -1))"

# Names in other scripts: the spider with its material library and one
# texture renamed in Cyrillic, in a folder named in Japanese, imported into
# a folder named in Cyrillic; a glTF in a Cyrillic folder.  Both tools give
# the same three files (Wine reads the arguments in the Unix locale's
# encoding, hence UTF-8 for these calls).
spider=$work/日本/паук
mkdir -p "$spider"
cp "$models"/OBJ/spider.obj "$models"/OBJ/*.jpg "$spider/"
mv "$spider/SpiderTex.jpg" "$spider/текстура.jpg"
sed 's/SpiderTex\.jpg/текстура.jpg/' "$models/OBJ/spider.mtl" >"$spider/spider.mtl"
cp -r "$models/glTF2/BoxTextured-glTF" "$work/Кириллица"
for model in "$spider/spider.obj" "$work/Кириллица/BoxTextured.gltf"; do
    rm -rf linux-named выход
    LC_ALL=C.UTF-8 "$linux" import "$model" linux-named >linux-named.out 2>linux-named.err
    linux_status=$?
    LC_ALL=C.UTF-8 wine "$exe" import "$model" выход >win-named.out 2>win-named.err
    win_status=$?
    same=1
    for f in $data_files; do
        [ -s "linux-named/$f" ] && cmp -s "linux-named/$f" "выход/$f" || same=0
    done
    said=$(lines win-named.err | head -2)
    # The texture is read: the Linux tool uses it, and neither drops it.
    [ $linux_status = 0 ] && [ $win_status = 0 ] && [ $same = 1 ] &&
        ! grep -q "текстура" linux-named.out win-named.out
    expect "$model: imported by both, the three files identical (status $win_status, '$said')"
done
# A PNG written under such a name (the preview of an image file).
LC_ALL=C.UTF-8 "$linux" preview "$data/kar.raw" linux-картинка.png --for mesh >/dev/null 2>&1
LC_ALL=C.UTF-8 wine "$exe" preview "$data/kar.raw" выход/картинка.png --for mesh >win-preview.out 2>win-preview.err
win_status=$?
said=$(lines win-preview.err | head -2)
[ $win_status = 0 ] && [ -s linux-картинка.png ] && cmp -s linux-картинка.png выход/картинка.png
expect "preview into a Cyrillic name: the Linux tool's PNG (status $win_status, '$said')"

# A path that begins with a slash is a file, not a Windows-style option.
wine "$exe" info "$data/kar.raw" --as image >slash.out 2>&1 && lines slash.out | grep -q "^$data/kar.raw"
expect "a path beginning with a slash is read as a file"

finish
