# From "file<TAB>what needs it<TAB>normalised file<TAB>real file" lines, with -v have=FILE
# (the packages that setup brings in, one a line) and -v owners=FILE (owners.awk): prints
# "packages<TAB>file<TAB>what needs it" for each file of no package that setup brings in,
# "no package" for a file of none, and to -v count=FILE how many packages the files are of.
# Debian 12 has /bin, /lib, /lib64 and /sbin inside /usr; dpkg may know a file by either name.
function other(f) {
  if (f ~ /^\/usr\/(bin|sbin|lib|lib64)\//) return substr(f, 5)
  if (f ~ /^\/(bin|sbin|lib|lib64)\//) return "/usr" f
  return ""
}
function find(f) { return f != "" && (f in owner) ? owner[f] : "" }
BEGIN {
  FS = "\t"
  while ((getline line < have) > 0) installed[line] = 1
  while ((getline line < owners) > 0) {
    t = index(line, "\t"); f = substr(line, t + 1); p = substr(line, 1, t - 1)
    owner[f] = (f in owner) ? owner[f] " " p : p
  }
}
{
  file = $1; by = $2
  o = find($3); if (o == "") o = find($4)
  if (o == "") o = find(other($3)); if (o == "") o = find(other($4))
  if (o == "") { print "no package\t" file "\t" by; next }
  n = split(o, pkg, " "); ok = 0
  for (i = 1; i <= n; i++) { used[pkg[i]] = 1; if (pkg[i] in installed) ok = 1 }
  if (!ok) print o "\t" file "\t" by
}
END { c = 0; for (p in used) c++; print c > count }
