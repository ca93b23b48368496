"""The fault sweep: every library function made to fail in every way the local library can."""
from __future__ import annotations

import dataclasses
import json
from pathlib import Path

from cases import ARGS, ASK2, F11, F21, FAILURES, LIB, NOT_LOADED, NOTHING, Box, Case, err

MESSAGE = "<the fault's message>"  # stands for the planned failure's own message
CRASHED = "<the crash report>"  # stands for the report naming the crashing function
NO_FUNCTION = "<no such export>"  # stands for the loader's words for the missing export
ACCESS_VIOLATION = 0xC0000005


@dataclasses.dataclass(frozen=True)
class Outcome:
    boxes: tuple[Box, ...]
    viewers: tuple[str, ...] = ()
    files: tuple[tuple[str, bytes], ...] = ()
    exit_code: int = 0


def crash_report(fn: str) -> str:
    """The fetch procedure's report of an access violation inside export fn."""
    return (f"Function: GetVornArchiveImage\r\nNumber: {ACCESS_VIOLATION - 2**32}\r\n"
            f"Description: {LIB}{FAILURES['CrashedIn']}{fn}.")


def crashed(*files: tuple[str, bytes]) -> Outcome:
    """The library faulted: the report alone, then the process ends with the fault's code."""
    return Outcome((err(CRASHED),), (), files, ACCESS_VIOLATION)


def nothing(*messages: str) -> Outcome:
    """Nothing downloaded: the library's messages, then the notice."""
    return Outcome(tuple(err(m) for m in messages) + (NOTHING,))


def only_11(*messages: str) -> Outcome:
    """Document 102 gave nothing, document 101 its one file, which opens without a question."""
    return Outcome(tuple(err(m) for m in messages), (r"{temp}\VORN_11.tif",), (F11,))


NORMAL = Outcome((ASK2,), (r"{temp}\VORN_21.TIF", r"{temp}\VORN_11.tif"), (F21, F11))
NO_SERVER = "No archive server has been set."
NOT_CONNECTED_SILENT = nothing()  # Login's own failure has no box
NOT_LOGGED_ON = "Not logged on to the archive server."
BAD_ARCHIVE = "Invalid archive handle."
BAD_DOCUMENT = "Invalid document handle."
LISTING_FAILS = {"vorndmsListDocData.Result": "-5",
                 "vorndmsListDocData.Message": "The listing is not available.",
                 "vorndmsListDocData.Count": "1"}

# A planned result replaces the call's work ("does nothing but return it"); a reply without NUL
# lets the work happen. Functions without a reply buffer have no NUL to leave out.
WAYS = {
    "negative": {"Result": "-7", "Message": "Planned failure of {fn}."},
    "zero": {"Result": "0"},
    "positive": {"Result": "5"},
    "no NUL": {"NoNul": "1"},
    "export missing": None,
    "crash": {"Crash": "1"},
}
FAILING = [way for way in WAYS if way != "crash"]


def library_functions() -> dict[str, bool]:
    """The exports, each with whether it takes a reply buffer, from the list the build reads."""
    listed = json.loads((Path(__file__).resolve().parents[2] / "archive" / "functions.json")
                        .read_text("utf-8"))
    return {listed["prefix"] + fn["name"]: fn.get("reply", False) for fn in listed["functions"]}


FUNCTIONS = library_functions()
NO_REPLY_BUFFER = {fn for fn, reply in FUNCTIONS.items() if not reply}


@dataclasses.dataclass(frozen=True, eq=False)
class Scope:
    name: str
    calls: dict[str, str]  # FromCall/Count of the fault
    extra: dict[str, str] = dataclasses.field(default_factory=dict)  # other settings of the run


EVERY_CALL = Scope("every call", {})
# The first call made for document 102 (its listing's first line is the search's fifth line).
FIRST_DOC = Scope("first call for document 102", {"FromCall": "1", "Count": "1"})
FIRST_LISTING_LINE = Scope("first listing line of document 102", {"FromCall": "5", "Count": "1"})
AFTER_FAILED_LISTING = Scope("after the first listing failed", {}, LISTING_FAILS)

