#!/bin/sh
# run_windows_tool.sh <zeroth argument> <tool> <argument>...
# Runs the Windows build of the tool of that name (the file name of <tool>,
# with or without .exe) from the folder TOLVA_WINDOWS_TOOLS under wine,
# through spawn_tool.exe (TOLVA_WINDOWS_SPAWN), which starts it as a Windows
# build tool would, with the given zeroth argument. The tests' runner for the
# Windows build (TOLVA_TOOL_RUNNER); wine's own settings (WINEPREFIX, ...)
# come from the environment.
set -eu
zeroth="$1"
tool="$(basename "$2" .exe)"
shift 2
exec wine "$TOLVA_WINDOWS_SPAWN" "$zeroth" "Z:$TOLVA_WINDOWS_TOOLS/$tool.exe" "$@"
