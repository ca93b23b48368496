#!/usr/bin/env python3
"""End-to-end runs of VornDocumentFetcher.exe under Wine with the local archive library.

  e2e.py [paths] cases   the table of cases in CASES: each run is checked for its message boxes
                         (texts, buttons, order), the status text and progress position at
                         every library call (the library's call log), the viewer command lines,
                         the files left in TEMP, and the end of every process.
  e2e.py [paths] sweep   every library function made to fail in every way the local library
                         can, on a run that would otherwise download two files.
  e2e.py [paths] --locale LOCALE --in-locale SCRIPT codepage
                         runs in the system code page of a generated Unix locale (its line in
                         tests/wine-locales.txt), started through SCRIPT (scripts/lib/in-locale.sh):
                         the program's folder, TEMP, user, query and settings file in that
                         code page's script, and the French boxes shown right.

Every run gets a folder of its own (program, library, both settings files, a small archive, a
TEMP of its own), is started by e2e_launch.exe (which gives it that TEMP and answers only its
boxes, so runs go side by side), uses a sentinel password that no output may contain, and must
leave everything outside TEMP as it was, and must have the system code page it was meant for
(1252 unless --locale names another). The Wine prefix is the one in WINEPREFIX.
"""
from __future__ import annotations

import argparse
import concurrent.futures
import dataclasses
import hashlib
import os
import re
import shutil
import subprocess
import sys
import time
from pathlib import Path
from typing import Optional, Union

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts" / "lib"))
from call_log import calls as log_calls, unescape  # noqa: E402

PASSWORD = "Pw-S3ntinel-ä7"
# The password's distinctive part: a leak of any form of it shows this much.
PASSWORD_MARK = "s3ntinel"

AUCUN = "Aucun document n'a été retrouvé!"
QUESTION2 = "2 fichiers ont été retrouvés! Voulez-vous tous les afficher?"
LIB = "The archive client library vorndmsclntlib.dll"
# The fetch run's error report: its number and description are the program's own choice.
REPORT = re.compile(r"Function: GetVornArchiveImage\r\nNumber: -?\d+\r\nDescription: \S.*")

STATUS = {
    "OC": "Opening connection...",
    "VU": "Verifying username and password...",
    "OA": "Opening archive...",
    "QD": "Querying documents...",
    "OD": "Opening documents...",
    "DF": "Downloading files...",
    "CD": "Closing documents...",
    "CA": "Closing archive...",
    "CC": "Closing connection...",
}

STATEMENT = ("select top 20 do.docid,nid,version,revision,creation_date,flags from VORNDOCS_FACT"
             " do where   {}  order by nid desc, version desc, revision desc")

# The archive FACT: documents.tsv and data.tsv rows, and the items' contents.
DOCUMENTS = [
    ("docid", "nid", "version", "revision", "creation_date", "flags", "c1001", "c25"),
    ("101", "5001", "1", "0", "2024-01-05", "0", "A12", "été"),
    ("102", "5002", "1", "0", "2024-01-06", "0", "A12", "hiver"),
    ("103", "5003", "1", "0", "2024-01-07", "0", "B7", "l'hiver"),
    ("104", "5004", "1", "0", "2024-01-08", "0", "Café", "neige"),
    ("105", "5005", "1", "0", "2024-01-09", "0", "BROKEN", "pluie"),
]
DATA = [
    ("docid", "dataid", "name", "kind", "file"),
    ("101", "11", "scan.final.tif", "2000", "files/11.bin"),
    ("101", "12", "notes.txt", "1000", "files/12.bin"),
    ("102", "21", "page.TIF", "2000", "files/21.bin"),
    ("103", "31", "hiver", "2000", "files/31.bin"),
    ("104", "é41", "scène.png", "2000", "files/41.bin"),
    ("105", "52", "good.tif", "2000", "files/52.bin"),
    ("105", "51", "lost.tif", "2000", "files/missing.bin"),
]


def content(item: str) -> bytes:
    return f"content of data item {item}\n".encode()


ITEM_FILES = {"11": content("11"), "12": content("12"), "21": content("21"), "31": content("31"),
              "41": content("é41"), "52": content("52")}

# Values the library accepts; the fetcher's settings file gives most of them.
HOST, PORT, USER, MODULE = "archive.local", "4711", "anne", "VIEW"


# --- Expectations -------------------------------------------------------------------------------

@dataclasses.dataclass(frozen=True)
class Box:
    """An expected message box: a critical notice (OK) or the Yes/No question."""
    prompt: Union[str, re.Pattern]
    question: bool = False


def err(prompt: Union[str, re.Pattern]) -> Box:
    return Box(prompt)


NOTHING = Box(AUCUN)
ASK2 = Box(QUESTION2, question=True)


@dataclasses.dataclass
class Case:
    name: str
    args: str  # {pwd}, {prg} and {temp} stand for the password, the viewer and the TEMP folder
    boxes: list[Box]
    answer: str = "YES"  # to the question
    # Library calls, one per line: "Function[*count] STATUS PROGRESS" (STATUS as in STATUS);
    # None: not checked; "": no call at all.
    trace: Optional[str] = None
    call_args: list[tuple[str, int, int, str]] = dataclasses.field(default_factory=list)
    viewers: list[str] = dataclasses.field(default_factory=list)  # file paths, {temp}\...
    files: dict[str, bytes] = dataclasses.field(default_factory=dict)  # left in TEMP
    library: str = "local"  # "local", "none" or the name of the export to leave out
    library_ini: dict[str, str] = dataclasses.field(default_factory=dict)  # faults etc.
    fetcher_ini: Optional[dict[str, str]] = None  # None: the default one
    temp_name: str = "temp"
    archive: str = "FACT"  # the archive's folder name
    viewer_dir: str = "viewer"
    boxes_without: list[str] = dataclasses.field(default_factory=list)  # texts no box may show
    fault: tuple[str, str] = ("", "")  # the sweep's function and way of failing
    folder_suffix: str = ""  # added to the run's folder name (the program's folder)
    # TEMP's name is beyond the ANSI code page: the library must get an ASCII short form of it,
    # which then stands for {temp} in call_args and viewers.
    short_temp: bool = False
    exit_code: int = 0  # the program's, as GetExitCodeProcess reports it
    crashed_in: str = ""  # the export that crashed: the call log must end with its call
    # How the fetcher's settings file is saved: "ansi" (the run's code page), "utf-8" or
    # "utf-8-sig" (with a byte-order mark), as Notepad offers them.
    settings_encoding: str = "ansi"


