# From `ninja -t deps` (-v b=BUILD_DIR): "file<TAB>what needs it" for each dependency of each
# object. Its dependencies are its source (the first C or C++ file among them), the files the
# compiler read for it before the source (a sanitizer's ignore list) and the headers that the
# source included.
function abs(f) { return f ~ /^\// ? f : b "/" f }
function flush(   i, src, how) {
  src = obj
  for (i = 1; i <= n; i++) if (dep[i] ~ /\.(c|cc|cpp|cxx)$/) { src = dep[i]; break }
  how = "read by the compiler for "
  for (i = 1; i <= n; i++)
    if (dep[i] == src) how = "included by "; else print dep[i] "\t" how src
  n = 0
}
/ #deps [0-9]+, deps mtime [0-9]+ \(VALID\)$/ {
  flush(); obj = abs(substr($0, 1, index($0, ": #deps") - 1)); valid = 1; next
}
/ #deps / { flush(); valid = 0; next }
valid && /^    / { dep[++n] = abs($1) }
END { flush() }
