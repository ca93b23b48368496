"""A stand-in for a GoogleTest program: prints the output its case gives and ends with its exit
code; a case that names the arguments prints no output unless it got exactly those.

Usage: fake_gtest.py CASE_JSON [ARGUMENT...]   (CASE_JSON: {"output", "exit", "arguments"})"""
import json
import sys

with open(sys.argv[1], encoding="utf-8") as f:
    case = json.load(f)
if case.get("arguments") is not None and sys.argv[2:] != case["arguments"]:
    print(f"arguments {sys.argv[2:]!r}, not {case['arguments']!r}")
else:
    sys.stdout.write(case["output"])
sys.exit(case["exit"])