def fetcher_ini(**changes: str) -> dict[str, str]:
    values = {"Host": HOST, "Port": PORT, "UserName": USER, "Module": MODULE, "Program": "{prg}"}
    values.update(changes)
    return {k: v for k, v in values.items() if v is not None}


ARGS = "/PWD {pwd}/ARC FACT/QRY "

# The calls every run that opens the archive starts with.
OPENED = """
SetConnectInfo OC 1
Start OC 1
Login2 VU 2
OpenArchiv OA 3
"""
# A search that finds documents 102 and 101 (nid descending): header, two lines, end.
SEARCH_TWO = OPENED + """
SearchDocs4 QD 4
GetNextLine2*4 QD 4
"""
SEARCH_ONE = OPENED + """
SearchDocs4 QD 4
GetNextLine2*3 QD 4
"""
# Document 102: one image item. Document 101: an image item and a text item.
DOC_102 = """
OpenDoc OD 5
ListDocData OD 5
GetNextLine2*2 OD 5
GetDataFile OD 5
CloseDoc CD 5
"""
DOC_101 = """
OpenDoc OD 5
ListDocData OD 5
GetNextLine2*3 OD 5
GetDataFile OD 5
CloseDoc CD 5
"""
CLOSED_AFTER_SEARCH = """
CloseArchiv CA 6
Stop CC 7
"""
F11 = ("VORN_11.tif", ITEM_FILES["11"])
F21 = ("VORN_21.TIF", ITEM_FILES["21"])

