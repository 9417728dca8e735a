# The packages that a simulated `apt-get install` would unpack, one name a line.
$1 == "Inst" { sub(/:.*/, "", $2); print $2 }
