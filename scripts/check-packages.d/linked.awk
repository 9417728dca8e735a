# From a linker's dependency file (-v b=BUILD_DIR), make-style rules "program: input ..." with
# continued lines joined: "input<TAB>linked into program" for each input.
NF > 1 && $1 ~ /:$/ {
  prog = substr($1, 1, length($1) - 1)
  for (i = 2; i <= NF; i++) {
    f = $i
    if (f !~ /^\//) f = b "/" f
    print f "\tlinked into " b "/" prog
  }
}
