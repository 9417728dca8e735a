# From the output of `ldd PROGRAM` (-v p=PROGRAM): "library<TAB>loaded by PROGRAM" for each
# library, a library that ldd did not find as "NAME (not found)".
$2 == "=>" && $3 == "not" { print $1 " (not found)\tloaded by " p; next }
$2 == "=>" && $3 ~ /^\// { print $3 "\tloaded by " p; next }
$1 ~ /^\// { print $1 "\tloaded by " p }
