#!/usr/bin/env bash
# Makes old_store.mdb: a database file as the program made it before jobs kept their direction
# options (Rohrdaten without the columns Rechts and GegenUhrzeigersinn), with one saved job.
# Usage: make_old_store.sh [output file]; needs the sqlite3 tool.
set -euo pipefail
out="${1:-$(dirname "$0")/old_store.mdb}"
rm -f "$out"
cols='"Nr" REAL, "X" REAL, "Y" REAL, "Z" REAL, "XA" REAL, "YA" REAL, "ZA" REAL, "blxyz" REAL,
  "bw" REAL, "vw" REAL, "vwa" REAL, "m" REAL, "mzb" REAL, "biegeradius" REAL, "rohrdurch" REAL,
  "streckung" REAL, "notizen" TEXT, "XX" REAL, "XY" REAL, "EX" REAL, "EY" REAL, "SX" REAL,
  "SY" REAL'
corners=""
for k in 1 2 3 4 5 6 7 8; do corners="$corners, \"p${k}x\" REAL, \"p${k}y\" REAL, \"p${k}z\" REAL"; done
sqlite3 "$out" <<SQL
BEGIN;
CREATE TABLE [Koordinaten] ($cols);
CREATE TABLE [Rohrdaten] ("Auftrag" TEXT, "Absolut" INTEGER DEFAULT 0);
INSERT INTO [Rohrdaten] ("Absolut") VALUES (1);
CREATE TABLE [Maschine] ("name" TEXT$corners);
INSERT INTO [Koordinaten] ("Nr", "X", "Y", "Z", "biegeradius", "rohrdurch", "streckung")
  VALUES (1, 100, 0, 0, 40, 12, 0), (2, 0, 100, 0, 40, 12, 0), (3, 0, 0, 100, 40, 12, 0);
INSERT INTO [Rohrdaten] ("Auftrag") VALUES ('Alt 1');
CREATE TABLE [Alt 1] AS SELECT * FROM [Koordinaten];
DELETE FROM [Koordinaten];
COMMIT;
SQL