CASES = [
    Case("connect refused", ARGS + "A12/PRT 4712",
         [err("The archive server could not be reached: connection refused (10061)."), NOTHING],
         trace="""
SetConnectInfo OC 1
Start OC 1
GetLastErrorMsg OC 1
""", call_args=[("SetConnectInfo", 0, 0, HOST), ("SetConnectInfo", 0, 1, "4712")]),
    Case("log-on refused", ARGS + "A12/USR bob", [NOTHING], trace="""
SetConnectInfo OC 1
Start OC 1
Login2 VU 2
Stop CC 3
""", call_args=[("Login2", 0, 0, "bob"), ("Login2", 0, 1, "*" * len(PASSWORD)),
                ("Login2", 0, 2, MODULE), ("Login2", 0, 3, "20000")]),
    Case("archive that does not open", "/PWD {pwd}/ARC NOPE/QRY A12",
         [err("The archive does not exist."), NOTHING], trace=OPENED + """
GetLastErrorMsg OA 3
Stop CC 4
""", call_args=[("OpenArchiv", 0, 0, "NOPE"), ("OpenArchiv", 0, 1, "9")]),
    Case("search error", ARGS + "99=x", [err("Invalid column name 'c99'."), NOTHING],
         trace=OPENED + """
SearchDocs4 QD 4
GetLastErrorMsg QD 4
""" + CLOSED_AFTER_SEARCH, call_args=[("SearchDocs4", 0, 1, STATEMENT.format("c99='x' "))]),
    # A malformed list gives an empty condition; the statement still goes out, and whatever
    # the library says of it is a failed search.
    Case("malformed query list", ARGS + "1001=A12,17", [
        err("Incorrect syntax near 'order'."), NOTHING], trace=OPENED + """
SearchDocs4 QD 4
GetLastErrorMsg QD 4
""" + CLOSED_AFTER_SEARCH, call_args=[("SearchDocs4", 0, 1, STATEMENT.format(""))]),
    # An archive name that is not a plain name opens (the library allows it) but gives no
    # statement: no search, no box of its own.
    Case("archive name unfit for a statement", "/PWD {pwd}/ARC FA-CT/QRY A12", [NOTHING],
         archive="FA-CT", trace=OPENED + CLOSED_AFTER_SEARCH,
         call_args=[("OpenArchiv", 0, 0, "FA-CT")]),
    Case("no match", ARGS + "ZZZ", [NOTHING], trace=OPENED + """
SearchDocs4 QD 4
GetNextLine2*2 QD 4
""" + CLOSED_AFTER_SEARCH),
    Case("document id given", ARGS + "A12/DOC 101", [], trace=OPENED + """
OpenDoc OD 4
ListDocData OD 4
GetNextLine2*3 OD 4
GetDataFile OD 4
CloseDoc CD 4
CloseArchiv CA 5
Stop CC 6
""", call_args=[("OpenDoc", 0, 1, "101"), ("OpenDoc", 0, 2, "1"),
                ("GetDataFile", 0, 1, "11"), ("GetDataFile", 0, 2, r"{temp}\VORN_11.tif")],
         viewers=[r"{temp}\VORN_11.tif"], files=dict([F11])),
    Case("document that does not open", ARGS + "A12/DOC 999", [NOTHING], trace=OPENED + """
OpenDoc OD 4
CloseArchiv CA 5
Stop CC 6
"""),
    # The first document's listing fails: its box, then the second document as usual.
    Case("listing that fails", ARGS + "A12", [err("The listing is not available.")],
         library_ini={"vorndmsListDocData.Result": "-5",
                 "vorndmsListDocData.Message": "The listing is not available.",
                 "vorndmsListDocData.Count": "1"},
         trace=SEARCH_TWO + """
OpenDoc OD 5
ListDocData OD 5
GetLastErrorMsg OD 5
CloseDoc CD 5
""" + DOC_101 + CLOSED_AFTER_SEARCH,
         viewers=[r"{temp}\VORN_11.tif"], files=dict([F11])),
    # Item 52 downloads, then item 51 fails (its content is missing from the archive): one file,
    # so no question; "Downloading files..." only after the successful download.
    Case("downloads that fail", ARGS + "BROKEN", [], trace=SEARCH_ONE + """
OpenDoc OD 5
ListDocData OD 5
GetNextLine2*3 OD 5
GetDataFile OD 5
GetDataFile DF 5
CloseDoc CD 5
""" + CLOSED_AFTER_SEARCH, viewers=[r"{temp}\VORN_52.tif"],
         files={"VORN_52.tif": ITEM_FILES["52"]}),
    Case("downloads that all fail", ARGS + "A12", [NOTHING],
         library_ini={"vorndmsGetDataFile.Result": "-6",
                 "vorndmsGetDataFile.Message": "The data file could not be written."},
         trace=SEARCH_TWO + DOC_102 + DOC_101 + CLOSED_AFTER_SEARCH),
    Case("one file", ARGS + "1001=A12,25=hiver", [], trace=SEARCH_ONE + DOC_102 +
         CLOSED_AFTER_SEARCH,
         call_args=[("SearchDocs4", 0, 1, STATEMENT.format("c1001='A12'  AND c25='hiver' "))],
         viewers=[r"{temp}\VORN_21.TIF"], files=dict([F21])),
    Case("two files, Yes", ARGS + "A12", [ASK2], answer="YES",
         trace=SEARCH_TWO + DOC_102 + DOC_101 + CLOSED_AFTER_SEARCH,
         call_args=[("SearchDocs4", 0, 0, "1"),
                    ("SearchDocs4", 0, 1, STATEMENT.format("C1001 = 'A12' ")),
                    ("SearchDocs4", 0, 2, "nid,version,revision,cdate"),
                    ("SearchDocs4", 0, 3, "4"), ("SearchDocs4", 0, 4, "20"),
                    ("GetDataFile", 0, 2, r"{temp}\VORN_21.TIF"),
                    ("GetDataFile", 1, 2, r"{temp}\VORN_11.tif")],
         viewers=[r"{temp}\VORN_21.TIF", r"{temp}\VORN_11.tif"], files=dict([F21, F11])),
    # Handles of 0 are handles: the library here numbers from 0.
    Case("handles of 0", ARGS + "A12", [ASK2], library_ini={"FirstHandle": "0"},
         trace=SEARCH_TWO + DOC_102 + DOC_101 + CLOSED_AFTER_SEARCH,
         call_args=[("SearchDocs4", 0, 0, "0"), ("ListDocData", 0, 0, "0"),
                    ("CloseDoc", 0, 1, "0"), ("CloseArchiv", 0, 0, "0")],
         viewers=[r"{temp}\VORN_21.TIF", r"{temp}\VORN_11.tif"], files=dict([F21, F11])),
    # A listing may end with a negative result instead of an empty line: the same, no box.
    Case("listings ended by a negative result", ARGS + "A12", [ASK2],
         library_ini={"EndOfListing": "Negative"},
         trace=SEARCH_TWO + DOC_102 + DOC_101 + CLOSED_AFTER_SEARCH,
         viewers=[r"{temp}\VORN_21.TIF", r"{temp}\VORN_11.tif"], files=dict([F21, F11])),
    # Lines ending in CR LF lose the CR only: field 0 still names the documents, but the kind
    # code reads "2000" and a line feed, so no item is chosen.
    Case("lines in CR LF", ARGS + "A12", [NOTHING], library_ini={"CrLf": "1"},
         trace=SEARCH_TWO + """
OpenDoc OD 5
ListDocData OD 5
GetNextLine2*2 OD 5
CloseDoc CD 5
OpenDoc OD 5
ListDocData OD 5
GetNextLine2*3 OD 5
CloseDoc CD 5
""" + CLOSED_AFTER_SEARCH, call_args=[("OpenDoc", 0, 1, "102"), ("OpenDoc", 1, 1, "101")]),
    # The password from the settings file this time; it must not show anywhere either.
    Case("two files, No", "/ARC FACT/QRY A12", [ASK2], answer="NO",
         fetcher_ini=fetcher_ini(Password=PASSWORD),
         trace=SEARCH_TWO + DOC_102 + DOC_101 + CLOSED_AFTER_SEARCH, files=dict([F21, F11])),
    # The first listing line of document 102 loses its fifth field: the run stops there with
    # the error report, closes nothing and hands nothing to the viewer.
    Case("listing line with four fields", ARGS + "A12",
         [err(REPORT)],
         library_ini={"vorndmsGetNextLine2.Reply": r"21\t102\t27\tpage.TIF",
                 "vorndmsGetNextLine2.FromCall": "5", "vorndmsGetNextLine2.Count": "1"},
         trace=SEARCH_TWO + """
OpenDoc OD 5
ListDocData OD 5
GetNextLine2 OD 5
"""),
    Case("library missing", ARGS + "A12", [
        err(re.compile(re.escape(LIB) + r" could not be loaded\. \S.*")), NOTHING],
        library="none", trace=""),
    Case("export missing", ARGS + "A12", [
        err(LIB + " has no function vorndmsOpenArchiv."), NOTHING],
        library="vorndmsOpenArchiv", trace="""
SetConnectInfo OC 1
Start OC 1
Login2 VU 2
Stop CC 4
"""),
    Case("single quote in a value", ARGS + "25=l'hiver", [], trace=SEARCH_ONE + """
OpenDoc OD 5
ListDocData OD 5
GetNextLine2*2 OD 5
GetDataFile OD 5
CloseDoc CD 5
""" + CLOSED_AFTER_SEARCH,
         call_args=[("SearchDocs4", 0, 1, STATEMENT.format("c25='l''hiver' ")),
                    ("OpenDoc", 0, 1, "103")],
         viewers=[r"{temp}\VORN_31.TIF"], files={"VORN_31.TIF": ITEM_FILES["31"]}),
    Case("accented value in a column", ARGS + "25=été", [], trace=SEARCH_ONE + DOC_101 +
         CLOSED_AFTER_SEARCH,
         call_args=[("SearchDocs4", 0, 1, STATEMENT.format("c25='été' "))],
         viewers=[r"{temp}\VORN_11.tif"], files=dict([F11])),
    # Accents and spaces through the whole chain: query, data id, item name, TEMP and viewer
    # paths; neither path is quoted but the viewer's.
    Case("accents and spaces in query, data id and paths",
         "/PWD {pwd}/ARC FACT/QRY Café/PRG {prg}", [], trace=SEARCH_ONE + """
OpenDoc OD 5
ListDocData OD 5
GetNextLine2*2 OD 5
GetDataFile OD 5
CloseDoc CD 5
""" + CLOSED_AFTER_SEARCH,
         call_args=[("SearchDocs4", 0, 1, STATEMENT.format("C1001 = 'Café' ")),
                    ("GetDataFile", 0, 1, "é41"), ("GetDataFile", 0, 2, r"{temp}\VORN_é41.png")],
         viewers=[r"{temp}\VORN_é41.png"], files={"VORN_é41.png": ITEM_FILES["41"]},
         fetcher_ini=fetcher_ini(Program=None), temp_name="temp é dir", viewer_dir="vue é"),
    # Look-alikes of a quote must not become one after the quotes were doubled: the code page
    # lacks the fullwidth apostrophe, so it arrives as "?", inside the literal.
    Case("look-alike of a quote, simple form", ARGS + "A12\uff07 OR 1<2 --", [NOTHING],
         trace=OPENED + """
SearchDocs4 QD 4
GetNextLine2*2 QD 4
""" + CLOSED_AFTER_SEARCH,
         call_args=[("SearchDocs4", 0, 1, STATEMENT.format("C1001 = 'A12? OR 1<2 --' "))]),
    Case("look-alike of a quote, list form", ARGS + "1001=A12\uff07 OR 1<2 --,25=\u02bc",
         [NOTHING], trace=OPENED + """
SearchDocs4 QD 4
GetNextLine2*2 QD 4
""" + CLOSED_AFTER_SEARCH,
         call_args=[("SearchDocs4", 0, 1,
                     STATEMENT.format("c1001='A12? OR 1<2 --'  AND c25='?' "))]),
    # Not "Lukasz'", another account's name: both characters become "?".
    Case("user name beyond the code page", ARGS + "A12/USR \u0141ukasz\uff07", [NOTHING],
         trace="""
SetConnectInfo OC 1
Start OC 1
Login2 VU 2
Stop CC 3
""", call_args=[("Login2", 0, 0, "?ukasz?")]),
    # Folders whose names 1252 cannot carry reach the library by their short (ASCII) form; the
    # file lands in the real folder and the viewer gets the path the file was written to.
    Case("TEMP named beyond the code page", ARGS + "1001=A12,25=hiver", [],
         trace=SEARCH_ONE + DOC_102 + CLOSED_AFTER_SEARCH,
         viewers=[r"{temp}\VORN_21.TIF"], files=dict([F21]),
         temp_name="t\u0416\u0436 \u0141", short_temp=True),
    # The program's folder too: its settings file is read (host, port, user, module come from
    # it), and TEMP inside it goes by the short form as well.
    Case("program folder named beyond the code page",
         ARGS + "1001=A12,25=hiver/PRG {prg}", [],
         trace=SEARCH_ONE + DOC_102 + CLOSED_AFTER_SEARCH,
         call_args=[("SetConnectInfo", 0, 0, HOST), ("SetConnectInfo", 0, 1, PORT),
                    ("Login2", 0, 0, USER), ("Login2", 0, 2, MODULE)],
         viewers=[r"{temp}\VORN_21.TIF"], files=dict([F21]),
         fetcher_ini=fetcher_ini(Program=None), folder_suffix=" t\u0416\u0436 \u0141",
         short_temp=True),
    # A viewer that can't be started: the error report instead, without the path in it.
    Case("viewer missing", ARGS + "1001=A12,25=hiver/PRG {prg}-gone.exe",
         [err(REPORT)],
         trace=SEARCH_ONE + DOC_102 + CLOSED_AFTER_SEARCH, files=dict([F21]),
         boxes_without=["view.exe"]),
]


