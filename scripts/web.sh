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
jobs=$(nproc)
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
# apt-get source unpacks into the current folder; a package already there is not fetched again.
fetch_source() {  # PACKAGE GLOB -> echoes the unpacked folder, or nothing when the source cannot be had
  local dir
  dir=$(find "$deps/src" -maxdepth 1 -type d -name "$2" | head -1)
  if [ -z "$dir" ]; then
    (cd "$deps/src" && apt-get source -qq "$1" >&2) || true
    dir=$(find "$deps/src" -maxdepth 1 -type d -name "$2" | head -1)
  fi
  echo "$dir"
}

# -pthread everywhere: the scene loader's worker and the navigation mesh's tiles run on threads.
flags="-O2 -pthread"

# SQLite: the amalgamation, made by its own configure and make on the host, compiled with emcc.
if [ ! -f "$prefix/lib/libsqlite3.a" ]; then
  src=$(fetch_source sqlite3 'sqlite3-3*')
  [ -n "$src" ] || { echo "web.sh: the sqlite3 source package cannot be fetched" >&2; exit 1; }
  mkdir -p "$deps/sqlite-amalg"
  (cd "$deps/sqlite-amalg" && { [ -f Makefile ] || "$src/configure" --quiet >/dev/null; } && make -s sqlite3.c >/dev/null)
  emcc $flags -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=1 -c "$deps/sqlite-amalg/sqlite3.c" \
    -o "$deps/sqlite-amalg/sqlite3.o"
  emar rcs "$prefix/lib/libsqlite3.a" "$deps/sqlite-amalg/sqlite3.o"
  cp "$deps/sqlite-amalg/sqlite3.h" "$prefix/include/"
fi

# zlib (the replays are compressed): its sources compiled with emcc.
if [ ! -f "$prefix/lib/libz.a" ]; then
  src=$(fetch_source zlib 'zlib-1*')
  [ -n "$src" ] || { echo "web.sh: the zlib source package cannot be fetched" >&2; exit 1; }
  mkdir -p "$deps/zlib-build"
  for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees \
    trees uncompr zutil; do
    emcc $flags -DHAVE_UNISTD_H -c "$src/$c.c" -o "$deps/zlib-build/$c.o"
  done
  emar rcs "$prefix/lib/libz.a" "$deps/zlib-build"/*.o
  cp "$src/zlib.h" "$src/zconf.h" "$prefix/include/"
fi

# Box2D: its own CMake build and install.
if [ ! -f "$prefix/lib/cmake/box2d/box2dConfig.cmake" ]; then
  src=$(fetch_source box2d 'box2d-2*')
  [ -n "$src" ] || { echo "web.sh: the box2d source package cannot be fetched" >&2; exit 1; }
  emcmake cmake -S "$src" -B "$deps/box2d-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DBOX2D_BUILD_UNIT_TESTS=OFF \
    -DBOX2D_BUILD_TESTBED=OFF -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
  cmake --build "$deps/box2d-build" -j"$jobs" >/dev/null
  cmake --install "$deps/box2d-build" >/dev/null
fi

# Recast/Detour: Recast, Detour and DetourCrowd from their source package.
if [ ! -f "$prefix/lib/libDetourCrowd.a" ]; then
  src=$(fetch_source recastnavigation 'recastnavigation-*')
  if [ -n "$src" ]; then
    emcmake cmake -S "$src" -B "$deps/recast-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DRECASTNAVIGATION_DEMO=OFF \
      -DRECASTNAVIGATION_TESTS=OFF -DRECASTNAVIGATION_EXAMPLES=OFF -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
    cmake --build "$deps/recast-build" -j"$jobs" >/dev/null
    cmake --install "$deps/recast-build" >/dev/null
  fi
fi
navigation=ON
if [ ! -f "$prefix/lib/libDetourCrowd.a" ]; then
  navigation=OFF
  echo "web.sh: Debian's recastnavigation source package cannot be fetched here; the browser build has" \
    "no navigation meshes (the off-road cars of levels 4 to 10 stand still)" >&2
fi

# The header-only libraries: Debian's own headers, seen through a folder of their own so that emcc
# never reads the host's /usr/include.
for h in nlohmann CLI stb fmt; do ln -sfn "/usr/include/$h" "$prefix/include/$h"; done
[ -d "$prefix/include/recastnavigation" ] || mkdir -p "$prefix/include/recastnavigation"

emcmake cmake -S . -B "$root/build/web-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DBUSLINE_WEB_DEPS="$prefix" -DBUSLINE_WEB_NAVIGATION=$navigation \
  -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
  -C cmake/web.cmake >/dev/null
cmake --build "$root/build/web-build" -j"$jobs" --target busline
mkdir -p "$out"
cp "$root/build/web-build/src/app/busline.js" "$root/build/web-build/src/app/busline.wasm" \
  "$root/build/web-build/src/app/busline.data" "$out/"
[ -f "$root/build/web-build/src/app/busline.worker.js" ] && cp "$root/build/web-build/src/app/busline.worker.js" "$out/"
[ -d web ] && cp web/index.html web/busline-page.js "$out/" 2>/dev/null || true
echo "Built $out: $(du -cb "$out"/busline.js "$out"/busline.wasm "$out"/busline.data | tail -1 | cut -f1) bytes to download"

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
