#!/usr/bin/env bash
# Prints the .xlsx reader's and the export's figures side by side with openpyxl (read-only mode)
# and xlsx2csv, on one product workbook made for the run.
#   scripts/xlsx_bench.sh BUILD_DIR [ROWS] [RUNS]     (ROWS 100000, RUNS 5)
# BUILD_DIR holds a Release build with the xlsx_bench target built, for instance:
#   cmake -S . -B ../build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPOS_BUILD_TESTS=OFF
#   cmake --build ../build-bench --target xlsx_bench
# Nothing is written into the checkout: the workbook, the export and every temporary file go to a
# folder of their own that is removed at the end.
set -euo pipefail
if [ $# -lt 1 ]; then
  sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
BENCH=$(cd "$1" && pwd)/bench/xlsx_bench
ROWS=${2:-100000}
RUNS=${3:-5}
if [ ! -x "$BENCH" ]; then
  echo "no $BENCH: build the xlsx_bench target in $1 first" >&2
  exit 2
fi
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
export TMPDIR=$WORK PYTHONDONTWRITEBYTECODE=1
BOOK=$WORK/products.xlsx
"$BENCH" make "$BOOK" "$ROWS"

echo "== reader, in process (best of 5)"
nice "$BENCH" inproc "$BOOK"

echo "== fresh memory on this machine (the first write to a page, then a second one)"
"$BENCH" memory

# Each process once as it is, once with glibc backing its large allocations with huge pages: where
# first writes are dear, the readers that fill memory quickly feel it most.
for TUNABLES in "" "glibc.malloc.hugetlb=1"; do
echo "== whole processes, $RUNS rounds after one warm-up, each round every reader in turn;"
echo "   min / median / max of each figure, and of the ratio to the reader in the same round${TUNABLES:+ (GLIBC_TUNABLES=$TUNABLES)}"
GLIBC_TUNABLES=$TUNABLES /usr/bin/python3 - "$BENCH" "$BOOK" "$RUNS" <<'PY'
import os, statistics, subprocess, sys, time
bench, book, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
openpyxl = ("import sys, openpyxl\n"
            "wb = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
            "n = sum(1 for _ in wb.worksheets[0].iter_rows(values_only=True))\n"
            "print('rows', n)\n")
commands = {
    "reader (xlsx_bench read)": [bench, "read", book],
    "openpyxl read-only": ["/usr/bin/python3", "-c", openpyxl, book],
    "xlsx2csv": ["xlsx2csv", book],
}
reader = "reader (xlsx_bench read)"
inproc = dict(l.split() for l in subprocess.run([bench, "inproc", book], capture_output=True,
                                                  text=True).stdout.splitlines())
inflated = int(inproc["inflated_bytes"])
reader_ms = float(inproc["reader_ms"])

def run(name, cmd):
    start = time.perf_counter()
    p = subprocess.Popen(["nice"] + cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    # Read as it comes (xlsx2csv writes the whole sheet), keep only the reader's few lines.
    keep = []
    for chunk in iter(lambda: p.stdout.read(1 << 16), b""):
        if name == reader:
            keep.append(chunk)
    _, status, usage = os.wait4(p.pid, 0)
    wall = time.perf_counter() - start
    if status != 0:
        sys.exit(f"{name} failed")
    return {"wall": wall * 1000, "cpu": (usage.ru_utime + usage.ru_stime) * 1000,
            "peak": usage.ru_maxrss / 1024}, b"".join(keep).decode()

figures = {name: [] for name in commands}
reader_text = ""
for round_ in range(runs + 1):
    for name, cmd in commands.items():
        f, text = run(name, cmd)
        if round_ == 0:
            continue  # warm-up
        figures[name].append(f)
        if name == reader:
            reader_text = text

def mmm(values, fmt):
    return "/".join(fmt.format(v) for v in (min(values), statistics.median(values), max(values)))

print(f"{'':26s} {'wall ms':>17s}  {'cpu ms':>17s}  {'peak MB':>17s}  {'wall / reader':>17s}  {'cpu / reader':>17s}")
for name, runs_ in figures.items():
    wall = [r["wall"] for r in runs_]
    cpu = [r["cpu"] for r in runs_]
    peak = [r["peak"] for r in runs_]
    wall_ratio = [r["wall"] / o["wall"] for r, o in zip(runs_, figures[reader])]
    cpu_ratio = [r["cpu"] / o["cpu"] for r, o in zip(runs_, figures[reader])]
    print(f"{name:26s} {mmm(wall, '{:.0f}'):>17s}  {mmm(cpu, '{:.0f}'):>17s}  {mmm(peak, '{:.1f}'):>17s}  "
          f"{mmm(wall_ratio, '{:.2f}'):>17s}  {mmm(cpu_ratio, '{:.2f}'):>17s}")
print(f"(reader time: {reader_ms:.0f} ms in process, best of 5; the reader process includes start-up, "
      f"reading the file, one cold parse and exit)")
fields = dict(l.split() for l in reader_text.splitlines())
grown = (int(fields["peak_kb"]) - int(fields["peak_before_parse_kb"])) * 1024
print(f"reader peak memory growth while parsing {grown / 2**20:.1f} MB = "
      f"{grown / inflated:.2f} x the inflated size ({inflated / 2**20:.1f} MB)")
print(f"reader process peak {int(fields['peak_kb']) / 1024:.1f} MB = {int(fields['peak_kb']) * 1024 / inflated:.2f} x the inflated size")
PY
done

echo "== export of $ROWS products (best of 3)"
nice "$BENCH" export "$ROWS"
