#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (in build-sanitize/, with AddressSanitizer and
# UndefinedBehaviorSanitizer, see tools/configure-sanitized.sh) and runs each for the given number of
# seconds, at most FUZZ_JOBS (default 4) at once, starting from the committed seeds. New inputs go to
# build-sanitize/fuzz-corpus/<target>/, findings to build-sanitize/fuzz-findings/<target>/; the
# script prints each target's executions and findings, and exits non-zero when any target found one.
# Usage: tools/run-fuzz.sh <seconds> [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:?usage: tools/run-fuzz.sh <seconds> [target...]}
shift
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(rect_record style_record label_record units_record text_record image_record index_record
           field_value layer_file workspace_file geometry_arc geometry_line geometry_polygon geometry_polyline
           geometry_polypolygon geometry_polypolyline geometry_advpolygon geometry_polyadvpolygon geometry_chord
           geometry_pie geometry_spline geometry_arc_double geometry_line_double geometry_polygon_double
           geometry_polyline_double geometry_polypolygon_double geometry_polypolyline_double geometry_advpolygon_double
           geometry_polyadvpolygon_double geometry_chord_double geometry_pie_double geometry_spline_double nmea_sentence nmea_field_list logger_reply gps_log ntrip_reply bmp_decode image_detect
           table_geometry table_field_list table_rows table_looks copy_rows)
fi
parallel=${FUZZ_JOBS:-4}
bash tools/configure-sanitized.sh > /dev/null
cmake --build build-sanitize -j "${JOBS:-$(nproc)}" --target "${targets[@]/#/fuzz_}"
source tools/sanitizer/options.sh "$root"
# The targets that import write their files into a scratch folder under TMPDIR; on a disk every run
# waits for SQLite's syncs, on tmpfs it does not, which triples the runs a minute.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
out=build-sanitize/fuzz-logs
mkdir -p "$out"
run() {
  local t=$1
  local corpora=("build-sanitize/fuzz-corpus/$t")
  [ -d "fuzz/corpus/$t" ] && corpora+=("fuzz/corpus/$t")
  case "$t" in nmea_*|logger_reply|gps_log) corpora+=("tests/data/nmea") ;; esac
  case "$t" in bmp_decode|image_detect) corpora+=("tests/data/bmpsuite/g" "tests/data/bmpsuite/b") ;; esac
  mkdir -p "build-sanitize/fuzz-corpus/$t" "build-sanitize/fuzz-findings/$t"
  # The receiver logs among the seeds are up to 180 KB; left to themselves they set the largest input,
  # and a run of the sentence targets then reads thousands of lines (9 runs a second). Sentences are
  # at most 82 characters: a few kilobytes hold dozens of lines, and the logs' openings seed them.
  local limit=()
  case "$t" in nmea_*|logger_reply) limit=(-max_len=4096) ;; gps_log) limit=(-max_len=16384) ;; esac
  QT_QPA_PLATFORM=offscreen "build-sanitize/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 "${limit[@]}" \
    -print_final_stats=1 -artifact_prefix="build-sanitize/fuzz-findings/$t/" \
    "${corpora[@]}" > "$out/$t.log" 2>&1 || true
}
running=0
for t in "${targets[@]}"; do
  run "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true
status=0
printf '%-16s %14s %9s\n' target executions findings
for t in "${targets[@]}"; do
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/$t.log" | grep -o '[0-9]*$' | tail -n1 || true)
  found=$(find "build-sanitize/fuzz-findings/$t" -type f | wc -l)
  printf '%-16s %14s %9s\n' "$t" "${runs:-?}" "$found"
  # A target that found something, or that never got to its final statistics, fails the run.
  if [ "$found" -ne 0 ] || ! [[ "$runs" =~ ^[0-9]+$ ]]; then status=1; fi
done
exit $status
