#!/usr/bin/env bash
# Builds the browser version into build/web/ (index.html, busline.js, busline.wasm, busline.data).
#   scripts/web.sh           install what is missing, build the libraries and the game with emcc
#   scripts/web.sh serve     the same, then serve build/web/ on http://127.0.0.1:8080/
#   scripts/web.sh test      the same, then play level 1 in headless Chromium (web/browser_test.mjs)
#   scripts/web.sh node      the same, then the autopilot plays level 1 headless in Node.js
# The native libraries come from Debian's own source packages (apt-get source), built for WebAssembly
# under build/web-deps/; nothing is downloaded from anywhere else and nothing of theirs is kept in git.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
what="${1:-build}"
deps=$root/build/web-deps
prefix=$deps/prefix
out=$root/build/web
# BUSLINE_WEB_JOBS: fewer compile jobs on a shared machine.
jobs=${BUSLINE_WEB_JOBS:-$(nproc)}
# Debian's emscripten runs its JavaScript tools with a Node.js that may not look in Debian's module folder.
export NODE_PATH=/usr/share/nodejs
export EM_CACHE=/usr/share/emscripten/cache

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

scripts/install-deps.sh
packages=(emscripten dpkg-dev tcl chromium nodejs)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Debian 12's sources, for apt-get source.
if ! grep -rqs '^\(Types: \)\?deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  echo "Adding Debian 12's source packages to apt"
  $sudo tee /etc/apt/sources.list.d/busline-deb-src.sources >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  $sudo apt-get update -qq
fi

mkdir -p "$deps/src" "$prefix/include" "$prefix/lib"
# A mirror may hold a package's .dsc but not its tarballs. apt has checked the .dsc against the signed
# index, so its files are fetched by their SHA-1 from Debian's snapshot archive, which keeps every file
# Debian has shipped, and each is kept only when its SHA-256 is the one the .dsc gives.
from_snapshot() {  # PACKAGE -> unpacks the package's .dsc in the current folder, or fails
  local dsc sha1 sha256 size name
  dsc=$(ls "$1"_*.dsc 2>/dev/null | head -1)
  [ -n "$dsc" ] || return 1
  while read -r sha1 size name; do
    [ -f "$name" ] && continue
    echo "web.sh: $name from snapshot.debian.org" >&2
    curl -fsS --max-time 300 -o "$name.part" "http://snapshot.debian.org/file/$sha1" || { rm -f "$name.part"; return 1; }
    sha256=$(awk -v n="$name" '/^Checksums-Sha256:/ {s = 1; next} /^[^ ]/ {s = 0} s && $3 == n {print $1}' "$dsc")
    if [ "$(sha256sum "$name.part" | cut -d' ' -f1)" != "$sha256" ]; then
      echo "web.sh: $name from snapshot.debian.org does not have the SHA-256 of $dsc" >&2
      rm -f "$name.part"
      return 1
    fi
    mv "$name.part" "$name"
  done < <(awk '/^Checksums-Sha1:/ {s = 1; next} /^[^ ]/ {s = 0} s && NF == 3 {print $1, $2, $3}' "$dsc")
  dpkg-source -x "$dsc" >&2
}

# apt-get source unpacks into the current folder; a package already there is not fetched again.
fetch_source() {  # PACKAGE GLOB -> echoes the unpacked folder, or nothing when the source cannot be had
  local dir
  dir=$(find "$deps/src" -maxdepth 1 -type d -name "$2" | head -1)
  if [ -z "$dir" ]; then
    (cd "$deps/src" && { apt-get source -qq "$1" >&2 || from_snapshot "$1"; }) || true
    dir=$(find "$deps/src" -maxdepth 1 -type d -name "$2" | head -1)
  fi
  echo "$dir"
}

