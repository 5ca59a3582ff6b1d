#!/bin/sh
# Writes a help2man include file with a COMMANDS section: each subcommand's own --help, as the
# program prints it. Usage: command_sections.sh PROGRAM OUT COMMAND...
set -eu
program=$1
out=$2
shift 2
{
  echo "[COMMANDS]"
  for command in "$@"; do
    echo ".SS $command"
    echo ".nf"
    "$program" help "$command" | sed -e 's/\\/\\e/g' -e "s/^[.']/\\\\\\&&/"
    echo ".fi"
  done
} > "$out.tmp"
mv "$out.tmp" "$out"
