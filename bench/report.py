#!/usr/bin/env python3
"""Prints the benchmark table from the runs that run-bench.sh recorded.

  report.py RUNS JOBS

RUNS has one line per run, tab-separated: job, tool, round, seconds, peak KiB, output bytes,
status (ok, failed or skipped) and a note. JOBS has one line per job: job, title. Every job
is compared with its velmoz-batch row; only medians over the rounds are shown, never single
times, and the peak memory is the largest over the rounds.
"""
import csv
import statistics
import sys

REFERENCE = "velmoz-batch"


def read_tsv(path):
    with open(path, newline="") as f:
        return [row for row in csv.reader(f, delimiter="\t") if row]


def summarise(runs):
    """Groups the runs by job and tool, both in the order they first ran."""
    jobs = {}
    for job, tool, _round, seconds, peak_kib, out_bytes, status, note in runs:
        entry = jobs.setdefault(job, {}).setdefault(
            tool, {"seconds": [], "peak": [], "bytes": [], "failed": 0, "skipped": False, "note": ""})
        entry["note"] = entry["note"] or note
        if status == "ok":
            entry["seconds"].append(float(seconds))
            entry["peak"].append(int(peak_kib))
            entry["bytes"].append(int(out_bytes))
        elif status == "skipped":
            entry["skipped"] = True
        else:
            entry["failed"] += 1
    return jobs


def cells(tool, entry, reference_median):
    if entry["skipped"] or not entry["seconds"]:
        blank = "n/a" if entry["skipped"] else "failed"
        return [tool, blank, "", "", "", entry["note"]]
    median = statistics.median(entry["seconds"])
    ratio = f"{median / reference_median:.2f}" if reference_median else "n/a"
    note = entry["note"]
    if entry["failed"]:
        note = f"failed in {entry['failed']} round(s); {note}".rstrip("; ")
    return [tool, f"{median:.2f}", ratio, f"{max(entry['peak']) / 1024:.0f}",
            f"{statistics.median(entry['bytes']) / 2**20:.2f}", note]


def print_table(jobs, titles):
    header = ["tool", "median s", "x velmoz", "peak MiB", "output MiB", "note"]
    for job, tools in jobs.items():
        reference = tools.get(REFERENCE)
        reference_median = (statistics.median(reference["seconds"])
                            if reference and reference["seconds"] else None)
        # Tools that could not run go last, whenever their row was recorded.
        ordered = sorted(tools.items(), key=lambda item: item[1]["skipped"])
        rows = [header] + [cells(tool, entry, reference_median) for tool, entry in ordered]
        widths = [max(len(row[i]) for row in rows) for i in range(len(header) - 1)]
        print(f"\n{job}  {titles.get(job, '')}")
        for row in rows:
            # Text columns to the left, numbers to the right; the note runs on unpadded.
            line = [row[0].ljust(widths[0])] + [c.rjust(w) for c, w in zip(row[1:-1], widths[1:])]
            print("  " + "  ".join(line) + ("  " + row[-1] if row[-1] else ""))


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__)
    runs, jobs = argv
    titles = {job: title for job, title in read_tsv(jobs)}
    summary = summarise(read_tsv(runs))
    # Jobs in the order they are declared, not the order their first line was recorded in.
    print_table({job: summary[job] for job in titles if job in summary}, titles)
    print("\nx velmoz: the tool's median time over velmoz-batch's in the same job "
          "(above 1 is slower than velmoz-batch).")


if __name__ == "__main__":
    main(sys.argv[1:])
