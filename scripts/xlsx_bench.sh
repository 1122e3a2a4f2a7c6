#!/usr/bin/env bash
# Prints the .xlsx reader's and the export's figures side by side with openpyxl (read-only mode)
# and xlsx2csv, on one 100,000-row product workbook made for the run. Release build in build-bench/.
set -euo pipefail
cd "$(dirname "$0")/.."
ROWS=${1:-100000}
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPOS_BUILD_TESTS=OFF >/dev/null
nice cmake --build build-bench --target xlsx_bench >/dev/null
BENCH=$PWD/build-bench/bench/xlsx_bench
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
BOOK=$WORK/products.xlsx
"$BENCH" make "$BOOK" "$ROWS"

echo "== reader, in process (best of 5)"
nice "$BENCH" inproc "$BOOK"

echo "== fresh memory on this machine (the first write to a page, then a second one)"
"$BENCH" memory

# Each process once as it is, once with glibc backing its large allocations with huge pages: where
# first writes are dear, the readers that fill memory quickly feel it most.
for TUNABLES in "" "glibc.malloc.hugetlb=1"; do
echo "== whole processes (best of 3): wall time and peak memory${TUNABLES:+, every process with GLIBC_TUNABLES=$TUNABLES}"
GLIBC_TUNABLES=$TUNABLES /usr/bin/python3 - "$BENCH" "$BOOK" <<'PY'
import os, subprocess, sys, time
bench, book = sys.argv[1], sys.argv[2]
openpyxl = ("import sys, openpyxl\n"
            "wb = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
            "n = sum(1 for _ in wb.worksheets[0].iter_rows(values_only=True))\n"
            "print('rows', n)\n")
runs = {
    "reader (xlsx_bench read)": [bench, "read", book],
    "openpyxl read-only": ["/usr/bin/python3", "-c", openpyxl, book],
    "xlsx2csv": ["xlsx2csv", book],
}
inproc = dict(l.split() for l in subprocess.run([bench, "inproc", book], capture_output=True,
                                                  text=True).stdout.splitlines())
inflated = int(inproc["inflated_bytes"])
reader_ms = float(inproc["reader_ms"])
results = {}
for name, cmd in runs.items():
    best = None
    for _ in range(3):
        start = time.perf_counter()
        with open(os.devnull, "w") as null:
            p = subprocess.Popen(["nice"] + cmd, stdout=subprocess.PIPE if name.startswith("reader") else null)
            text = p.stdout.read().decode() if p.stdout else ""
            _, status, usage = os.wait4(p.pid, 0)
        wall = time.perf_counter() - start
        if status != 0:
            sys.exit(f"{name} failed")
        if best is None or wall < best[0]:
            best = (wall, usage.ru_maxrss, text)
    results[name] = best
ours = results["reader (xlsx_bench read)"]
print(f"{'':28s} {'wall':>8s}     {'peak':>12s}  {'/ reader process':>16s}  {'/ reader time':>13s}")
for name, (wall, rss, _) in results.items():
    print(f"{name:28s} {wall * 1000:8.0f} ms  {rss / 1024:7.1f} MB  {wall / ours[0]:16.1f}  "
          f"{wall * 1000 / reader_ms:13.1f}")
print(f"(reader time: {reader_ms:.0f} ms in process, best of 5; the reader process includes start-up, "
      f"reading the file, one cold parse and exit)")
fields = dict(l.split() for l in ours[2].splitlines())
grown = (int(fields["peak_kb"]) - int(fields["peak_before_parse_kb"])) * 1024
print(f"reader peak memory growth while parsing {grown / 2**20:.1f} MB = "
      f"{grown / inflated:.2f} x the inflated size ({inflated / 2**20:.1f} MB)")
print(f"reader process peak {int(fields['peak_kb']) / 1024:.1f} MB = {int(fields['peak_kb']) * 1024 / inflated:.2f} x the inflated size")
PY
done

echo "== export of $ROWS products (best of 3)"
nice "$BENCH" export "$ROWS"