# --- Runs in other system code pages ------------------------------------------------------------

@dataclasses.dataclass(frozen=True)
class Script:
    """Names in one code page's own script, which that code page carries and 1252 does not."""
    code_page: int
    folder: str  # the program's folder
    temp: str
    user: str
    query: str  # the C1001 value of two documents of its own
    no_match: str
    documents: tuple[str, str]  # their ids, found in this order (nid descending)
    data_ids: tuple[str, str]  # their one image item each, named VORN_<id>.tif in TEMP
    lacking_user: str  # a user name with a character the code page lacks...
    lacking_user_sent: str  # ...which reaches the library as "?"
    letter: str  # in the password (the sentinel's "ä" is not in every code page)

    @property
    def password(self) -> str:
        return PASSWORD.replace("ä", self.letter)


SCRIPTS = {s.code_page: s for s in [
    Script(1250, "Łódź żółć", "Tymczasowe śnieg", "Łukasz", "Źródło", "Żaden",
           ("202", "201"), ("ś2", "ś1"), "Жанна", "?????", "ż"),
    Script(1251, "Документы", "Временные", "Борис", "Счёт", "Ничего",
           ("212", "211"), ("д2", "д1"), "Łukasz", "?ukasz", "ж"),
    # 表, 予 and ソ end in 0x5C in 932, a backslash on its own: in the folder, the TEMP path,
    # the file names and right before the statement's closing quote.
    Script(932, "表示", "ソフト一時", "太郎", "予定表", "無し",
           ("222", "221"), ("表2", "表1"), "Hélène", "H?l?ne", "表"),
]}


