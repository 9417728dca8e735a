# The report, from "package to add<TAB>0 for its own file, else 1<TAB>packages<TAB>file<TAB>
# what needs it" lines, sorted by the first two fields; "~" is the package of a file of no
# package. One report a package to add: a file that needs it, then how many more do, and of
# which packages that come with it.
function files(n) { return n " more " (n == 1 ? "file" : "files") }
function list(s,   n, w, i, out) {
  n = split(s, w, " "); out = w[1]
  for (i = 2; i <= n; i++) out = out (i == n ? " and " : ", ") w[i]
  return out
}
function with_it(s) { return list(s) ", which " (index(substr(s, 2), " ") ? "come" : "comes") " with it" }
function more() {
  if (!own && !extra) return
  if (with == "") print "  (and " files(own) " of it)"
  else print "  (and " files(own + extra) " of " (own ? "it and of " : "") with_it(with) ")"
}
BEGIN { FS = "\t" }
$1 != last {
  more(); last = $1; own = 0; extra = 0; with = ""
  if ($1 == "~") {
    print "check-packages: " $4 " is from no Debian package, but it was " $5; nopkg = 1
  } else {
    split($3, pkg, " ")
    print "check-packages: " $1 " is not installed by scripts/setup, but " $4 " is from " \
          ($2 == 0 ? "it" : pkg[1] ", which comes with it") ", " $5
    add = add " " $1
  }
  next
}
$2 == 0 { own++; next }
{ extra++; split($3, pkg, " "); if (index(with " ", " " pkg[1] " ") == 0) with = with " " pkg[1] }
END {
  more()
  if (add != "") print "check-packages: add " list(add) " to the list in scripts/setup"
  if (nopkg) print "check-packages: take each file of no package from a Debian package of that list"
}
