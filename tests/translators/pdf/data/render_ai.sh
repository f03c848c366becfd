#!/bin/sh
# Renders an exported Illustrator file with Ghostscript at 144 dpi on a 300 x 200 point
# page, the operators supplied by ai_shim.ps: render_ai.sh file.ai out.png
here=$(cd "$(dirname "$0")" && pwd)
exec gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pnggray -r144 -dDEVICEWIDTHPOINTS=300 \
    -dDEVICEHEIGHTPOINTS=200 -dFIXEDMEDIA -sOutputFile="$2" "$here/ai_shim.ps" "$1"