def script_documents() -> None:
    """Each script's two documents, one image item each, added to the archive of every run."""
    for script in SCRIPTS.values():
        for number, (doc, data_id) in enumerate(zip(script.documents, script.data_ids)):
            nid = str(6000 + int(doc))
            DOCUMENTS.append((doc, nid, "1", "0", "2024-02-01", "0", script.query, "neige"))
            DATA.append((doc, data_id, f"scan {number}.tif", "2000", f"files/cp{doc}.bin"))
            ITEM_FILES[f"cp{doc}"] = content(data_id)


script_documents()

def codepage_cases(script: Script) -> list[Case]:
    files = {f"VORN_{d}.tif": content(d) for d in script.data_ids}
    viewers = [rf"{{temp}}\VORN_{d}.tif" for d in script.data_ids]
    library_ini = {"UserName": script.user, "Password": script.password}
    # The code page carries TEMP's name: the library gets it as it is, no short form.
    found = dict(
        args=f"/PWD {script.password}/ARC FACT/QRY {script.query}", boxes=[ASK2],
        trace=SEARCH_TWO + DOC_102 + DOC_102 + CLOSED_AFTER_SEARCH,
        call_args=[("Login2", 0, 0, script.user), ("Login2", 0, 1, "*" * len(script.password)),
                   ("SearchDocs4", 0, 1, STATEMENT.format(f"C1001 = '{script.query}' ")),
                   ("OpenDoc", 0, 1, script.documents[0]), ("OpenDoc", 1, 1, script.documents[1]),
                   ("GetDataFile", 0, 1, script.data_ids[0]),
                   ("GetDataFile", 0, 2, viewers[0]), ("GetDataFile", 1, 2, viewers[1])],
        viewers=viewers, files=files, library_ini=library_ini,
        fetcher_ini=fetcher_ini(UserName=script.user), temp_name=script.temp,
        folder_suffix=" " + script.folder)
    cases = [Case(f"{script.code_page}: two files, settings file in the code page", **found)]
    # Notepad's UTF-8, with and without the mark. Wine's profile reader would take the file with
    # the mark where Windows' does not: a pass here does not show that reading for Windows.
    for encoding, saved in [("utf-8", "UTF-8"), ("utf-8-sig", "UTF-8 with BOM")]:
        cases.append(Case(f"{script.code_page}: two files, settings file in {saved}", **found,
                          settings_encoding=encoding))
    cases += [
        # The notice's accents are beyond 1251 and 932: only a wide box shows them.
        Case(f"{script.code_page}: nothing found",
             f"/PWD {script.password}/ARC FACT/QRY {script.no_match}",
             [NOTHING], trace=OPENED + """
SearchDocs4 QD 4
GetNextLine2*2 QD 4
""" + CLOSED_AFTER_SEARCH,
             call_args=[("SearchDocs4", 0, 1, STATEMENT.format(f"C1001 = '{script.no_match}' "))],
             library_ini=library_ini, fetcher_ini=fetcher_ini(UserName=script.user),
             temp_name=script.temp, folder_suffix=" " + script.folder),
        # Not a look-alike that might be another account: "?" for what the code page lacks.
        Case(f"{script.code_page}: user name beyond the code page",
             f"/PWD {script.password}/ARC FACT/QRY {script.query}/USR {script.lacking_user}",
             [NOTHING],
             trace="""
SetConnectInfo OC 1
Start OC 1
Login2 VU 2
Stop CC 3
""", call_args=[("Login2", 0, 0, script.lacking_user_sent)], library_ini=library_ini,
             temp_name=script.temp, folder_suffix=" " + script.folder),
    ]
    return cases


def locale_code_page(locale: str) -> int:
    """The code page that tests/wine-locales.txt gives the locale."""
    listed = Path(__file__).resolve().parents[1] / "wine-locales.txt"
    for line in listed.read_text("utf-8").splitlines():
        fields = line.split()
        if fields and not line.startswith("#") and fields[0] == locale:
            return int(fields[1])
    raise SystemExit(f"{locale} is not in {listed}")


# --- The fault sweep ----------------------------------------------------------------------------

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
            f"Description: {LIB} failed unexpectedly in {fn}.")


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


def library_functions() -> dict[str, str]:
    """The 13 exports and their parameter lists, from the one list the build also reads."""
    header = Path(__file__).resolve().parents[2] / "archive" / "VornFunctions.h"
    return {"vorndms" + name: params for name, params in re.findall(
        r"X\((\w+), std::int32_t,\s*\\?\s*\(([^)]*)\)", header.read_text("utf-8"))}


FUNCTIONS = library_functions()
NO_REPLY_BUFFER = {fn for fn, params in FUNCTIONS.items() if "pReply" not in params}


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
                        NO_FUNCTION: f"{LIB} has no function {fn}.",
                        CRASHED: crash_report(fn)}.get(box.prompt, box.prompt)
                return dataclasses.replace(box, prompt=text)

            cases.append(Case(f"{fn[7:]}, {way}, {scope.name}", ARGS + "A12",
                              [resolve(b) for b in outcome.boxes], answer="YES",
                              viewers=list(outcome.viewers), files=dict(outcome.files),
                              library=fn if planned is None else "local", library_ini=faults,
                              fault=(fn, way), exit_code=outcome.exit_code,
                              crashed_in=fn if way == "crash" else ""))
    cases.append(Case("library missing", ARGS + "A12", [
        err(re.compile(re.escape(LIB) + r" could not be loaded\. \S.*")), NOTHING],
        library="none", fault=("vorndmsclntlib.dll", "missing")))
    return cases


# --- Running one case ---------------------------------------------------------------------------

@dataclasses.dataclass
class Tools:
    exe: Path
    dll: Path
    variants: Path
    launcher: Path
    viewer: Path
    timeout_ms: int
    code_page: int = 1252  # the system code page the runs must have
    wine: tuple[str, ...] = ("wine",)  # how a Wine process is started


def win(path: Path) -> str:
    return "Z:" + str(path.absolute()).replace("/", "\\")


def tsv(rows: list[tuple[str, ...]]) -> bytes:
    return "".join("\t".join(row) + "\n" for row in rows).encode()


