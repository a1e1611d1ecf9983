#!/usr/bin/env bash
# Writes the program's tabel.conf under the config folder given (the XDG_CONFIG_HOME of a
# benchmark's run): the cluster on 127.0.0.1 at PORT, database DB, the stored account.
#   bench/write_tabel_conf.sh CONFIG_HOME PORT DB
set -euo pipefail
mkdir -p "$1/tabel"
cat >"$1/tabel/tabel.conf" <<CONF
[General]
server=127.0.0.1
port=$2
database=$3
login=wvk
password=wuvbzad
CONF
