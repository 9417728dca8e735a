# From dpkg's file lists (/var/lib/dpkg/info/PACKAGE[:ARCH].list): "package<TAB>file" for
# each file of each package.
FNR == 1 { pkg = FILENAME; sub(/.*\//, "", pkg); sub(/\.list$/, "", pkg); sub(/:.*/, "", pkg) }
{ print pkg "\t" $0 }