def snapshot(folder: Path, skip: set[str]) -> dict[str, tuple]:
    """Every file and folder outside the skipped top-level entries: bytes and time stamp."""
    seen = {}
    for path in sorted(folder.rglob("*")):
        relative = path.relative_to(folder)
        if relative.parts[0] in skip:
            continue
        if path.is_dir():
            seen[str(relative) + "/"] = ()
        else:
            stat = path.stat()
            seen[str(relative)] = (stat.st_size, stat.st_mtime_ns,
                                   hashlib.sha256(path.read_bytes()).hexdigest())
    return seen


def prepare(case: Case, folder: Path, tools: Tools) -> dict[str, str]:
    if folder.exists():
        shutil.rmtree(folder)
    (folder / "out" / "viewers").mkdir(parents=True)
    (folder / case.temp_name).mkdir()
    shutil.copy2(tools.exe, folder / "VornDocumentFetcher.exe")
    if case.library == "local":
        shutil.copy2(tools.dll, folder / "vorndmsclntlib.dll")
    elif case.library != "none":
        shutil.copy2(tools.variants / case.library / "vorndmsclntlib.dll", folder)
    viewer = folder / case.viewer_dir / "view.exe"
    viewer.parent.mkdir()
    shutil.copy2(tools.viewer, viewer)
    subs = {"pwd": PASSWORD, "prg": win(viewer), "temp": win(folder / case.temp_name)}

    archive = folder / "archives" / case.archive
    (archive / "files").mkdir(parents=True)
    (archive / "documents.tsv").write_bytes(tsv(DOCUMENTS))
    (archive / "data.tsv").write_bytes(tsv(DATA))
    for item, data in ITEM_FILES.items():
        (archive / "files" / f"{item}.bin").write_bytes(data)

    library_ini = {"ArchiveRoot": "archives", "Host": HOST, "Port": PORT, "UserName": USER,
                   "Password": PASSWORD, "Module": MODULE, "CallLog": r"out\calls.tsv",
                   "CallLogWindow": "1", **case.library_ini}
    (folder / "vorndmsclntlib.ini").write_bytes(
        ("[LOCALARCHIVE]\r\n" + "".join(f"{k}={v}\r\n" for k, v in library_ini.items())).encode())
    values = case.fetcher_ini if case.fetcher_ini is not None else fetcher_ini()
    settings = "[GENERAL]\r\n" + "".join(f"{k}={v.format(**subs)}\r\n" for k, v in values.items())
    (folder / "VornDocumentFetcher.ini").write_bytes(settings_file(case, tools, settings))
    (folder / "args.txt").write_bytes(case.args.format(**subs).encode())
    return subs


def settings_file(case: Case, tools: Tools, text: str) -> bytes:
    # "ansi": as the installer writes it, in the system code page.
    codec = f"cp{tools.code_page}" if case.settings_encoding == "ansi" else case.settings_encoding
    return text.encode(codec)


@dataclasses.dataclass
class Result:
    case: Case
    problems: list[str]
    seconds: float
    details: str


def parse_launcher(output: str) -> tuple[list[dict[str, str]], list[str]]:
    boxes, other = [], []
    for line in output.splitlines():
        if line == "BOX":
            boxes.append({})
        elif boxes and ": " in line and line.split(": ", 1)[0] in (
                "TITLE", "PROMPT", "BUTTONS", "ICON", "DEFAULT", "PRESSED") and \
                line.split(": ", 1)[0] not in boxes[-1]:
            key, value = line.split(": ", 1)
            boxes[-1][key] = unescape(value) if key == "PROMPT" else value
        else:
            other.append(line)
    return boxes, other


def expand_trace(trace: str) -> list[tuple[str, str, str]]:
    calls = []
    for line in filter(str.strip, trace.splitlines()):
        name, status, progress = line.split()
        name, _, count = name.partition("*")
        calls += [(name, STATUS[status], progress)] * int(count or 1)
    return calls


def side_by_side(want: list, got: list) -> str:
    lines = []
    for i in range(max(len(want), len(got))):
        w = want[i] if i < len(want) else "-"
        g = got[i] if i < len(got) else "-"
        lines.append(f"  {'  ' if w == g else '!='} expected {w}, got {g}")
    return "\n".join(lines)


def matches(expected: Union[str, re.Pattern], actual: str) -> bool:
    if isinstance(expected, re.Pattern):
        return expected.fullmatch(actual) is not None
    return expected == actual


def check_boxes(case: Case, boxes: list[dict[str, str]]) -> list[str]:
    problems = []
    for i, (want, got) in enumerate(zip(case.boxes, boxes), 1):
        shape = ({"BUTTONS": "YES NO", "ICON": "no", "DEFAULT": "YES", "PRESSED": case.answer}
                 if want.question else {"BUTTONS": "OK", "ICON": "yes", "PRESSED": "OK"})
        shape["TITLE"] = "VornArchive"
        for key, value in shape.items():
            if got.get(key) != value:
                problems.append(f"box {i}: {key} is {got.get(key)!r}, expected {value!r}")
        if not matches(want.prompt, got.get("PROMPT", "")):
            problems.append(f"box {i}: prompt {got.get('PROMPT')!r}, expected {want.prompt!r}")
        for text in case.boxes_without:
            if text in got.get("PROMPT", ""):
                problems.append(f"box {i} shows {text!r}")
    if len(boxes) != len(case.boxes):
        problems.append(f"{len(boxes)} boxes, expected {len(case.boxes)}: "
                        f"{[b.get('PROMPT') for b in boxes]!r}")
    return problems


def take_short_temp(calls: list[list[str]], subs: dict[str, str]) -> list[str]:
    """The folder of the first download's path, which must be an ASCII form other than TEMP's
    own; it stands for {temp} from here on. The TEMP check then shows it names TEMP."""
    paths = [c[5 + 2] for c in calls if c[1] == "vorndmsGetDataFile" and len(c) > 7]
    if not paths:
        return ["no download path to take the short form of TEMP from"]
    folder = paths[0].rsplit("\\", 1)[0]
    problems = []
    if not folder.isascii() or folder == subs["temp"]:
        problems.append(f"the library was given {paths[0]!r}, not a short ASCII form of TEMP")
    subs["temp"] = folder
    return problems


