#!/bin/sh
# The manual pages made from the programs' help: each renders without a warning, carries the program's
# version and an EXIT STATUS section as man shows it, and lists exactly the options its --help lists
# (mcstool's page also every command's own help and options).
set -eu
build=$1
version=$2
binary() {
  case $1 in
    korvath-demo) echo "$build/korvath-demo/korvath-demo" ;;
    mcstool) echo "$build/tools/mcstool/mcstool" ;;
    txtpreview) echo "$build/tools/txtpreview/txtpreview" ;;
    make-sample-data) echo "$build/tools/fighter/make-sample-data" ;;
    font_generator) echo "$build/text/font_generator" ;;
  esac
}
# The long options at the start of a line: the option column of --help, and of the page as man shows it.
options() { grep -oE '^ +(-[a-zA-Z], ?)?--[a-z][a-z0-9-]*' | grep -oE -- '--[a-z][a-z0-9-]*' | sort -u; }
commands="info to-png from-png palette screen sheet"

for program in korvath-demo mcstool txtpreview make-sample-data font_generator; do
  page="$build/man/$program.1"
  test -s "$page" || { echo "no manual page $page"; exit 1; }
  warnings=$(groff -man -ww -z "$page" 2>&1)
  [ -z "$warnings" ] || { echo "$page: $warnings"; exit 1; }
  grep -q "^\.TH .* \"$program $version\"" "$page" || { echo "$page lacks the version $version"; exit 1; }
  shown=$(MANWIDTH=120 man -l "$page" 2>/dev/null)
  echo "$shown" | grep -q '^EXIT STATUS$' || { echo "$page has no EXIT STATUS section"; exit 1; }
  helped=$("$(binary "$program")" --help)
  if [ "$program" = mcstool ]; then
    for command in $commands; do helped="$helped
$("$(binary mcstool)" help "$command")"; done
  fi
  in_help=$(echo "$helped" | options)
  in_page=$(echo "$shown" | options)
  [ "$in_help" = "$in_page" ] || {
    echo "$page lists other options than --help:"
    echo "--help: $(echo $in_help)"
    echo "page:   $(echo $in_page)"
    exit 1
  }
done
grep -q 'burst' "$build/man/korvath-demo.1" || { echo "korvath-demo.1 lacks the key script"; exit 1; }
for command in $commands; do
  grep -q "^\.SS $command\$" "$build/man/mcstool.1" || { echo "mcstool.1 lacks the command $command"; exit 1; }
done
echo "manual pages: every program's page holds its options and its exit status"
