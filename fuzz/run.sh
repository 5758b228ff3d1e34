#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz and runs each for a share
# of the given time in seconds (default 60), seeded with the test object files,
# the ELF fixtures, small samples of a reply stream, a connection file and a log configuration,
# and the project and firmware files in fuzz/seeds.
# New inputs are kept in build-fuzz/corpus/<target> for the next run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build="$root/build-fuzz"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQUORLIN_FUZZ=ON -DQUORLIN_WITH_QT=OFF -DQUORLIN_BENCH=OFF >/dev/null
targets=()
for source in "$root"/fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

share=$((seconds / ${#targets[@]}))
[ "$share" -lt 1 ] && share=1
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  case "$target" in
    text_file_fuzz | hex_line_fuzz | srec_line_fuzz)
      # Seeds: the first lines of the real-tool files, behind a chip/reader byte.
      for file in "$root"/tests/data/objfiles/*.{hex,a43,s19,txt}; do
        for selector in 0 1 3 4 6 7; do
          seed="$corpus/seed-$selector-$(basename "$file")"
          [ -e "$seed" ] || { printf "\\x$(printf %02x "$selector")"; head -c 4096 "$file"; } >"$seed"
        done
      done
      ;;
    elf_file_fuzz)
      # Seeds: the ELF fixtures and the refused files behind an MSP430 byte,
      # and the Cortex-M0+ test program behind an MSPM0 byte when the compiler is here.
      for file in "$root"/tests/data/elf/*.{elf,out} "$root"/tests/data/elf/refused/*; do
        seed="$corpus/seed-$(basename "$file")"
        [ -e "$seed" ] || { printf '\x00'; cat "$file"; } >"$seed"
      done
      program="$root/tests/data/elf/cortex_m0"
      if [ ! -e "$corpus/seed-cortex_m0.elf" ] && command -v arm-none-eabi-gcc >/dev/null; then
        arm-none-eabi-gcc -mcpu=cortex-m0plus -mthumb -O2 -g -nostdlib -ffreestanding -T "$program/app.ld" \
          "$program/app.c" -o "$build/cortex_m0.elf"
        { printf '\x01'; cat "$build/cortex_m0.elf"; } >"$corpus/seed-cortex_m0.elf"
      fi
      ;;
    receive_path_fuzz)
      # Seed: a connected channel receiving the reset reply and a progress report.
      [ -e "$corpus/seed-reply" ] || printf '\x81\x07\xff\xc0\x8a\x00\x00\x0d\x00\x00\x02\x00\x06\x00\x3a\x5c\xc0\xff\xff' >"$corpus/seed-reply"
      ;;
    log_config_fuzz)
      [ -e "$corpus/seed-system" ] || printf '[ConfigLog]\r\nEnLog\r\nSystem\r\n[EndCfg]\r\n' >"$corpus/seed-system"
      [ -e "$corpus/seed-customer" ] ||
        printf '[ConfigLog]\r\nEnLog\r\nCustomer\r\nCusDef2\r\nSpcFile=line 3.log\r\n[EndCfg]\r\n' >"$corpus/seed-customer"
      ;;
    project_file_fuzz | firmware_file_fuzz)
      # Seeds: small files that save-project and make-firmware wrote.
      for file in "$root/fuzz/seeds/$target"/*; do
        [ -e "$corpus/seed-$(basename "$file")" ] || cp "$file" "$corpus/seed-$(basename "$file")"
      done
      ;;
    connection_file_fuzz)
      [ -e "$corpus/seed-ini" ] || printf '; ports\r\n[Connection]\r\nTOTDEV=2\r\nDEV1=COM7\r\nDEV2=/dev/ttyUSB0\r\n' >"$corpus/seed-ini"
      ;;
  esac
  echo "== $target (${share}s)"
  log="$build/$target.log"
  if ! "$build/fuzz/$target" -max_total_time="$share" -max_len=65536 -timeout=10 -print_final_stats=1 \
    "$corpus" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz target $target failed; the crashing input is named in the log above"
    exit 1
  fi
  grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$log" || true
done
echo "Fuzzing done: ${#targets[@]} targets, ${seconds}s."