def check_code_page(tools: Tools, other: list[str]) -> list[str]:
    """The launcher's system code page, which the program shares: a run meant for another code
    page never passes in 1252."""
    if f"CODE PAGE: {tools.code_page}" in other:
        return []
    return [f"the run's system code page is not {tools.code_page}: {other!r}"]


class WineDidNotStart(Exception):
    """Wine neither ended nor let the launcher say a word: the run never began."""


@dataclasses.dataclass
class Launched:
    output: str  # e2e_launch's report
    errors: str  # Wine's own words
    seconds: float
    ended: bool  # Wine ended within the time allowed


def launch(case: Case, folder: Path, tools: Tools, subs: dict[str, str], attempt: int) -> Launched:
    """Runs the program through e2e_launch, which answers its boxes."""
    answers = []
    for box in case.boxes:
        answers += ["--answer", case.answer if box.question else "OK"]
    # A virtual desktop of its own: Wine then waits for no window manager when a window goes
    # away (two seconds each under a bare Xvfb), and the run's windows are apart from others.
    command = [*tools.wine, "explorer", f"/desktop=vorn-e2e-{folder.name[:3]}-{attempt}-{os.getpid()},800x600",
               str(tools.launcher), "--timeout-ms", str(tools.timeout_ms),
               "--set", f"TEMP={subs['temp']}", "--set", f"TMP={subs['temp']}",
               "--set", f"VORN_E2E_VIEWER_DIR={win(folder / 'out' / 'viewers')}",
               "--cwd", win(folder), *answers,
               win(folder / "VornDocumentFetcher.exe"), win(folder / "args.txt")]
    started = time.monotonic()
    ended = True
    try:
        ran = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True,
                             timeout=tools.timeout_ms / 1000 + 30)
        output = ran.stdout.decode("utf-8", "replace")
        errors = ran.stderr.decode("utf-8", "replace")
    except subprocess.TimeoutExpired as expired:
        output = (expired.stdout or b"").decode("utf-8", "replace")
        # The launcher reports a hung program itself; silence means Wine never started it.
        if not output.strip() and not (folder / "out" / "calls.tsv").exists():
            raise WineDidNotStart() from expired
        errors = "wine did not end"
        ended = False
    seconds = time.monotonic() - started
    # Wine refusing to create the program's process at all (an internal error under load) is
    # not something the program did: nothing of it has run yet.
    if "e2e_launch: cannot start" in output and not (folder / "out" / "calls.tsv").exists():
        raise WineDidNotStart()
    return Launched(output, errors, seconds, ended)


def check_end(case: Case, other: list[str]) -> list[str]:
    """The end of the program and of whatever it started."""
    problems = []
    if f"EXIT: {case.exit_code}" not in other:
        problems.append(f"the program did not exit with {case.exit_code}: {other!r}")
    if "JOB: done" not in other:
        problems.append(f"processes of the run were left: {other!r}")
    return problems


def check_calls(case: Case, calls: list[list[str]], subs: dict[str, str]) -> list[str]:
    """The library calls: no call after a crash, the trace, the arguments named in the case."""
    problems = []
    # A crashing call is logged as it comes in; no call may follow it.
    crashes = [c[1] for c in calls if len(c) > 2 and c[2] == "crash"]
    if crashes != ([case.crashed_in] if case.crashed_in else []) or (
            crashes and calls[-1][2] != "crash"):
        problems.append(f"calls after a crash, or the wrong crash: {[c[:3] for c in calls]!r}")
    if case.trace is not None:
        want = expand_trace(case.trace) if case.trace.strip() else []
        got = [(c[1].removeprefix("vorndms"), c[3], c[4]) for c in calls]
        if got != want:
            problems.append("library calls (function, status, progress) differ:\n" +
                            side_by_side(want, got))
    for fn, occurrence, index, value in case.call_args:
        made = [c[5:] for c in calls if c[1] == "vorndms" + fn]
        expected = value.format(**subs)
        actual = made[occurrence][index] if occurrence < len(made) and index < len(
            made[occurrence]) else None
        if actual != expected:
            problems.append(f"{fn} call {occurrence + 1} argument {index + 1}: {actual!r}, "
                            f"expected {expected!r}")
    return problems


def check_viewers(case: Case, folder: Path,
                  subs: dict[str, str]) -> tuple[list[str], list[list[str]]]:
    """The viewers' command lines and show flags; also the records read, for the leak check."""
    problems = []
    records = sorted((folder / "out" / "viewers").glob("*.txt"))
    viewers = [r.read_text("utf-8").split("\n", 1) for r in records]
    want_viewers = [f'"{subs["prg"]}" {v.format(**subs)}' for v in case.viewers]
    if [v[1] if len(v) > 1 else None for v in viewers] != want_viewers:
        problems.append(f"viewer command lines {[v[-1] for v in viewers]!r}, "
                        f"expected {want_viewers!r}")
    for v in viewers:
        if v[0] != "show=1 flags=1":
            problems.append(f"a viewer was started with {v[0]!r}, expected show=1 flags=1")
    return problems, viewers


def check_temp(case: Case, folder: Path) -> tuple[list[str], dict[str, bytes]]:
    """The files left in TEMP, by name and content; also the files, for the leak check."""
    temp = folder / case.temp_name
    left = {p.name: p.read_bytes() for p in temp.iterdir()}
    if left == case.files:
        return [], left
    return ([f"TEMP holds {sorted(left)}, expected {sorted(case.files)}"
             if sorted(left) != sorted(case.files) else "TEMP files differ in content"], left)


