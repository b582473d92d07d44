# Sourced by .ci/run, scripts/test.sh and scripts/fuzz-check.sh: each step of a run tells how long
# it took, headed by the name of the script that ran it ($step_teller).
# took SINCE: the time since SINCE (a value of $SECONDS) as minutes:seconds.
took() {
  local s=$((SECONDS - $1))
  printf '%d:%02d' $((s / 60)) $((s % 60))
}
# step NAME COMMAND...: runs the command and tells how long it took, whether it passed or not.
step() {
  local name=$1 since=$SECONDS status=0
  shift
  "$@" || status=$?
  echo "${step_teller:-step}: $name took $(took "$since")$( ((status == 0)) || echo " and FAILED (status $status)")"
  return "$status"
}
