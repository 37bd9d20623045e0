"""Retrain model texts in parallel, one single-threaded process per job, then export them.

    /usr/bin/python3 tools/train/retrain.py --all             # every text, types first
    /usr/bin/python3 tools/train/retrain.py B_96              # one model (resumes its checkpoint)
    /usr/bin/python3 tools/train/retrain.py --all --restart-variants  # variants afresh from the new types

A variant waits until the type it starts from has finished in the same run.
Logs go to tools/train/logs/<name>.log (not committed).
"""
import argparse
import subprocess
import sys
import time
from pathlib import Path

from catalog import MODELS

HERE = Path(__file__).resolve().parent
LOGS = HERE / "logs"


def train_command(name, minutes, restart, rate):
    command = [sys.executable, str(HERE / "train.py"), name]
    if minutes is not None:
        command += ["--minutes", str(minutes)]
    if restart and not MODELS[name].is_type:
        command.append("--restart")
    if rate is not None:
        command += ["--rate", str(rate)]
    return command


def ready(name, pending, running):
    """A model can start once the model it starts from is not waiting or training in this run."""
    start_from = MODELS[name].start_from
    return start_from is None or (start_from not in pending and start_from not in running)


def run_jobs(names, jobs, minutes, restart, rate):
    LOGS.mkdir(exist_ok=True)
    # Types before the variants that start from them, the longest first so the run ends sooner;
    # models of equal length keep the order they were named in.
    pending = sorted(names, key=lambda name: (not MODELS[name].is_type, -(minutes or MODELS[name].minutes)))
    running = {}
    failed = []
    while pending or running:
        for name, process in list(running.items()):
            if process.poll() is not None:
                del running[name]
                if process.returncode != 0:
                    failed.append(name)
                print(f"{name} finished ({process.returncode})", flush=True)
        for name in [n for n in pending if ready(n, pending, running)]:
            if len(running) >= jobs:
                break
            pending.remove(name)
            with open(LOGS / f"{name}.log", "a") as log:
                running[name] = subprocess.Popen(train_command(name, minutes, restart, rate), stdout=log,
                                                 stderr=subprocess.STDOUT, cwd=HERE)
            print(f"{name} started", flush=True)
        time.sleep(2.0)
    return failed


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("names", nargs="*", help="model names, e.g. A_96 R2A3_44N")
    parser.add_argument("--all", action="store_true", help="every model text")
    parser.add_argument("--jobs", type=int, default=4, help="processes at once (one per free core)")
    parser.add_argument("--minutes", type=float, help="per model, instead of each model's budget")
    parser.add_argument("--restart-variants", action="store_true",
                        help="start variants afresh from their type instead of resuming their checkpoints")
    parser.add_argument("--rate", type=float, help="learning rate to resume at, instead of each checkpoint's")
    args = parser.parse_args()
    names = list(MODELS) if args.all else args.names
    unknown = [n for n in names if n not in MODELS]
    if unknown or not names:
        parser.error(f"unknown models: {' '.join(unknown)}" if unknown else "name models or pass --all")
    failed = run_jobs(names, args.jobs, args.minutes, args.restart_variants, args.rate)
    subprocess.run([sys.executable, str(HERE / "export.py"), *[n for n in names if n not in failed]], check=True)
    if failed:
        sys.exit(f"training failed: {' '.join(failed)}")


if __name__ == "__main__":
    main()
