"""The end-to-end runs' archive, the Case type and the table of cases, in 1252 and other code pages."""
from __future__ import annotations

import dataclasses
import json
import re
from pathlib import Path
from typing import Optional, Union

PASSWORD = "Pw-S3ntinel-ä7"
# The password's distinctive part: a leak of any form of it shows this much.
PASSWORD_MARK = "s3ntinel"

# The tests' copy of the program's fixed texts, shared with the C++ tests and the pictures.
TEXTS = json.loads((Path(__file__).resolve().parents[1] / "support" / "texts.json")
                   .read_text(encoding="utf-8"))
FAILURES = TEXTS["failures"]
AUCUN = TEXTS["notices"]["NothingFound"]
QUESTION_TAIL = TEXTS["notices"]["QuestionTail"]
QUESTION2 = "2" + QUESTION_TAIL
LIB = FAILURES["Library"]
# The system's own reason follows.
NOT_LOADED = re.compile(re.escape(FAILURES["NotLoaded"]) + r" \S.*")
# The fetch run's error report: its number and description are the program's own choice.
REPORT = re.compile(r"Function: GetVornArchiveImage\r\nNumber: -?\d+\r\nDescription: \S.*")

# The status texts by the names the traces give them.
STATUS = TEXTS["status"]

STATEMENT = ("select top 20 do.docid,nid,version,revision,creation_date,flags from VORNDOCS_FACT"
             " do where   {}  order by nid desc, version desc, revision desc")

# Of the types skipped because they act when opened: a sample of each kind.
TYPES_SKIPPED = ["settingcontent-ms", "iso", "img", "vhdx", "py", "docm", "XLSM", "iqy",
                 "library-ms", "search-ms", "msix", "appinstaller", "rdp", "themepack", "dll",
                 "html", "mht", "one", "psm1", "vsto", "cer", "website"]

# The archive FACT: documents.tsv and data.tsv rows, and the items' contents.
DOCUMENTS = [
    ("docid", "nid", "version", "revision", "creation_date", "flags", "c1001", "c25"),
    ("101", "5001", "1", "0", "2024-01-05", "0", "A12", "été"),
    ("102", "5002", "1", "0", "2024-01-06", "0", "A12", "hiver"),
    ("103", "5003", "1", "0", "2024-01-07", "0", "B7", "l'hiver"),
    ("104", "5004", "1", "0", "2024-01-08", "0", "Café", "neige"),
    ("105", "5005", "1", "0", "2024-01-09", "0", "BROKEN", "pluie"),
    ("106", "5006", "1", "0", "2024-01-10", "0", "CRAFTED", "orage"),
    ("107", "5007", "1", "0", "2024-01-11", "0", "LONG", "grêle"),
    ("108", "5008", "1", "0", "2024-01-12", "0", "TYPES", "grésil"),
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
    # Names an archive could send to add to the viewer's command line, or to be run; one kept.
    ("106", "20&mkdir PWNED&", "p.tif", "2000", "files/61.bin"),
    ("106", "17 --evil=1 x", "p.tif", "2000", "files/61.bin"),
    ("106", "62", "a.t%PATH%f", "2000", "files/61.bin"),
    ("106", "63", "run.exe", "2000", "files/61.bin"),
    ("106", "5.CMD", "name.", "2000", "files/61.bin"),
    ("106", "k'#@$+~[]{}", "p.tif", "2000", "files/61.bin"),
    # The measured data ids of 240 and 19,000 characters: paths past MAX_PATH under any TEMP of
    # a run (its folder alone is longer than 20); the third item is downloaded as ever.
    ("107", "7" * 240, "p.tif", "2000", "files/61.bin"),
    ("107", "8" * 19000, "p.tif", "2000", "files/61.bin"),
    ("107", "71", "kept.tif", "2000", "files/61.bin"),
    # Types that act when opened, one or two of each kind, and characters that hide or split
    # (a no-break space, a soft hyphen: 0xA0 and 0xAD in 1252); the images stay.
    *(("108", str(700 + k), "p." + t, "2000", "files/61.bin") for k, t in enumerate(TYPES_SKIPPED)),
    ("108", "a\u00a0b", "p.tif", "2000", "files/61.bin"),
    ("108", "c\u00adb", "p.tif", "2000", "files/61.bin"),
    ("108", "71", "scan.tif", "2000", "files/61.bin"),
    ("108", "72", "drawing.svg", "2000", "files/61.bin"),
    ("108", "73", "photo.JPG", "2000", "files/61.bin"),
]


