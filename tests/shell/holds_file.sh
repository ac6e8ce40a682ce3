# holds_file PID PATH: true when process PID has PATH open.
# The links are read one by one: "ls -l /proc/PID/fd | grep -q" fails at random under pipefail,
# since grep stops at the first match and ls then dies of the broken pipe.
holds_file() {
  local fd
  for fd in "/proc/$1/fd/"*; do
    [ "$(readlink "$fd" 2>/dev/null)" = "$2" ] && return 0
  done
  return 1
}

# wait_until_held PID PATH: waits up to 60 s for PID to open PATH; false if it ends or never does.
wait_until_held() {
  local _
  for _ in $(seq 1 600); do
    holds_file "$1" "$2" && return 0
    kill -0 "$1" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
