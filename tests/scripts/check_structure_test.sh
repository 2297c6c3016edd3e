#!/usr/bin/env bash
# Runs scripts/check-structure on a small tree made here: with one include
# against each rule it must name every one of them and fail; without them it
# must pass.
# A tree with one planted include alone must fail naming that one.
# Usage: check_structure_test.sh CHECK_STRUCTURE breaches|clean|gfx-game|tool-gfx
set -uo pipefail
check="$1"
case_name="$2"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
status=0

# put FILE LINE...: writes the lines into FILE under the tree.
put() {
    local file="$tree/$1"; shift
    mkdir -p "$(dirname "$file")"
    printf '%s\n' "$@" >"$file"
}

# expect TEXT: the check's output must hold TEXT as a whole line.
expect() {
    grep -qxF -- "$1" "$tree/out.txt" || { echo "missing: $1"; status=1; }
}

# The headers the includes name, so that they resolve as in the real tree.
for header in runtime/sys.h runtime/mem.h runtime/game/game.h world/world.h world/dcb.h gfx/font.h \
              gfx/glib2/ghw.h platform/gfx8/gfx8.h platform/gfx8/x/gfx8x.h platform/gfx8/core/core.h \
              platform/gfx8/gl/gl_api.h platform/gfx8/text/gdi_text.h platform/gfx8/text/glyph_pages.h \
              platform/window/plat_window.h combat/combat.h newsys/newsys.h \
              render/render.h terrain/terrain.h particles/particles.h sound/sound.h hud/hud.h \
              mission/mission.h session/session.h net/net.h ai/ai.h frontend/frontend.h; do
    put "code/$header" "#pragma once"
done
# A format header: plain records, the standard headers alone.
put code/gfx/format/fnt0.h "#pragma once" "#include <cstdint>"
put tools/tool_support.h "#pragma once"
put tests/fakes/world_record.h "#pragma once"
put tests/runtime/runtime_support.h "#pragma once"

# Includes every layer may have.
put code/runtime/file.cpp '#include "runtime/sys.h"' '#include "platform/window/plat_window.h"' \
    '#include <cstdio>' '// #include "world/world.h"'
put code/runtime/game/game_main.cpp '#include "world/world.h"' '#include "gfx/font.h"' \
    '#include "../sys.h"' '#include "platform/window/plat_window.h"'
put code/gfx/font.cpp '#include "gfx/font.h"' '#include "platform/gfx8/gfx8.h"' '#include "runtime/mem.h"' \
    '#include "platform/gfx8/x/gfx8x.h"' '#include "platform/gfx8/text/gdi_text.h"' \
    '#include "platform/gfx8/text/glyph_pages.h"' '#include "gfx/format/fnt0.h"' '#include "format/fnt0.h"'
put code/world/world.cpp '#include "gfx/font.h"' '#include "runtime/sys.h"' '#include "combat/combat.h"' \
    '#include "gfx/format/fnt0.h"'
put code/platform/window/plat_window.cpp '#include <SDL.h>' '#include <SDL2/SDL_syswm.h>' \
    '#include "platform/window/plat_window.h"'
put code/platform/gfx8/gl/gl_draw.cpp '#include <GL/glcorearb.h>' '#include <EGL/egl.h>' \
    '#include "platform/gfx8/gfx8.h"' '#include "gl_api.h"'
put tools/pffpack/pffpack.cpp '#include "tool_support.h"' '#include "runtime/mem.h"'
put tools/mkfnt0/mkfnt0.cpp '#include "tool_support.h"' '#include "gfx/format/fnt0.h"' '#include "runtime/mem.h"' \
    '#include "platform/gfx8/text/glyph_pages.h"' '#include "platform/gfx8/core/core.h"'
put tests/world/world_test.cpp '#include "fakes/world_record.h"' '#include <SDL.h>'

