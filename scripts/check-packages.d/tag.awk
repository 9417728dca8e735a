# Puts before each "packages<TAB>file<TAB>what needs it" line of a miss the package to add
# (from -v roots=FILE of roots.awk; "~" for a file of no package) and 0 where the file is of
# that package itself, else 1, for report.awk.
BEGIN {
  FS = "\t"
  while ((getline line < roots) > 0) { t = index(line, "\t"); root[substr(line, 1, t - 1)] = substr(line, t + 1) }
}
{
  split($1, pkg, " "); r = $1 == "no package" ? "~" : root[pkg[1]]
  print r "\t" (r == pkg[1] || r == "~" ? 0 : 1) "\t" $0
}
