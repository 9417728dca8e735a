# The packages of a base system in a dpkg status file: those installed that are required or
# essential. Prints one name a line.
BEGIN { RS = "" }
/(^|\n)Status: install ok installed/ && /(^|\n)(Priority: required|Essential: yes)/ {
  match($0, /(^|\n)Package: [^\n]+/)
  name = substr($0, RSTART, RLENGTH)
  sub(/.*Package: /, "", name)
  print name
}