# The libraries for one build of the game: into PREFIX, compiled with FLAGS, their build folders named
# with TAG. The game is built twice, with threads (-pthread: the scene loader's worker and the navigation
# mesh's tiles) and without, for pages that cannot share memory; objects of the two do not link together.
build_libraries() {  # PREFIX FLAGS TAG
  local prefix=$1 flags=$2 tag=$3 src
  mkdir -p "$prefix/include" "$prefix/lib"
  # SQLite: the amalgamation, made by its own configure and make on the host, compiled with emcc.
  if [ ! -f "$prefix/lib/libsqlite3.a" ]; then
    src=$(fetch_source sqlite3 'sqlite3-3*')
    [ -n "$src" ] || { echo "web.sh: the sqlite3 source package cannot be fetched" >&2; exit 1; }
    mkdir -p "$deps/sqlite-amalg"
    (cd "$deps/sqlite-amalg" && { [ -f Makefile ] || "$src/configure" --quiet >/dev/null; } && make -s sqlite3.c >/dev/null)
    emcc $flags -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=1 -c "$deps/sqlite-amalg/sqlite3.c" \
      -o "$deps/sqlite-amalg/sqlite3$tag.o"
    emar rcs "$prefix/lib/libsqlite3.a" "$deps/sqlite-amalg/sqlite3$tag.o"
    cp "$deps/sqlite-amalg/sqlite3.h" "$prefix/include/"
  fi

  # zlib (the replays are compressed): its sources compiled with emcc.
  if [ ! -f "$prefix/lib/libz.a" ]; then
    src=$(fetch_source zlib 'zlib-1*')
    [ -n "$src" ] || { echo "web.sh: the zlib source package cannot be fetched" >&2; exit 1; }
    mkdir -p "$deps/zlib-build$tag"
    for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees \
      trees uncompr zutil; do
      emcc $flags -DHAVE_UNISTD_H -c "$src/$c.c" -o "$deps/zlib-build$tag/$c.o"
    done
    emar rcs "$prefix/lib/libz.a" "$deps/zlib-build$tag"/*.o
    cp "$src/zlib.h" "$src/zconf.h" "$prefix/include/"
  fi

  # Box2D: its own CMake build and install.
  if [ ! -f "$prefix/lib/cmake/box2d/box2dConfig.cmake" ]; then
    src=$(fetch_source box2d 'box2d-2*')
    [ -n "$src" ] || { echo "web.sh: the box2d source package cannot be fetched" >&2; exit 1; }
    emcmake cmake -S "$src" -B "$deps/box2d-build$tag" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DBOX2D_BUILD_UNIT_TESTS=OFF \
      -DBOX2D_BUILD_TESTBED=OFF -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
    cmake --build "$deps/box2d-build$tag" -j"$jobs" >/dev/null
    cmake --install "$deps/box2d-build$tag" >/dev/null
  fi

  # Recast/Detour: Recast, Detour and DetourCrowd from their source package.
  if [ ! -f "$prefix/lib/libDetourCrowd.a" ]; then
    src=$(fetch_source recastnavigation 'recastnavigation-*')
    if [ -n "$src" ]; then
      emcmake cmake -S "$src" -B "$deps/recast-build$tag" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DRECASTNAVIGATION_DEMO=OFF \
        -DRECASTNAVIGATION_TESTS=OFF -DRECASTNAVIGATION_EXAMPLES=OFF -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
      cmake --build "$deps/recast-build$tag" -j"$jobs" >/dev/null
      cmake --install "$deps/recast-build$tag" >/dev/null
    fi
  fi

  # The header-only libraries: Debian's own headers, seen through a folder of their own so that emcc
  # never reads the host's /usr/include.
  for h in nlohmann CLI stb fmt; do ln -sfn "/usr/include/$h" "$prefix/include/$h"; done
  [ -d "$prefix/include/recastnavigation" ] || mkdir -p "$prefix/include/recastnavigation"
}

build_game() {  # PREFIX BUILD_DIR THREADS(ON|OFF)
  local navigation=ON
  if [ ! -f "$1/lib/libDetourCrowd.a" ]; then
    navigation=OFF
    echo "web.sh: Debian's recastnavigation source package cannot be fetched here (neither its mirror nor" \
      "snapshot.debian.org gives its tarballs); the browser build has" \
      "no navigation meshes (the off-road cars of levels 4 to 10 stand still)" >&2
  fi
  emcmake cmake -S . -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBUSLINE_WEB_DEPS="$1" -DBUSLINE_WEB_NAVIGATION=$navigation -DBUSLINE_WEB_THREADS="$3" \
    -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
    -C cmake/web.cmake >/dev/null
  cmake --build "$2" -j"$jobs" --target busline
}

build_libraries "$prefix" "-O2 -pthread" ""
build_libraries "$deps/prefix-nothreads" "-O2" "-nothreads"
build_game "$prefix" "$root/build/web-build" ON
build_game "$deps/prefix-nothreads" "$root/build/web-build-nothreads" OFF

mkdir -p "$out"
app=$root/build/web-build/src/app
cp "$app/busline.js" "$app/busline.wasm" "$app/busline.data" "$app/busline.worker.js" "$out/"
app=$root/build/web-build-nothreads/src/app
cp "$app/busline-nothreads.js" "$app/busline-nothreads.wasm" "$app/busline-nothreads.data" "$out/"
cp web/index.html web/busline-page.js "$out/"
echo "Built $out: $(du -cb "$out"/busline.js "$out"/busline.wasm "$out"/busline.data "$out"/busline.worker.js |
  tail -1 | cut -f1) bytes to download with threads," \
  "$(du -cb "$out"/busline-nothreads.{js,wasm,data} | tail -1 | cut -f1) without"

case "$what" in
  build) ;;
  node)
    node --no-experimental-fetch web/node_run.cjs "$out" --headless --autopilot --level 1 --bus 1
    ;;
  serve)
    echo "Serving on http://127.0.0.1:8080/"
    node web/serve.mjs "$out" 8080
    ;;
  test)
    # The test's one npm package, at the version web/package-lock.json pins.
    (cd web && npm ci --no-audit --no-fund --loglevel=error)
    node web/browser_test.mjs "$out" "$root/build/web-test"
    ;;
  *)
    echo "web.sh: unknown command '$what' (build, serve, test or node)" >&2
    exit 2
    ;;
esac
