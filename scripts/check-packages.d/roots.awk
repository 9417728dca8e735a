# Which package to add to the list for each missing package, so that the advice is one
# package for what comes with it. Reads the installed packages, one a line:
# "status<TAB>package<TAB>pre-depends<TAB>depends<TAB>provides" (dpkg-query). With
#   -v have=FILE     the packages that the checked list brings in,
#   -v missed=FILE   the missing packages,
#   -v listed=FILE   the list of scripts/setup (the one checked may be another),
#   -v manual=FILE   the packages installed by hand (apt-mark showmanual),
# one name a line, prints "missing package<TAB>package to add" for each missing one.
#
# What a package brings in: each installed package that it depends on and that the checked
# list does not bring in (each installed one of a choice, or that provides the name), and
# theirs. The package to add is, first, one of the list of scripts/setup that brings the
# missing one in; else one installed by hand that does; else a missing package that does
# (itself at least). Within each of these the one that brings in most of what is still
# unnamed goes first, of two alike the one that brings in less besides.
function read_set(file, set,   line) { while ((getline line < file) > 0) set[line] = 1; close(file) }
function read_list(file, list,   line, n) {
  while ((getline line < file) > 0) list[++n] = line
  close(file); return n
}
# The installed packages that satisfy a Depends field, each name once, after a space.
function satisfying(field,   clauses, alts, i, j, k, a, name, out, got) {
  k = split(field, clauses, ",")
  for (i = 1; i <= k; i++) {
    a = split(clauses[i], alts, "|")
    for (j = 1; j <= a; j++) {
      name = alts[j]; sub(/\(.*/, "", name); gsub(/ /, "", name); sub(/:.*/, "", name)
      if ((name in installed) && !(name in got)) { got[name] = 1; out = out " " name }
      if (name in providers) out = out providers[name]
    }
  }
  return out
}
# What candidate c brings in: the size of its closure, and the missing packages in it.
function closure(c,   queue, head, tail, seen, x, d, k, j) {
  queue[1] = c; seen[c] = 1; head = 1; tail = 1; size[c] = 0; brings[c] = ""
  while (head <= tail) {
    x = queue[head++]; size[c]++
    if (x in missing) brings[c] = brings[c] " " x
    k = split(deps[x], d, " ")
    for (j = 1; j <= k; j++)
      if (!(d[j] in seen) && !(d[j] in have_set)) { seen[d[j]] = 1; queue[++tail] = d[j] }
  }
}
# Names the package to add for each still unnamed missing package that a candidate of tier
# t brings in, the candidates best first, until none brings in an unnamed one.
function name_from(t,   i, c, best, most, count, k, j, d) {
  for (;;) {
    best = ""; most = 0
    for (i = 1; i <= ncand[t]; i++) {
      c = cand[t, i]; count = 0
      k = split(brings[c], d, " ")
      for (j = 1; j <= k; j++) if (!(d[j] in root)) count++
      if (count > most || (count == most && count > 0 && size[c] < size[best])) { best = c; most = count }
    }
    if (best == "") return
    k = split(brings[best], d, " ")
    for (j = 1; j <= k; j++) if (!(d[j] in root)) root[d[j]] = best
  }
}
# A candidate of tier t: installed, not brought in by the checked list, named once.
function add_candidate(t, c) {
  if ((c in is_cand) || (c in have_set) || (t < 3 && !(c in installed))) return
  is_cand[c] = 1; cand[t, ++ncand[t]] = c
}
BEGIN { FS = "\t" }
$1 ~ /^ii/ {
  installed[$2] = 1; field[$2] = $3 "," $4
  k = split($5, p, ",")
  for (i = 1; i <= k; i++) {
    name = p[i]; sub(/\(.*/, "", name); gsub(/ /, "", name)
    if (name != "" && index(providers[name] " ", " " $2 " ") == 0) providers[name] = providers[name] " " $2
  }
}
END {
  for (x in field) deps[x] = satisfying(field[x])
  read_set(have, have_set)
  n = read_list(missed, miss)
  for (i = 1; i <= n; i++) missing[miss[i]] = 1
  k = read_list(listed, on_list); for (i = 1; i <= k; i++) add_candidate(1, on_list[i])
  k = read_list(manual, by_hand); for (i = 1; i <= k; i++) add_candidate(2, by_hand[i])
  for (i = 1; i <= n; i++) add_candidate(3, miss[i])
  for (t = 1; t <= 3; t++) for (i = 1; i <= ncand[t]; i++) closure(cand[t, i])
  for (t = 1; t <= 3; t++) name_from(t)
  for (i = 1; i <= n; i++) print miss[i] "\t" root[miss[i]]
}