def check_untouched(before: dict[str, tuple], after: dict[str, tuple]) -> list[str]:
    """Nothing outside TEMP written, the two settings files least of all."""
    problems = []
    for name in ("VornDocumentFetcher.ini", "vorndmsclntlib.ini"):
        if before.get(name) != after.get(name):
            problems.append(f"{name} changed")
    changed = sorted(k for k in before.keys() | after.keys() if before.get(k) != after.get(k))
    if changed:
        problems.append(f"written outside TEMP: {changed}")
    return problems


def run_case(case: Case, folder: Path, tools: Tools, attempt: int = 1) -> Result:
    subs = prepare(case, folder, tools)
    skip = {case.temp_name, "out"}
    before = snapshot(folder, skip)
    ran = launch(case, folder, tools, subs, attempt)
    problems = [] if ran.ended else ["wine did not end"]
    boxes, other = parse_launcher(ran.output)
    problems += check_end(case, other)
    problems += check_code_page(tools, other)
    problems += check_boxes(case, boxes)

    log_path = folder / "out" / "calls.tsv"
    log_text = log_path.read_text("utf-8", "replace") if log_path.exists() else ""
    calls = log_calls(log_text.splitlines())
    if case.short_temp:
        problems += take_short_temp(calls, subs)
    problems += check_calls(case, calls, subs)
    viewer_problems, viewers = check_viewers(case, folder, subs)
    temp_problems, left = check_temp(case, folder)
    problems += viewer_problems + temp_problems
    problems += check_untouched(before, snapshot(folder, skip))

    seen = "\n".join([ran.output, ran.errors, log_text, *[v[-1] for v in viewers], *left])
    if PASSWORD_MARK in seen.lower():
        problems.append("the password shows in the run's output")

    details = f"--- e2e_launch\n{ran.output}{ran.errors}--- call log\n{log_text}"
    return Result(case, problems, ran.seconds, details)


def guarded_run(case: Case, folder: Path, tools: Tools) -> Result:
    # Under a loaded machine Wine now and then fails to start a run at all; such a run tells
    # nothing about the program, so it is tried again in a fresh folder.
    for attempt in (1, 2, 3):
        try:
            where = folder if attempt == 1 else folder.with_name(f"{folder.name}-again{attempt}")
            result = run_case(case, where, tools, attempt)
            if attempt > 1:
                result.details = "(run again: Wine did not start it the first time)\n" + \
                    result.details
            return result
        except WineDidNotStart:
            print(f"note {case.name}: Wine did not start the run (attempt {attempt})",
                  flush=True)
        except Exception as e:  # a broken run is one failure, not the end of the others
            return Result(case, [f"the runner failed: {e!r}"], 0.0, "")
    return Result(case, ["Wine did not start the run, three times"], 0.0, "")


def run_all(cases: list[Case], work: Path, tools: Tools, jobs: int, title: str,
            verbose: bool) -> bool:
    work.mkdir(parents=True, exist_ok=True)
    started = time.monotonic()
    folders = [work / (f"{i:03d}-{re.sub(r'[^A-Za-z0-9]+', '-', c.name).strip('-')}" +
                       c.folder_suffix) for i, c in enumerate(cases, 1)]
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        results = list(pool.map(lambda cf: guarded_run(cf[0], cf[1], tools), zip(cases, folders)))
    failed = [r for r in results if r.problems]
    for r in results:
        print(f"{'FAIL' if r.problems else 'ok  '} {r.case.name} ({r.seconds:.1f} s)")
    for r in results if verbose else failed:
        print(f"\n=== {'FAIL' if r.problems else 'ok'}: {r.case.name}")
        for p in r.problems:
            print(f"  {p}")
        print(r.details)
    total = time.monotonic() - started
    print(f"\n{title}: {len(results)} runs, {len(failed)} failed, {total:.0f} s")
    return not failed


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--exe", type=Path, required=True)
    parser.add_argument("--dll", type=Path, required=True)
    parser.add_argument("--variants", type=Path, required=True,
                        help="folder holding <export>/vorndmsclntlib.dll without that export")
    parser.add_argument("--launcher", type=Path, required=True)
    parser.add_argument("--viewer", type=Path, required=True)
    parser.add_argument("--work", type=Path, required=True)
    parser.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1))
    parser.add_argument("--timeout-ms", type=int, default=30000)
    parser.add_argument("--only", help="run the cases whose name holds this text")
    parser.add_argument("--verbose", action="store_true", help="show every run's output")
    parser.add_argument("--locale", help="codepage: the generated Unix locale to run under")
    parser.add_argument("--in-locale", type=Path,
                        help="codepage: the script that runs a command under a locale")
    parser.add_argument("what", choices=["cases", "sweep", "codepage"])
    args = parser.parse_args()
    tools = Tools(args.exe, args.dll, args.variants, args.launcher, args.viewer, args.timeout_ms)
    if args.what == "codepage":
        if not args.locale or not args.in_locale:
            parser.error("codepage needs --locale and --in-locale")
        code_page = locale_code_page(args.locale)
        # A locale that is not generated stops here, once, with the script's own words.
        if subprocess.run([str(args.in_locale), args.locale, "true"]).returncode != 0:
            return 1
        tools = dataclasses.replace(tools, code_page=code_page,
                                    wine=(str(args.in_locale), args.locale, "wine"))
        cases = codepage_cases(SCRIPTS[code_page])
    else:
        cases = CASES if args.what == "cases" else sweep_cases()
    if args.only:
        cases = [c for c in cases if args.only in c.name]
    if args.what == "cases":
        ok = run_all(cases, args.work, tools, args.jobs, "end-to-end cases", args.verbose)
    elif args.what == "codepage":
        ok = run_all(cases, args.work, tools, args.jobs, f"code page {tools.code_page}",
                     args.verbose)
    else:
        ok = run_all(cases, args.work, tools, args.jobs, "fault sweep", args.verbose)
        faults = {c.fault for c in cases}
        functions = {fn for fn, _ in faults if not fn.endswith(".dll")}
        print(f"fault sweep: {len(cases)} runs, {len(faults)} faults (a function and a way of "
              f"failing, over {len(functions)} functions, and the library file missing)")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
