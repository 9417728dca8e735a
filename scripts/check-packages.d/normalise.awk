# Each path lexically normalised: "/a/./b//../c" is "/a/c".
{
  n = split($0, part, "/"); m = 0
  for (i = 2; i <= n; i++)
    if (part[i] == "..") { if (m) m-- }
    else if (part[i] != "." && part[i] != "") kept[++m] = part[i]
  s = ""
  for (i = 1; i <= m; i++) s = s "/" kept[i]
  print s == "" ? "/" : s
}
