#!/usr/bin/env python3
"""Writes the documents' parts that follow from the lists: from the settings list
(core/settings.json) the user guide's switch table and its sentence naming the keys, the
deployment guide's property table, and the sample settings file's paragraph on the switches and
its [GENERAL] section; from the item rules (fetch/item-rules.json) the user guide's lists of the
refused characters, the characters kept, and the skipped types; from the fixed texts
(core/texts.json) the user guide's table of messages. Nothing else in those files is touched.

Usage: make-docs.py [--check] [ROOT]   (ROOT: the checkout this file is in)
  --check  writes nothing; fails, naming each file, when a file is not as it would be written
           (a hand edit of a generated part, or a list changed without this run)
"""
import json
import re
import sys
import textwrap
from pathlib import Path

SETTINGS = "core/settings.json"
ITEM_RULES = "fetch/item-rules.json"
TEXTS = "core/texts.json"
USER_GUIDE = "docs/user-guide.md"
DEPLOYMENT = "docs/deployment.md"
SAMPLE = "packaging/VornDocumentFetcher.ini"
HOW = "written by scripts/lib/make-docs.py from {}"


class Unwritable(Exception):
    """A document lacks the place a part goes to."""


def read_settings(root: Path) -> list[dict]:
    settings = json.loads((root / SETTINGS).read_text(encoding="utf-8"))["settings"]
    for s in settings:
        s["switch"] = "/" + s["switch"].strip()
        s.setdefault("doc", {})
    return settings


def between(text: str, name: str, body: str, path: str, source: str = SETTINGS) -> str:
    """text with the lines between the markers of part NAME (made from SOURCE) replaced by body."""
    start, end = f"<!-- {name}: {HOW.format(source)} -->\n", f"<!-- end of {name} -->\n"
    found = re.search(re.escape(start) + r"(.*?)" + re.escape(end), text, re.S)
    if not found:
        raise Unwritable(f"{path}: no markers for {name} ({start.strip()} ... {end.strip()})")
    return text[:found.start(1)] + body + text[found.end(1):]


def row(*cells: str) -> str:
    return ("| " + " | ".join(cells) + " |\n").replace("|  |", "| |")


def sentence(words: str) -> str:
    return words[:1].upper() + words[1:]


def and_list(words: list[str]) -> str:
    return words[0] if len(words) == 1 else ", ".join(words[:-1]) + " and " + words[-1]


def switch_table(settings: list[dict]) -> str:
    table = row("Switch", "Value", "Required") + "|---|---|---|\n"
    first_key = True
    for s in settings:
        if not s.get("missing"):
            required = "no"
        elif not s.get("key"):
            required = "yes, always"
        else:
            where = " in the settings file" if first_key else ""
            required, first_key = f"yes (or `{s['key']}`{where})", False
        table += row(f"`{s['switch']}`", s["doc"].get("value", ""), required)
    return table


def keys_paragraph(settings: list[dict]) -> str:
    keys = [f"`{s['key']}`" for s in settings if s.get("key")]
    others = [s["doc"].get("name", s["switch"]) for s in settings if not s.get("key")]
    text = ("`VornDocumentFetcher.ini`, in the program's own folder, gives the values the command "
            f"line leaves out. The program only reads it. Section `[GENERAL]`, keys "
            f"{and_list(keys)}.")
    if others:
        text += f" {sentence(and_list(others))} come from the command line only."
    return textwrap.fill(text, 98) + "\n"


def messages_table(texts: dict, settings: list[dict]) -> str:
    """The messages table: each row of the list, its {Name}s filled in from the texts."""
    named = {name: text.strip() for group in ("status", "notices", "failures")
             for name, text in texts[group].items()}
    named["MissingLines"] = ", ".join(f'"{s["missing"].strip()}"' for s in settings
                                      if s.get("missing"))

    def filled(text: str) -> str:
        unknown = set(re.findall(r"\{(\w+)\}", text)) - set(named)
        if unknown:
            raise Unwritable(f"{TEXTS}: the guide names no text {', '.join(sorted(unknown))}")
        return re.sub(r"\{(\w+)\}", lambda m: named[m.group(1)], text)

    table = row("Message", "Meaning, and what to do") + "|---|---|\n"
    for message in texts["guide"]:
        table += row(filled(message["message"]), filled(message["meaning"]))
    return table


def property_table(settings: list[dict]) -> str:
    table = row("Property", "Key", "Note") + "|---|---|---|\n"
    for s in settings:
        if s.get("property"):
            table += row(f"`{s['property']}`", f"`{s['key']}`", s["doc"].get("note", ""))
    return table


