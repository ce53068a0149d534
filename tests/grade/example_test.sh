#!/usr/bin/env bash
# The grading example (examples/grading) graded as its README says: the
# table is the one the example expects, byte for byte, and the report shows
# the pictures of each failing student (expected, actual, difference).
#
#   example_test.sh SKORN_GRADE SOURCE_DIR
set -euo pipefail
grade=$1 example=$2/examples/grading
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$example"
LC_ALL=C "$grade" --solution solution.cpp --script paddle.txt --out "$work/out" students >"$work/table"
diff -u expected-grades.tsv "$work/out/grades.tsv"
fails=$(grep -c $'\tFAIL\t' expected-grades.tsv)
[ "$(grep -o 'data:image/png;base64' "$work/out/report.html" | wc -l)" = $((fails * 3)) ] ||
  { echo "report.html does not show three pictures for each of the $fails failing students"; exit 1; }
[ "$(grep -c '<testcase ' "$work/out/junit.xml")" = $(( $(grep -c . expected-grades.tsv) * 2 - 2 )) ] ||
  { echo "junit.xml lacks a test case for a student's script or waiting"; cat "$work/out/junit.xml"; exit 1; }
echo "the example class graded as expected"