# The game's subsystems and the program, none of which the graphics layer
# may include: "header|shown as".
gfx_never=("world/dcb.h|world/dcb.h" "combat/combat.h|combat/combat.h" "render/render.h|render/render.h"
           "terrain/terrain.h|terrain/terrain.h" "particles/particles.h|particles/particles.h"
           "sound/sound.h|sound/sound.h" "hud/hud.h|hud/hud.h" "mission/mission.h|mission/mission.h"
           "session/session.h|session/session.h" "net/net.h|net/net.h" "ai/ai.h|ai/ai.h"
           "frontend/frontend.h|frontend/frontend.h" "runtime/game/game.h|../runtime/game/game.h")

# One include against each rule, written the ways the compiler accepts.
if [ "$case_name" = breaches ]; then
    put code/runtime/text.cpp '#include "runtime/sys.h"' '#include "world/world.h"' \
        '#  include "game/game.h"' '	#include "gfx/font.h"' '#include "newsys/newsys.h"' \
        '#include <GL/glcorearb.h>' '#include "../../tests/runtime/runtime_support.h"' \
        '#include "gfx/format/fnt0.h"'
    put code/gfx/ghw.cpp '#include "platform/gfx8/core/core.h"' '# include "platform/window/plat_window.h"'
    lines=()
    for entry in "${gfx_never[@]}"; do lines+=("#include \"${entry#*|}\""); done
    put code/gfx/light.cpp '#include "gfx/font.h"' "${lines[@]}"
    put code/gfx/format/bad.h '#pragma once' '#include "gfx/glib2/ghw.h"' '#include "../../runtime/mem.h"'
    put code/hud/hud.cpp '#include <SDL2/SDL.h>' '#include "fakes/world_record.h"' \
        '#include "platform/gfx8/gfx8.h"'
    put code/render/render.cpp '#include "platform/gfx8/gl/gl_api.h"' '#include <X11/Xlib.h>'
    put code/platform/shm/plat_shm.cpp '#include "runtime/mem.h"' '#include "combat/combat.h"'
    put code/platform/gfx8/core/device.cpp '#include "runtime/sys.h"' '#include "runtime/game/game.h"'
    put tools/mkcbin/mkcbin.cpp '#include "runtime/game/game.h"' '#include "gfx/font.h"' \
        '#include "runtime_support.h"'
    put tools/mkfnt0/fnt0_write.cpp '#include "gfx/format/fnt0.h"' '#include "gfx/glib2/ghw.h"'
fi
# One include alone, planted into the clean tree.
[ "$case_name" = gfx-game ] &&
    put code/gfx/face.cpp '#include "gfx/font.h"' '#include "gfx/format/fnt0.h"' '#include "world/dcb.h"'
[ "$case_name" = tool-gfx ] &&
    put tools/mkfnt0/fnt0_write.cpp '#include "tool_support.h"' '#include "gfx/format/fnt0.h"' \
        '#include "gfx/glib2/ghw.h"'
"$check" "$tree" >"$tree/out.txt" 2>&1
result=$?
case "$case_name" in
clean)
    [ $result -eq 0 ] || { echo "a clean tree failed the check"; status=1; }
    [ "$(cat "$tree/out.txt")" = "structure holds" ] ||
        { echo "a clean tree was not said to hold"; status=1; }
    ;;
gfx-game|tool-gfx)
    [ $result -eq 1 ] || { echo "the check exited $result with a planted include"; status=1; }
    if [ "$case_name" = gfx-game ]; then
        expect 'code/gfx/face.cpp:3: "world/dcb.h" (never Gfx -> Game: the graphics layer knows no game subsystem)'
    else
        expect 'tools/mkfnt0/fnt0_write.cpp:3: "gfx/glib2/ghw.h" (never Tools -> Gfx: a format writer needs no graphics)'
    fi
    expect "structure broken: 1 include(s) against the layers"
    ;;