def content(item: str) -> bytes:
    return f"content of data item {item}\n".encode()


ITEM_FILES = {"11": content("11"), "12": content("12"), "21": content("21"), "31": content("31"),
              "41": content("é41"), "52": content("52"), "61": content("61")}

# The program's exit code after a close request stopped its run (ERROR_CANCELLED).
CANCELLED = 1223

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
    # The viewer is a batch file (v.cmd) that writes "[%1] [%2]" to out/viewers/batch.log:
    # these lines are expected there, {temp} as above.
    batch_lines: Optional[list[str]] = None
    # More for e2e_launch: a show state (--show N), a close (--close-when-busy STATUS,
    # --close-under-boxes, --close-boxes).
    launch: list[str] = dataclasses.field(default_factory=list)
    crashed_in: str = ""  # the export that crashed: the call log must end with its call
    # How the fetcher's settings file is saved: "ansi" (the run's code page), "utf-8" or
    # "utf-8-sig" (with a byte-order mark), as Notepad offers them.
    settings_encoding: str = "ansi"
    # The caller's current folder, a folder of the run's ("": the program's folder), and files
    # planted in the run's folders: (where, relative to the run's folder; what: "library", the
    # local library, "viewer", the viewer stand-in, or a file of the --variants folder).
    cwd: str = ""
    plant: list[tuple[str, str]] = dataclasses.field(default_factory=list)
    # Folders of the run's put first on PATH, before the system's; none: PATH is Wine's own.
    path: list[str] = dataclasses.field(default_factory=list)
    # The viewer program path as the program is given it, when it is not {prg}'s full path.
    program: str = ""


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
    # The window closed (WM_CLOSE, as taskkill without /f sends it) while the first download
    # blocks in a slow library: the run stops after that call, closes document, archive and
    # connection with their own texts, shows no box, starts no viewer and ends with
    # ERROR_CANCELLED; the file downloaded stays in TEMP.
    Case("closed while a download blocks", ARGS + "A12", [],
         library_ini={"vorndmsGetDataFile.DelayMs": "2500"},
         launch=["--close-when-busy", STATUS["OD"]], trace=SEARCH_TWO + """
OpenDoc OD 5
ListDocData OD 5
GetNextLine2*2 OD 5
GetDataFile OD 5
CloseDoc CD 5
""" + CLOSED_AFTER_SEARCH, files=dict([F21]), exit_code=CANCELLED),
    # The last library call blocks and the close waits behind it: still no viewer for the one
    # file, though no status text follows to repaint.
    Case("closed while the connection closes", ARGS + "1001=A12,25=hiver", [],
         library_ini={"vorndmsStop.DelayMs": "2500"}, launch=["--close-when-busy", STATUS["CC"]],
         trace=SEARCH_ONE + DOC_102 + CLOSED_AFTER_SEARCH, files=dict([F21]),
         exit_code=CANCELLED),
    # A close under a box is kept, to the window (taskkill posts one to it) or to the box itself
    # (taskkill posts one there too): once the box has gone the run stops, with ERROR_CANCELLED.
    # Under the question it is no Yes, even with Yes pressed after it (Windows keeps the box up).
    Case("closed under the question", ARGS + "A12", [ASK2], answer="YES",
         launch=["--close-under-boxes"],
         trace=SEARCH_TWO + DOC_102 + DOC_101 + CLOSED_AFTER_SEARCH,
         files=dict([F21, F11]), exit_code=CANCELLED),
    Case("the question's own close", ARGS + "A12", [ASK2], answer="YES",
         launch=["--close-boxes"],
         trace=SEARCH_TWO + DOC_102 + DOC_101 + CLOSED_AFTER_SEARCH,
         files=dict([F21, F11]), exit_code=CANCELLED),
    # After a failure's box, no "Aucun document" box follows.
    Case("connect refused, its box's own close", ARGS + "A12/PRT 4712",
         [err("The archive server could not be reached: connection refused (10061).")],
         launch=["--close-boxes"], trace="""
SetConnectInfo OC 1
Start OC 1
GetLastErrorMsg OC 1
""", exit_code=CANCELLED),
    # The last box of the run: nothing follows it, but the caller learns of the close.
    Case("no match, closed under the notice", ARGS + "ZZZ", [NOTHING],
         launch=["--close-under-boxes"], trace=OPENED + """
SearchDocs4 QD 4
GetNextLine2*2 QD 4
""" + CLOSED_AFTER_SEARCH, exit_code=CANCELLED),
    # A calling application may start the program minimised and without activating it.
    Case("two files, Yes, started minimised without activation", ARGS + "A12", [ASK2],
         launch=["--show", "7"], trace=SEARCH_TWO + DOC_102 + DOC_101 + CLOSED_AFTER_SEARCH,
         viewers=[r"{temp}\VORN_21.TIF", r"{temp}\VORN_11.tif"], files=dict([F21, F11])),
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
    Case("library missing", ARGS + "A12", [err(NOT_LOADED), NOTHING], library="none", trace=""),
    Case("export missing", ARGS + "A12", [
        err(LIB + FAILURES["NoFunction"] + "vorndmsOpenArchiv."), NOTHING],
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
    # paths. The viewer's path is quoted; TEMP's holds a space, so it goes by its short form,
    # and the file's path, unquoted, is one argument.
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
         fetcher_ini=fetcher_ini(Program=None), temp_name="temp é dir", viewer_dir="vue é",
         short_temp=True),
    # A user name with a space puts one into TEMP (C:\Users\Anna Berg\AppData\Local\Temp): the
    # library and the viewer get the short form, which has none.
    Case("TEMP with a space", ARGS + "1001=A12,25=hiver", [],
         trace=SEARCH_ONE + DOC_102 + CLOSED_AFTER_SEARCH,
         viewers=[r"{temp}\VORN_21.TIF"], files=dict([F21]), temp_name="Anna Berg Temp",
         short_temp=True),
    # Paths past MAX_PATH are never handed to the library: no call, no file, no box.
    Case("data ids too long for a path", ARGS + "LONG", [], trace=SEARCH_ONE + """
OpenDoc OD 5
ListDocData OD 5
GetNextLine2*4 OD 5
GetDataFile OD 5
CloseDoc CD 5
""" + CLOSED_AFTER_SEARCH, call_args=[("GetDataFile", 0, 1, "71")],
         viewers=[r"{temp}\VORN_71.tif"], files={"VORN_71.tif": ITEM_FILES["61"]}),
    # Server text never becomes a command: a batch-file viewer (cmd.exe reads its command line)
    # gets the one kept item as %1 alone; the items whose names hold a blank, & or %, or name a
    # program, are neither downloaded nor counted, and no PWNED folder appears.
    Case("batch-file viewer and crafted data ids", ARGS + "CRAFTED", [], trace=SEARCH_ONE + """
OpenDoc OD 5
ListDocData OD 5
GetNextLine2*7 OD 5
GetDataFile OD 5
CloseDoc CD 5
""" + CLOSED_AFTER_SEARCH, call_args=[("GetDataFile", 0, 1, "k'#@$+~[]{{}}")],
         files={"VORN_k'#@$+~[]{}.tif": ITEM_FILES["61"]},
         batch_lines=[r"[{temp}\VORN_k'#@$+~[]{{}}.tif] []"]),
    # Only the images of document 108 are downloaded, counted and handed on.
    Case("types that act when opened and hidden characters", ARGS + "TYPES",
         [Box("3" + QUESTION_TAIL, question=True)], trace=SEARCH_ONE + f"""
OpenDoc OD 5
ListDocData OD 5
GetNextLine2*{len(TYPES_SKIPPED) + 6} OD 5
GetDataFile OD 5
GetDataFile*2 DF 5
CloseDoc CD 5
""" + CLOSED_AFTER_SEARCH,
         call_args=[("GetDataFile", 0, 1, "71"), ("GetDataFile", 1, 1, "72"),
                    ("GetDataFile", 2, 1, "73")],
         viewers=[r"{temp}\VORN_71.tif", r"{temp}\VORN_72.svg", r"{temp}\VORN_73.JPG"],
         files={"VORN_71.tif": ITEM_FILES["61"], "VORN_72.svg": ITEM_FILES["61"],
                "VORN_73.JPG": ITEM_FILES["61"]}),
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
] + [
    # The caller's current folder (a share, Downloads, an unpacked archive) gives no code: not
    # the library, not a DLL the library needs, not a viewer named without a folder.
    Case("library only in the current folder", ARGS + "A12", [err(NOT_LOADED), NOTHING],
         library="none", cwd="caller", plant=[("caller/vorndmsclntlib.dll", "library")],
         trace=""),
    Case("the library's dependency only in the current folder", ARGS + "A12",
         [err(NOT_LOADED), NOTHING], library="needs-vorndep", cwd="caller",
         plant=[("caller/vorndep.dll", "needs-vorndep/vorndep.dll")], trace=""),
    # PATH is still searched, and a copy in the current folder (one without the export the
    # library needs) does not come first.
    Case("the library's dependency on PATH, a broken copy in the current folder",
         ARGS + "1001=A12,25=hiver", [], library="needs-vorndep", cwd="caller", path=["onpath"],
         plant=[("onpath/vorndep.dll", "needs-vorndep/vorndep.dll"),
                ("caller/vorndep.dll", "broken-vorndep/vorndep.dll")],
         trace=SEARCH_ONE + DOC_102 + CLOSED_AFTER_SEARCH,
         viewers=[r"{temp}\VORN_21.TIF"], files=dict([F21])),
    # Named apart from Wine's own view.exe in System32, which a bare "view.exe" starts.
    Case("viewer named without a folder, only in the current folder",
         ARGS + "1001=A12,25=hiver/PRG vornview.exe", [err(REPORT)], cwd="caller",
         plant=[("caller/vornview.exe", "viewer")], fetcher_ini=fetcher_ini(Program=None),
         trace=SEARCH_ONE + DOC_102 + CLOSED_AFTER_SEARCH, files=dict([F21])),
    Case("viewer named without a folder, on PATH", ARGS + "1001=A12,25=hiver/PRG vornview.exe",
         [], cwd="caller", path=["onpath"], plant=[("onpath/vornview.exe", "viewer")],
         program="vornview.exe", fetcher_ini=fetcher_ini(Program=None),
         trace=SEARCH_ONE + DOC_102 + CLOSED_AFTER_SEARCH,
         viewers=[r"{temp}\VORN_21.TIF"], files=dict([F21])),
    # One in System32 (a console program that ends by itself): started, so no report.
    Case("viewer named without a folder, in System32", ARGS + "1001=A12,25=hiver/PRG attrib.exe",
         [], cwd="caller", fetcher_ini=fetcher_ini(Program=None),
         trace=SEARCH_ONE + DOC_102 + CLOSED_AFTER_SEARCH, files=dict([F21])),
]


# --- Runs in other system code pages ------------------------------------------------------------

@dataclasses.dataclass(frozen=True)
class Script:
    """Names in one code page's own script, which that code page carries and 1252 does not; the
    folders' without a space, which would send TEMP by its short form."""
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
    Script(1250, "Łódź-żółć", "Tymczasowe-śnieg", "Łukasz", "Źródło", "Żaden",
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
    # The code page carries TEMP's name, which holds no space: the library gets it as it is, no
    # short form.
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
        folder_suffix="-" + script.folder)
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
             temp_name=script.temp, folder_suffix="-" + script.folder),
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
             temp_name=script.temp, folder_suffix="-" + script.folder),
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
