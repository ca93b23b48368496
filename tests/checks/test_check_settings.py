#!/usr/bin/env python3
"""scripts/lib/check-settings.py over a small tree of the four files it reads, with one fault
planted in each case."""
import unittest
from pathlib import Path

from checker_table import Case, CheckerTable, Edit, script

SETTINGS = "core/settings.json"
GUIDE = "docs/user-guide.md"
DEPLOYMENT = "docs/deployment.md"
SAMPLE = "packaging/VornDocumentFetcher.ini"

# The secret's key holds the word its row's note must say, so that only the note answers for it.
FILES = {
    SETTINGS: """{"settings": [
  {"field": "sHost", "switch": "HST ", "key": "Host", "property": "HOST",
   "missing": "Hostname not found "},
  {"field": "sToken", "switch": "TOK ", "key": "hiddenToken", "property": "TOKEN",
   "missing": "Token not found ", "secret": true},
  {"field": "sQuery", "switch": "QRY ", "missing": "Query not found "},
  {"field": "sArchive", "switch": "ARC "}
]}
""",
    GUIDE: """# Guide

## Command line

| Switch | Value | Required |
|---|---|---|
| `/HST` | the host | yes (or `Host` in the settings file) |
| `/TOK` | the token | yes (or `hiddenToken`) |
| `/QRY` | what to look for | yes, always |
| `/ARC` | the archive | no |

## Settings file

The keys `Host` and `hiddenToken`, in the section `GENERAL`.

## What you may see

| Message | Why |
|---|---|
| "Hostname not found" | no host |
| "Token not found" | no token |
| "Query not found" | no query |
""",
    DEPLOYMENT: """# Deployment

| Property | Key | Note |
|---|---|---|
| `HOST` | `Host` | |
| `TOKEN` | `hiddenToken` | hidden from the installer log |
""",
    SAMPLE: """; The sample.
[GENERAL]
Host=archive.example
hiddenToken=
; Other=x
[OTHER]
Unrelated=1
""",
}

P = "settings: "
CASES = [
    Case("a required setting's row says no",
         [Edit(GUIDE, "what to look for | yes, always", "what to look for | no")],
         [P + GUIDE + ': the row of /QRY does not say "yes" in its Required column']),
    Case("an optional setting's row says yes",
         [Edit(GUIDE, "the archive | no", "the archive | yes")],
         [P + GUIDE + ': the row of /ARC does not say "no" in its Required column']),
    Case("a row without its Required column",
         [Edit(GUIDE, "| `/ARC` | the archive | no |", "| `/ARC` | the archive |")],
         [P + GUIDE + ': the row of /ARC does not say "no" in its Required column']),
    Case("a switch row the list does not have",
         [Edit(GUIDE, "| `/ARC`", "| `/XYZ` | more | no |\n| `/ARC`")],
         [P + GUIDE + ": the switch table has /XYZ, which is no setting"]),
    Case("a switch without its row",
         [Edit(GUIDE, "| `/TOK` | the token | yes (or `hiddenToken`) |\n", "")],
         [P + GUIDE + ": the switch table has no row for /TOK"]),
    Case("no switch table at all",
         [Edit(GUIDE, "| Switch | Value | Required |", "| Option | Value | Required |")],
         [P + GUIDE + ": no switch table (| Switch | ...)"]
         + [P + GUIDE + f": the switch table has no row for /{s}"
            for s in ("HST", "TOK", "QRY", "ARC")]),
    Case("a keyed setting's row without its key",
         [Edit(GUIDE, "yes (or `Host` in the settings file)", "yes")],
         [P + GUIDE + ": the row of /HST does not name `Host`"]),
    Case("the settings file section without a key",
         [Edit(GUIDE, "The keys `Host` and", "The keys")],
         [P + GUIDE + ": the Settings file section does not name `Host`"]),
    Case("a missing-settings line no table quotes",
         [Edit(GUIDE, '| "Token not found" | no token |\n', "")],
         [P + GUIDE + ': no table quotes the message "Token not found"']),
    Case("a secret's row that does not say hidden",
         [Edit(DEPLOYMENT, "hidden from the installer log", "kept in the clear")],
         [P + DEPLOYMENT + ": the row of TOKEN does not say it is hidden from the log"]),
    Case("a property without its row", [Edit(DEPLOYMENT, "| `HOST` | `Host` | |\n", "")],
         [P + DEPLOYMENT + ": the property table has no row for HOST"]),
    Case("a property row with another key",
         [Edit(DEPLOYMENT, "| `HOST` | `Host` |", "| `HOST` | `Port` |")],
         [P + DEPLOYMENT + ": the row of HOST does not give the key `Host`"]),
    Case("a property row the list does not have",
         [Edit(DEPLOYMENT, "| `HOST`", "| `PORT` | `Port` | |\n| `HOST`")],
         [P + DEPLOYMENT + ": the property table has PORT, which sets no setting"]),
    Case("a sample key in another section only",
         [Edit(SAMPLE, "Host=archive.example\n", ""), Edit(SAMPLE, "Unrelated=1", "Host=x")],
         [P + SAMPLE + ": [GENERAL] has no line Host="]),
    Case("a sample key commented out",
         [Edit(SAMPLE, "hiddenToken=", "; hiddenToken=")],
         [P + SAMPLE + ": [GENERAL] has no line hiddenToken="]),
    Case("a sample key the list does not have",
         [Edit(SAMPLE, "hiddenToken=\n", "hiddenToken=\nPort=1\n")],
         [P + SAMPLE + ": [GENERAL] has Port=, which is no setting's key"]),
    # A setting added to the list alone is missed by every document that names settings.
    Case("a new setting in the list only",
         [Edit(SETTINGS, '{"field": "sArchive"',
               '{"field": "sPort", "switch": "PRT ", "key": "Port", "property": "PORT",\n'
               '   "missing": "Port not found "},\n  {"field": "sArchive"')],
         [P + GUIDE + ": the switch table has no row for /PRT",
          P + GUIDE + ": the Settings file section does not name `Port`",
          P + GUIDE + ': no table quotes the message "Port not found"',
          P + DEPLOYMENT + ": the property table has no row for PORT",
          P + SAMPLE + ": [GENERAL] has no line Port="]),
]


class CheckSettingsTest(CheckerTable, unittest.TestCase):
    FILES = FILES
    CASES = CASES

    def command(self, root: Path) -> list[str]:
        return script("check-settings.py") + [str(root)]


if __name__ == "__main__":
    unittest.main()
