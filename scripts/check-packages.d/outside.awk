# Keeps the first "file<TAB>what needs it" line of each file that may come from a package:
# not one of the project (-v r=ROOT/), of the build (-v b=BUILD/), of a temporary folder
# (-v t=TMPDIR/ and /tmp/) or of the kernel's /proc, /sys and /dev.
index($1, r) == 1 || index($1, b) == 1 || index($1, t) == 1 || index($1, "/tmp/") == 1 { next }
$1 ~ /^\/(proc|sys|dev)\// { next }
!seen[$1]++
