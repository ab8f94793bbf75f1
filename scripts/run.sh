#!/usr/bin/env bash
# The main job: installs what is needed, builds, and opens the qxsql shell on
# a small demo encrypted database (made on the first run).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
PASSWORD=${TAVO_PACKAGE_PASSWORD:-738196}
DEMO=build/demo/demo.db3
if [ ! -f "$DEMO" ]; then
  mkdir -p build/demo
  build/bin/qxsql --password "$PASSWORD" "$DEMO" \
    "create table FILES(DESTDIR text, DESTNAME text, FLAGS text, ATTRIBS text, COMPONENTS text, FILE blob)" \
    "insert into FILES (DESTDIR, DESTNAME, FILE) values ('{app}\\Lumar', 'Lumar.chm', Compress('demo help')), ('{app}\\Lumar\\Txt', 'readme.txt', Compress('demo text'))"
fi
echo "Demo database: $DEMO (encrypted). Type SQL, or .help; end with Ctrl-D."
exec build/bin/qxsql --password "$PASSWORD" "$DEMO" "$@"
