#!/bin/sh
# The manual pages made from the programs' help: each renders without a warning, carries the
# program's version, and holds what its --help says (mcstool's also every command's own help).
set -eu
build=$1
version=$2
for program in korvath-demo mcstool txtpreview make-sample-data; do
  page="$build/man/$program.1"
  test -s "$page" || { echo "no manual page $page"; exit 1; }
  warnings=$(groff -man -ww -z "$page" 2>&1)
  [ -z "$warnings" ] || { echo "$page: $warnings"; exit 1; }
  grep -q "^\.TH .* \"$program $version\"" "$page" || { echo "$page lacks the version $version"; exit 1; }
  grep -q 'show the version and exit' "$page" || { echo "$page lacks the options"; exit 1; }
done
grep -q 'burst' "$build/man/korvath-demo.1" || { echo "korvath-demo.1 lacks the key script"; exit 1; }
for command in info to-png from-png palette screen sheet; do
  grep -q "^\.SS $command\$" "$build/man/mcstool.1" || { echo "mcstool.1 lacks the command $command"; exit 1; }
done
