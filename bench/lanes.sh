# Sourced by the benchmark scripts. run_in_lanes FUNCTION ITEM...: calls FUNCTION ITEM CORES
# for every item. With CORES set to space-separated core lists ("9,10 11,12 13,14"), lane k
# runs items k, k + lanes, ... one after the other on its own cores, the lanes at once;
# without it, one item at a time and CORES empty.
run_in_lanes() {
  local function=$1
  shift
  local items=("$@") core_sets lanes lane i
  read -r -a core_sets <<< "${CORES:-}"
  if [ "${#core_sets[@]}" -eq 0 ]; then
    for i in "${items[@]}"; do "$function" "$i" ""; done
    return
  fi
  lanes=${#core_sets[@]}
  for ((lane = 0; lane < lanes; ++lane)); do
    (
      for ((i = lane; i < ${#items[@]}; i += lanes)); do "$function" "${items[$i]}" "${core_sets[$lane]}"; done
    ) &
  done
  wait
}
