"""Rows of the figures' table in docs/figures.md from a measurer that bench/run-all runs: each
row is written, as a line of JSON, to the file SCRIVLET_FIGURE_ROWS names (a measurer run alone
writes none)."""
import json, os

ROWS = "SCRIVLET_FIGURE_ROWS"


def add(figure, door, floor, ratio):
    path = os.environ.get(ROWS)
    if path:
        with open(path, "a") as rows:
            rows.write(json.dumps([figure, door, floor, ratio]) + "\n")


def read(path):
    if not os.path.exists(path):
        return []
    with open(path) as rows:
        return [json.loads(line) for line in rows if line.strip()]