# What the run shows and leaves, by function, scope and way of failing; the baseline, two
# documents with one image each, ends with NORMAL. Why, where it is not plain:
#   - a Connect result other than 0, a positive one included, is a failure with a box, and
#     nothing else is called; SetConnectInfo doing nothing leaves Start without a server;
#   - Start doing nothing leaves the library unconnected: Login fails, silently;
#   - Login doing nothing leaves it not logged on: OpenArchiv fails with a box;
#   - a handle of 0 or 5 that the library never gave makes the next call fail with a box;
#   - SearchDocs4 or ListDocData doing nothing leaves no listing: nothing found or listed;
#   - any GetNextLine2 failure reads as the end of the listing;
#   - a GetDataFile result above 0 counts as a download, though no file was written;
#   - the results of CloseDoc, CloseArchiv and Stop are not looked at;
#   - a failure that never reached the library (export missing) is the loader's to describe;
#   - GetLastErrorMsg is called only after a failure; failing, it gives an empty prompt;
#   - a crash inside a call ends everything there: files downloaded before it stay.
SWEEP: dict[tuple[str, Scope], dict[str, Outcome]] = {
    ("vorndmsSetConnectInfo", EVERY_CALL): {
        "negative": nothing(MESSAGE), "zero": nothing(NO_SERVER), "positive": nothing(NO_SERVER),
        "export missing": nothing(NO_FUNCTION), "crash": crashed()},
    ("vorndmsStart", EVERY_CALL): {
        "negative": nothing(MESSAGE), "zero": NOT_CONNECTED_SILENT, "positive": nothing(""),
        "export missing": nothing(NO_FUNCTION), "crash": crashed()},
    ("vorndmsLogin2", EVERY_CALL): {
        "negative": nothing(), "zero": nothing(NOT_LOGGED_ON), "positive": nothing(NOT_LOGGED_ON),
        "no NUL": NORMAL, "export missing": nothing(), "crash": crashed()},
    ("vorndmsOpenArchiv", EVERY_CALL): {
        "negative": nothing(MESSAGE), "zero": nothing(BAD_ARCHIVE),
        "positive": nothing(BAD_ARCHIVE), "no NUL": NORMAL,
        "export missing": nothing(NO_FUNCTION), "crash": crashed()},
    ("vorndmsSearchDocs4", EVERY_CALL): {
        "negative": nothing(MESSAGE), "zero": nothing(), "positive": nothing(), "no NUL": NORMAL,
        "export missing": nothing(NO_FUNCTION), "crash": crashed()},
    ("vorndmsGetNextLine2", EVERY_CALL): {
        "negative": nothing(), "zero": nothing(), "positive": nothing(), "no NUL": nothing(),
        "export missing": nothing(), "crash": crashed()},
    ("vorndmsGetNextLine2", FIRST_LISTING_LINE): {
        "negative": only_11(), "zero": only_11(), "positive": only_11(), "no NUL": only_11()},
    ("vorndmsOpenDoc", EVERY_CALL): {
        "negative": nothing(), "zero": nothing(BAD_DOCUMENT, BAD_DOCUMENT),
        "positive": nothing(BAD_DOCUMENT, BAD_DOCUMENT), "no NUL": NORMAL,
        "export missing": nothing(), "crash": crashed()},
    ("vorndmsOpenDoc", FIRST_DOC): {
        "negative": only_11(), "zero": only_11(BAD_DOCUMENT), "positive": only_11(BAD_DOCUMENT),
        "no NUL": NORMAL},
    ("vorndmsListDocData", EVERY_CALL): {
        "negative": nothing(MESSAGE, MESSAGE), "zero": nothing(), "positive": nothing(),
        "no NUL": NORMAL, "export missing": nothing(NO_FUNCTION, NO_FUNCTION),
        "crash": crashed()},
    ("vorndmsListDocData", FIRST_DOC): {
        "negative": only_11(MESSAGE), "zero": only_11(), "positive": only_11(), "no NUL": NORMAL},
    ("vorndmsGetDataFile", EVERY_CALL): {
        "negative": nothing(), "zero": nothing(),
        "positive": Outcome((ASK2,), NORMAL.viewers, ()), "no NUL": NORMAL,
        "export missing": nothing(), "crash": crashed()},
    ("vorndmsGetDataFile", FIRST_DOC): {
        "negative": only_11(), "zero": only_11(),
        "positive": Outcome((ASK2,), NORMAL.viewers, (F11,)), "no NUL": NORMAL},
    ("vorndmsCloseDoc", EVERY_CALL): {**dict.fromkeys(FAILING, NORMAL), "crash": crashed(F21)},
    ("vorndmsCloseArchiv", EVERY_CALL): {**dict.fromkeys(FAILING, NORMAL),
                                         "crash": crashed(F21, F11)},
    ("vorndmsStop", EVERY_CALL): {**dict.fromkeys(FAILING, NORMAL), "crash": crashed(F21, F11)},
    ("vorndmsGetLastErrorMsg", EVERY_CALL): dict.fromkeys(FAILING, NORMAL),
    ("vorndmsGetLastErrorMsg", AFTER_FAILED_LISTING): {
        "negative": only_11(""), "zero": only_11(""), "positive": only_11(""),
        "no NUL": only_11(""), "export missing": only_11(NO_FUNCTION), "crash": crashed()},
}


def sweep_cases() -> list[Case]:
    # The sweep and the library's list name the same functions: one added there is swept too.
    swept = {fn for fn, scope in SWEEP if scope is EVERY_CALL}
    if swept != set(FUNCTIONS) or not swept.issuperset(fn for fn, _ in SWEEP):
        raise SystemExit(f"the sweep and the library's list differ: {sorted(swept ^ set(FUNCTIONS))}")
    cases = []
    for (fn, scope), outcomes in SWEEP.items():
        for way, outcome in outcomes.items():
            if way == "no NUL" and fn in NO_REPLY_BUFFER:
                continue
            planned = WAYS[way]
            faults = dict(scope.extra)
            if planned is not None:
                for key, value in {**planned, **scope.calls}.items():
                    faults[f"{fn}.{key}"] = value.format(fn=fn)

            def resolve(box: Box, fn: str = fn) -> Box:
                text = {MESSAGE: f"Planned failure of {fn}.",
                        NO_FUNCTION: f"{LIB}{FAILURES['NoFunction']}{fn}.",
                        CRASHED: crash_report(fn)}.get(box.prompt, box.prompt)
                return dataclasses.replace(box, prompt=text)

            cases.append(Case(f"{fn[7:]}, {way}, {scope.name}", ARGS + "A12",
                              [resolve(b) for b in outcome.boxes], answer="YES",
                              viewers=list(outcome.viewers), files=dict(outcome.files),
                              library=fn if planned is None else "local", library_ini=faults,
                              fault=(fn, way), exit_code=outcome.exit_code,
                              crashed_in=fn if way == "crash" else ""))
    cases.append(Case("library missing", ARGS + "A12", [err(NOT_LOADED), NOTHING],
                      library="none", fault=("vorndmsclntlib.dll", "missing")))
    return cases