def comment(text: str) -> str:
    return "".join("; " + line + "\n" for line in textwrap.wrap(text, 96))


def sample(text: str, settings: list[dict]) -> str:
    keyed = [s for s in settings if s.get("key")]
    unkeyed = [s for s in settings if not s.get("key")]
    words = (f"The program only reads this file. Each value here is used only when the command "
             f"line does not give it: {and_list([s['switch'] for s in keyed])} on the command line "
             f"win over {and_list([s['key'] for s in keyed])} below.")
    if unkeyed:
        named = [f"{s['doc'].get('name', s['switch'])} ({s['switch']})" for s in unkeyed]
        words += f" {sentence(and_list(named))} are given on the command line only."
    head = "; The program only reads this file."
    found = re.search(r"^" + re.escape(head) + r".*?(?=^;\n)", text, re.M | re.S)
    general = text.find("\n[GENERAL]\n")
    if not found or general < 0:
        raise Unwritable(f"{SAMPLE}: no paragraph beginning {head!r}, or no [GENERAL] line")
    section = "[GENERAL]\n"
    for s in keyed:
        section += "".join(f"; {line}\n" for line in s["doc"].get("comment", []))
        section += f"{s['key']}={s['doc'].get('sample', '')}\n"
    text = text[:found.start()] + comment(words) + text[found.end():]
    return text[:text.find("\n[GENERAL]\n") + 1] + section


def code_list(characters: str) -> str:
    return " ".join(f"`{c}`" for c in characters)


def bullet(text: str) -> str:
    return textwrap.fill("- " + text, 98, subsequent_indent="  ", break_on_hyphens=False) + "\n"


def refused_list(rules: dict) -> str:
    return "".join(bullet(f"{code_list(group['characters'])}, {group['why']};")
                   for group in rules["refused"])


def kept_paragraph(rules: dict) -> str:
    kept = code_list(rules["kept"])
    return textwrap.fill(
        f"Letters, marks, digits, punctuation and symbols of any script, {kept} among them, stay, so"
        " an item `é41` still becomes `VORN_é41.png`, and `表` `VORN_表.png`.", 98) + "\n"


def types_list(rules: dict) -> str:
    return "".join(bullet(f"{group['why']}: " + " ".join(f"`.{t}`" for t in group["types"]) + ".")
                   for group in rules["types"])


def written(root: Path) -> dict[str, str]:
    """Each document as this script writes it."""
    settings = read_settings(root)
    guide = (root / USER_GUIDE).read_text(encoding="utf-8")
    guide = between(guide, "the switch table", switch_table(settings), USER_GUIDE)
    guide = between(guide, "the keys", keys_paragraph(settings), USER_GUIDE)
    texts = json.loads((root / TEXTS).read_text(encoding="utf-8"))
    guide = between(guide, "the messages", messages_table(texts, settings), USER_GUIDE, TEXTS)
    rules = json.loads((root / ITEM_RULES).read_text(encoding="utf-8"))
    for name, body in [("the refused characters", refused_list(rules)),
                       ("the kept characters", kept_paragraph(rules)),
                       ("the skipped types", types_list(rules))]:
        guide = between(guide, name, body, USER_GUIDE, ITEM_RULES)
    deployment = (root / DEPLOYMENT).read_text(encoding="utf-8")
    deployment = between(deployment, "the property table", property_table(settings), DEPLOYMENT)
    ini = sample((root / SAMPLE).read_text(encoding="utf-8"), settings)
    return {USER_GUIDE: guide, DEPLOYMENT: deployment, SAMPLE: ini}


def main(arguments: list[str]) -> int:
    check = "--check" in arguments
    rest = [a for a in arguments if a != "--check"]
    root = Path(rest[0]) if rest else Path(__file__).resolve().parents[2]
    try:
        documents = written(root)
    except Unwritable as problem:
        print(f"make-docs: {problem}", file=sys.stderr)
        return 1
    stale = [path for path, text in documents.items()
             if (root / path).read_text(encoding="utf-8") != text]
    if check:
        for path in stale:
            print(f"make-docs: {path} is not as scripts/lib/make-docs.py writes it from the lists"
                  " (a generated part edited by hand?): run it", file=sys.stderr)
        if not stale:
            print("make-docs: the documents' lists as the lists give them")
        return 1 if stale else 0
    for path in stale:
        (root / path).write_text(documents[path], encoding="utf-8")
        print(f"make-docs: wrote {path}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
