"""Imported first by every entry point, before numpy and torch load their math libraries.

Training is a long chain of small operations: extra threads only add synchronisation, so one
single-threaded process per core is fastest, and several processes run side by side.
"""
import os

os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")
os.environ.setdefault("OMP_NUM_THREADS", "1")
