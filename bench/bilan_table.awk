# The per-pupil table of zedix-bilan, in awk, for the benchmark: over the files of a
# class folder given as arguments, for each file its level (line 2), the number of
# recognised result lines, the date of the last one, the mean points of the last
# five, the best game and the levels gained (each level from 1 to 8 passed by a
# game of 10 points or more, counted once).
function flush() {
  if (name == "") return
  n = games < 5 ? games : 5
  sum = 0
  for (i = 0; i < n; i++) sum += last[(games - 1 - i) % 5]
  printf "%s\t%s\t%d\t%s\t%s\t%s\t%d\n", name, level, games, lastdate, n ? sprintf("%.1f", sum / n) : "", games ? best : "", won
}
FNR == 1 { flush(); name = FILENAME; sub(/.*\//, "", name); level = ""; games = 0; lastdate = ""; best = 0; won = 0; split("", passed); next }
FNR == 2 { level = ($0 == "9") ? "fini" : $0; next }  # past the last level: "fini", as the report says
/^[0-9]+-[0-9]+-[0-9][0-9] -> Niveau -?[0-9]+\. Nombres -?[0-9]+ à -?[0-9]+ : [0-9]+ point\(s\)\.$/ {
  split($1, d, "-")
  points = $(NF - 1)
  last[games % 5] = points
  games++
  lastdate = sprintf("20%s-%02d-%02d", d[3], d[2], d[1])
  if (games == 1 || points + 0 > best) best = points + 0
  played = $4; sub(/\.$/, "", played)
  if (points + 0 >= 10 && played + 0 >= 1 && played + 0 <= 8 && !(played in passed)) { passed[played] = 1; won++ }
}
END { flush() }
