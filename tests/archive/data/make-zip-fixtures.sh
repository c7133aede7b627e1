#!/usr/bin/env bash
# Rebuilds the standard ZIP fixtures with Info-ZIP zip and Python's zipfile.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src/sub"
printf 'hello from info-zip\n' > "$work/src/a.txt"
cp b.txt "$work/src/sub/b.txt"
(cd "$work/src" && zip -q -0 ../zip_stored.zip a.txt sub/b.txt &&
    zip -q -1 ../zip_deflated.zip a.txt sub/b.txt && echo "archive comment" | zip -q -z ../zip_deflated.zip)
{ printf 'PREFIXDATA-123456789'; cat "$work/zip_stored.zip"; } > "$work/zip_prefixed.zip"
python3 - "$work" <<'PY'
import sys, zipfile
w = sys.argv[1]
b = open('b.txt').read()
with zipfile.ZipFile(w + '/py_stored.zip', 'w', zipfile.ZIP_STORED) as z:
    z.writestr('a.txt', 'hello from python\n'); z.writestr('sub/b.txt', b)
with zipfile.ZipFile(w + '/py_deflated.zip', 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('a.txt', 'hello from python\n'); z.writestr('sub/b.txt', b); z.comment = b'python comment'
open(w + '/py_prefixed.zip', 'wb').write(b'#!prefix script\n' * 4)
with zipfile.ZipFile(w + '/py_prefixed.zip', 'a', zipfile.ZIP_DEFLATED) as z:
    z.writestr('a.txt', 'hello from python\n'); z.writestr('sub/b.txt', b)
PY
cp "$work"/*.zip .