breaches)
    [ $result -eq 1 ] || { echo "the check exited $result on a broken tree"; status=1; }
    expect 'code/runtime/text.cpp:2: "world/world.h" (never Core -> Game: the core knows no game subsystem)'
    expect 'code/gfx/ghw.cpp:1: "platform/gfx8/core/core.h" (never Gfx -> Gfx8Inside: the graphics layer uses the device layer headers only)'
    expect 'code/render/render.cpp:2: <X11/Xlib.h> (never Game -> SDL/GL: only the platform talks to SDL, OpenGL, EGL and X11)'
    expect "structure broken: 37 include(s) against the layers"
    expect 'code/runtime/text.cpp:3: "game/game.h" (never Core -> Program: the core is the floor: it knows no program)'
    expect 'code/runtime/text.cpp:4: "gfx/font.h" (never Core -> Gfx: the core knows no graphics layer)'
    expect 'code/runtime/text.cpp:5: "newsys/newsys.h" (never Core -> Game: the core knows no game subsystem)'
    expect 'code/runtime/text.cpp:6: <GL/glcorearb.h> (never Core -> SDL/GL: only the platform talks to SDL, OpenGL, EGL and X11)'
    expect 'code/runtime/text.cpp:7: "../../tests/runtime/runtime_support.h" (never Core -> Tests: product code includes nothing of the tests)'
    expect 'code/runtime/text.cpp:8: "gfx/format/fnt0.h" (never Core -> GfxFormat: the core knows no graphics layer)'
    expect 'code/gfx/ghw.cpp:2: "platform/window/plat_window.h" (never Gfx -> Platform: the graphics layer reaches the window through gfx8.h)'
    line=2
    for entry in "${gfx_never[@]}"; do
        if [[ "$entry" == runtime/game/* ]]; then
            why="never Gfx -> Program: the graphics layer knows no program"
        else
            why="never Gfx -> Game: the graphics layer knows no game subsystem"
        fi
        expect "code/gfx/light.cpp:$line: \"${entry#*|}\" ($why)"
        line=$((line + 1))
    done
    expect 'code/gfx/format/bad.h:2: "gfx/glib2/ghw.h" (never GfxFormat -> Gfx: a format header is plain records and constants)'
    expect 'code/gfx/format/bad.h:3: "../../runtime/mem.h" (never GfxFormat -> Core: a format header is plain records and constants)'
    expect 'code/hud/hud.cpp:1: <SDL2/SDL.h> (never Game -> SDL/GL: only the platform talks to SDL, OpenGL, EGL and X11)'
    expect 'code/hud/hud.cpp:2: "fakes/world_record.h" (never Game -> Tests: product code includes nothing of the tests)'
    expect 'code/hud/hud.cpp:3: "platform/gfx8/gfx8.h" (never Game -> Gfx8Face: subsystems draw through the graphics layer)'
    expect 'code/render/render.cpp:1: "platform/gfx8/gl/gl_api.h" (never Game -> Gfx8Inside: subsystems draw through the graphics layer)'
    expect 'code/platform/shm/plat_shm.cpp:1: "runtime/mem.h" (never Platform -> Core: the platform knows no game code)'
    expect 'code/platform/shm/plat_shm.cpp:2: "combat/combat.h" (never Platform -> Game: the platform knows no game code)'
    expect 'code/platform/gfx8/core/device.cpp:1: "runtime/sys.h" (never Gfx8Inside -> Core: the platform knows no game code)'
    expect 'code/platform/gfx8/core/device.cpp:2: "runtime/game/game.h" (never Gfx8Inside -> Program: the platform knows no game code)'
    expect 'tools/mkcbin/mkcbin.cpp:1: "runtime/game/game.h" (never Tools -> Program: a format writer needs no program)'
    expect 'tools/mkcbin/mkcbin.cpp:2: "gfx/font.h" (never Tools -> Gfx: a format writer needs no graphics)'
    expect 'tools/mkcbin/mkcbin.cpp:3: "runtime_support.h" (never Tools -> Tests: product code includes nothing of the tests)'
    expect 'tools/mkfnt0/fnt0_write.cpp:2: "gfx/glib2/ghw.h" (never Tools -> Gfx: a format writer needs no graphics)'
    ;;
*)
    echo "unknown case $case_name"; exit 2 ;;
esac
[ $status -eq 0 ] || { echo "--- check-structure said:"; cat "$tree/out.txt"; }
exit $status
