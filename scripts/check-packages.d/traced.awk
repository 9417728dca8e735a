# From the names of the dynamic loader's logs of a run (LD_DEBUG=files with the audit module
# scripts/exec-log.c), one a line: "file<TAB>what needs it" for every library loaded (one the
# loader only tried is not mapped) and every program started.
#
# A process is known by its id and start time, "PID/START": the loader appends a later
# process that got the same id to the same log. A program is credited by the file it was
# started from (logged by exec-log: for a script the script itself) and by the name the
# loader saw (for a script its interpreter; a name without a slash, found on PATH, is printed
# as "PATH:NAME"). It is named with what started it: the program that its process ran before,
# else the first program of the process that made it (for a script run through env, the
# script).

# The libraries loaded since the last flush, credited to the program last named in the log.
function flush(   i) {
  for (i = 0; i < nlibs; i++) print libs[i] "\tloaded by " prog " (loader log " logfile ")"
  nlibs = 0
}
function started(file, by) { run[++runs] = file; starter[runs] = by; run_log[runs] = logfile }

{
  logfile = $0; prog = "a program"; proc = ""; by = ""
  while ((getline line < logfile) > 0) {
    sub(/^ *[0-9]+:\t/, "", line)
    if (line ~ /^started as process [0-9]+\/[0-9]+ by process [0-9]+\/[0-9]+ from file: \//) {
      # The libraries so far are the program's before, if there was one (with those of the
      # audit module of this one, loaded before this line).
      if (prog != "a program") flush()
      prog = "a program"
      split(line, w, " ")
      proc = w[4]; logged++; file = substr(line, index(line, " from file: ") + 12)
      by = (proc in first) ? last[proc] : "process " w[7]
      if (!(proc in first)) first[proc] = file
      last[proc] = file
      started(file, by)
    } else if (line ~ /^initialize program: /) {
      prog = substr(line, 21); flush()
      if (prog !~ /\//) started("PATH:" prog, by); else if (prog ~ /^\//) started(prog, by)
    } else if (line ~ /^calling init: \//) {
      libs[nlibs++] = substr(line, 15)
    } else if (line ~ /^file=\/.*;  generating link map/) {
      lib = substr(line, 6); sub(/ \[[0-9]+\];.*/, "", lib); libs[nlibs++] = lib
    }
  }
  close(logfile); flush()
}

# One line a program, with what started it where the logs tell.
END {
  if (NR && !logged) {
    print "check-packages: scripts/exec-log.c logged no program in the loader's logs (LD_AUDIT)" > "/dev/stderr"
    exit 2
  }
  for (i = 1; i <= runs; i++) {
    file = run[i]
    if (file in named) continue
    by = starter[i]
    if (by ~ /^process /) { parent = substr(by, 9); by = parent in first ? first[parent] : "" }
    if (!(file in how)) order[++files] = file
    how[file] = "started " (by == "" ? "" : "by " by " ") "in the traced run (loader log " run_log[i] ")"
    if (by != "") named[file] = 1
  }
  for (i = 1; i <= files; i++) print order[i] "\t" how[order[i]]
}
