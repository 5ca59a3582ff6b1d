# What the package tests share, sourced by each: failing with a word, a command's output shown only when
# it fails, and the README's program taken from its fenced blocks.
fail() { echo "$*"; exit 1; }
run_logged() {  # run_logged LOG COMMAND...: the command's output only when it fails
  log=$1
  shift
  "$@" > "$log" 2>&1 || { cat "$log"; fail "failed: $*"; }
}

# A fenced block after its mark: extract FILE MARK.
extract() {
  awk -v mark="$2" '$0 == mark { on = 1; next }
                    on && !code && /^```/ { code = 1; next }
                    code && /^```/ { exit }
                    code { print }' "$1"
}

# The README's program and its CMakeLists.txt into the folder: readme_program README FOLDER.
readme_program() {
  mkdir -p "$2"
  extract "$1" "<!-- use-the-library: hello.cpp -->" > "$2/hello.cpp"
  extract "$1" "<!-- use-the-library: CMakeLists.txt -->" > "$2/CMakeLists.txt"
}
