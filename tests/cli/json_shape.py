#!/usr/bin/env python3
"""Checks a --json document on stdin against the shape of its command.

Usage: json_shape.py SHAPE [EXPRESSION]
The whole input must be one JSON document of that shape (keys, types, counts);
EXPRESSION, when given, is Python over the document `d` that must hold.
Exit 0 when it does, 1 with the first mismatch on stderr."""
import json
import sys

NUM = "number"  # int or float, not bool


def nullable(t):
    return ("nullable", t)


def obj(fields):
    return ("object", fields)


def arr(item, count=None):
    return ("array", item, count)


def check(value, shape, where):
    if isinstance(shape, tuple) and shape[0] == "nullable":
        return None if value is None else check(value, shape[1], where)
    if shape == NUM:
        ok = isinstance(value, (int, float)) and not isinstance(value, bool)
    elif shape in (str, bool, int):
        ok = isinstance(value, shape) and (shape is bool or not isinstance(value, bool))
    elif shape[0] == "object":
        if not isinstance(value, dict):
            return f"{where}: not an object"
        if set(value) != set(shape[1]):
            return f"{where}: keys {sorted(value)} instead of {sorted(shape[1])}"
        for key, sub in shape[1].items():
            problem = check(value[key], sub, f"{where}.{key}")
            if problem:
                return problem
        return None
    elif shape[0] == "array":
        if not isinstance(value, list):
            return f"{where}: not an array"
        if shape[2] is not None and len(value) != shape[2]:
            return f"{where}: {len(value)} items instead of {shape[2]}"
        for i, item in enumerate(value):
            problem = check(item, shape[1], f"{where}[{i}]")
            if problem:
                return problem
        return None
    else:
        return f"{where}: unknown shape {shape!r}"
    return None if ok else f"{where}: {value!r} is not {getattr(shape, '__name__', shape)}"


DIFFERENCE = obj({"section": str, "key": str, "a": nullable(str), "b": nullable(str)})

SHAPES = {
    "version": obj({"program": str, "version": str}),
    "status": obj({
        "version": str, "current": NUM, "battery": NUM, "temperature": NUM, "errors": int,
        "channels": arr(obj({"channel": int, "name": nullable(str), "on": bool, "current": nullable(NUM),
                             "fault": nullable(str)}), 34),
        "inputs": arr(bool, 11),
        "can_inputs": arr(bool, 32),
    }),
    "diag": arr(obj({"channel": int, "short": int, "trip": nullable(int), "trip_level": nullable(NUM),
                     "low_current": nullable(int)}), 34),
    "errors": arr(obj({"entry": int, "file": str, "line": int, "count": int, "data_length": int,
                       "data": arr(int)})),
    "setup": obj({"serial": int, "week": int, "year": int, "hardware": int}),
    "calibration": arr(obj({"channel": int, "current": nullable(NUM), "ratio": nullable(int),
                            "ad": nullable(int), "offset": nullable(int)}), 18),
    "ping": obj({"sent": int, "ok": int, "wrong": int, "lost": int, "checksum_errors": int,
                 "min_ms": nullable(NUM), "avg_ms": nullable(NUM), "max_ms": nullable(NUM),
                 "pings": arr(obj({"ping": int, "result": str, "bytes": int, "ms": nullable(NUM)}))}),
    "differences": arr(DIFFERENCE),
    "history": arr(obj({"time": str, "unit": str, "serial": nullable(str), "reason": str, "path": str})),
    "list": arr(str),
}


def main():
    shape = SHAPES[sys.argv[1]]
    try:
        d = json.loads(sys.stdin.read())
    except ValueError as e:
        print(f"not one JSON document: {e}", file=sys.stderr)
        return 1
    problem = check(d, shape, sys.argv[1])
    if problem:
        print(problem, file=sys.stderr)
        return 1
    if len(sys.argv) > 2 and not eval(sys.argv[2], {}, {"d": d}):
        print(f"does not hold: {sys.argv[2]}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
