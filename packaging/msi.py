#!/usr/bin/python3
"""Builds VornDocumentFetcher's Windows Installer package and checks it against the Windows
Installer rules that Wine's msiexec does not apply.

Usage: packaging/msi.py build INPUTS OUT_DIR [VERSION]   (packaging/make-msi.sh runs it)
       packaging/msi.py check MSI SETTINGS              (prints each broken rule, fails on any)
       packaging/msi.py property MSI NAME               (a value of the Property table)
       packaging/msi.py rows MSI TABLE                  (the table, tab-separated, no header)
       packaging/msi.py input INPUTS NAME               (one value of INPUTS)
       packaging/msi.py sql MSI OUT STATEMENT...        (a copy of MSI with the statements
                                                         applied: a broken package for a test)

INPUTS is the packaging/msi-inputs.json a Windows tree's Packaging.cmake writes; SETTINGS is the
install-settings.txt beside it (the settings the installer may set, read from core/settings.json).
Runs under Debian's /usr/bin/python3, where PyGObject binds the libmsi that msitools is built on.

How the settings entries behave on Windows Installer. Each settings key has a component of its
own that holds only its IniFile row (written by WriteIniValues with action 0: add the line or
replace the key's line) and, as its key path, a registry value under the product's key naming
the version that wrote it. Its condition is "PROPERTY AND NOT Installed" and it is transitive
(64): Windows Installer evaluates a transitive component's condition again when it reinstalls
the product (a repair: REINSTALL set), and removes the component once the condition is false.
RemoveIniValues is not sequenced, so no component's removal ever takes a line out.
  - First install, or a major upgrade (a new product code: Installed is empty): a component is
    installed when its property has a value; its line is written.
  - Repair or reinstall (REINSTALL, /f), with or without properties, a redeploy with a transform
    (which applies its properties again each time): Installed is set, each condition is false,
    the transitive component is removed (its registry value goes), and with RemoveIniValues
    absent its line stays.
  - The installed package again (a plain /i): maintenance mode with nothing to reinstall; no
    condition is evaluated again and its properties change nothing.
  - Major upgrade without properties: no settings component is installed; the old version's are
    removed with it, taking only their registry values. No line changes.
  - Uninstall: the settings file stays as it is, hand edits included.
  - First install (no product, no earlier version found), a reinstall after an uninstall among
    them: a settings file already in the folder is removed before any line is written
    (FreshSettings, see edit_tables), so that the file is always the installer's own.
Microsoft advises conditioning a transitive component on the machine's state, not on a property
that a later run may not give again. Here the property condition is what is wanted and it is
sound: the product is per machine only, keeps no per-user data and has no advertised entry point
(no shortcut, extension or class that could start a repair on a user's first use), so a
reinstall runs only when an administrator or the deployment asks for one, and then the
component's removal, which leaves the line, is the intended outcome.
So a key is changed in place by editing the file or by a new version given its property.
"""
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import uuid
import xml.etree.ElementTree as ET
from pathlib import Path

import gi

gi.require_version("Libmsi", "1.0")
from gi.repository import Libmsi  # noqa: E402

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
pe_version = __import__("pe-version")  # a script's name, with its dash, as a module

# The UpgradeCode of each architecture never changes: it is what makes a later package replace an
# earlier one. The two architectures are two products, which can stand side by side.
ARCHITECTURES = {
    "i686": {"arch": "x86", "win64": False, "folder": "ProgramFilesFolder",
             "upgrade": "C2C49CBD-4465-43A8-871E-627BC1144195"},
    "x86_64": {"arch": "x64", "win64": True, "folder": "ProgramFiles64Folder",
               "upgrade": "8D872B65-D3E8-4BD8-8CF4-AD792815782D"},
}
SETTINGS_FILE = "VornDocumentFetcher.ini"
SETTINGS_SHORT = "VORNDO~1.INI"
SAMPLE_FILE = SETTINGS_FILE + ".sample"
# The install folder: SYSTEM and Administrators full control, Users read and execute, nothing
# inherited from above (protected), inherited by every file and folder below. OWNER RIGHTS
# (S-1-3-4) read and execute replaces the owner's implied READ_CONTROL and WRITE_DAC: the lock
# replaces the DACL, not the owner, and a user who created the folder before the install stays
# its owner. App containers (S-1-15-2-1) and restricted ones (S-1-15-2-2) keep the read access
# Program Files gives them, since the lock replaces the inherited entries at the default location
# too. The last three by SID string: Windows 7 does not parse the alias AC, and no version is
# documented for OW; an SDDL it cannot resolve fails the install (1943).
FOLDER_SDDL = ("D:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)"
               "(A;OICI;0x1200a9;;;S-1-3-4)(A;OICI;0x1200a9;;;S-1-15-2-1)"
               "(A;OICI;0x1200a9;;;S-1-15-2-2)")
# The SID strings' aliases ("SID Strings"), those Windows 7 SP1 parses first.
WINDOWS7_ALIASES = {"BA": "S-1-5-32-544", "SY": "S-1-5-18", "BU": "S-1-5-32-545",
                    "AU": "S-1-5-11", "WD": "S-1-1-0", "CO": "S-1-3-0"}
ALIASES = {**WINDOWS7_ALIASES, "OW": "S-1-3-4", "AC": "S-1-15-2-1"}
SID_STRING = re.compile(r"S-1-\d+(-\d+)+")
SYSTEM, ADMINISTRATORS = ALIASES["SY"], ALIASES["BA"]
# The trustees that only read, by SID: users, the folder's owner, both kinds of app container.
READERS = {"S-1-5-32-545": "users cannot read it (the program runs as the user)",
           "S-1-3-4": "no OWNER RIGHTS entry: a user who created the folder first keeps WRITE_DAC",
           "S-1-15-2-1": "app containers cannot read it (Program Files lets them)",
           "S-1-15-2-2": "restricted app containers cannot read it (Program Files lets them)"}
# FILE_GENERIC_READ | FILE_GENERIC_EXECUTE: what a user may do in the folder and to its files.
READ_EXECUTE = 0x1200A9
FULL_ACCESS = {"FA", "GA", "0x1f01ff"}
# KeepInstalledFolder's condition: the installed folder, found, is the folder of every maintenance
# run and of an upgrade not given INSTALLDIR; with no product found (a first install) the setter
# never runs, whatever INSTALLEDFOLDER the command line gives (see edit_tables).
KEEP_FOLDER_CONDITION = ("INSTALLEDFOLDER AND "
                         "(Installed OR WIX_UPGRADE_DETECTED AND NOT INSTALLDIR)")
# FreshSettings' condition: a first install, where no product and no earlier version is found.
FRESH_SETTINGS_CONDITION = "NOT Installed AND NOT WIX_UPGRADE_DETECTED"
REMOVE_ON_INSTALL = 1  # msidbRemoveFileInstallModeOnInstall
# RegLocator types: a directory (found only while it exists), the raw value (found whenever the
# value exists), and the flag for the 64-bit registry view.
LOCATOR_DIRECTORY, LOCATOR_RAW, LOCATOR_64BIT = 0, 2, 16
WIX = "http://schemas.microsoft.com/wix/2006/wi"
NAMESPACE = {"xmlns": WIX}


class PackagingError(Exception):
    """An input the package cannot be built from."""


# ---------------------------------------------------------------------------------------------
# Tables


def _record(values):
    record = Libmsi.Record.new(len(values))
    for i, value in enumerate(values, 1):
        if isinstance(value, int):
            record.set_int(i, value)
        else:
            record.set_string(i, value)
    return record


class Database:
    """An MSI opened with libmsi: SQL with parameters, rows as dicts keyed by column name."""

    def __init__(self, path, write_to=None):
        flags = Libmsi.DbFlags.TRANSACT if write_to else Libmsi.DbFlags.READONLY
        self.db = Libmsi.Database.new(str(path), flags, str(write_to) if write_to else None)

    def run(self, sql, *values):
        query = Libmsi.Query.new(self.db, sql)
        query.execute(_record(values) if values else None)
        return query

    def tables(self):
        query = self.run("SELECT `Name` FROM `_Tables`")
        names = [r.get_string(1) for r in iter(query.fetch, None)]
        query.close()
        return names

    def rows(self, table):
        """Every row of TABLE, each {column: value}: a str, an int, or None for a null."""
        if table not in self.tables():
            return []
        query = self.run(f"SELECT * FROM `{table}`")
        names_record = query.get_column_info(Libmsi.ColInfo.NAMES)
        types_record = query.get_column_info(Libmsi.ColInfo.TYPES)
        count = names_record.get_field_count()
        names = [names_record.get_string(i) for i in range(1, count + 1)]
        types = [types_record.get_string(i) for i in range(1, count + 1)]
        rows = []
        for record in iter(query.fetch, None):
            row = {}
            for i, (name, kind) in enumerate(zip(names, types), 1):
                if record.is_null(i):
                    row[name] = None
                elif kind[0] in "iI":
                    row[name] = record.get_int(i)
                elif kind[0] in "vV":
                    row[name] = "<stream>"
                else:
                    row[name] = record.get_string(i)
            rows.append(row)
        query.close()
        return rows

    def property(self, name):
        return next((r["Value"] for r in self.rows("Property") if r["Property"] == name), None)

    def summary(self):
        return Libmsi.SummaryInfo.new(self.db, 0)

    def commit(self):
        self.db.commit()


# ---------------------------------------------------------------------------------------------
# 8.3 names

RESERVED = set('[]"\\/:*?<>|+,;= .')


def is_short_name(name):
    """An 8.3 name: one to eight allowed characters, optionally a dot and one to three more."""
    stem, dot, extension = name.partition(".")
    if not 1 <= len(stem) <= 8 or (dot and not 1 <= len(extension) <= 3):
        return False
    return not any(c in RESERVED or ord(c) < 32 for c in stem + extension)


def short_form(name, taken):
    """The 8.3 form Windows gives NAME: the first six allowed characters of its stem, ~N, the
    first three of its extension, upper case, with the lowest N not in TAKEN."""
    stem, _, extension = name.rpartition(".") if "." in name else (name, "", "")

    def allowed(text):
        return "".join(c for c in text.upper() if c not in RESERVED)

    stem, extension = allowed(stem)[:6], allowed(extension)[:3]
    for n in range(1, 10):
        form = f"{stem}~{n}" + (f".{extension}" if extension else "")
        if form not in taken:
            return form
    raise PackagingError(f"no free 8.3 form for {name}")


# ---------------------------------------------------------------------------------------------
# Build


def read_settings(path):
    """The installer's settings, (key, property, secret) each, from install-settings.txt."""
    settings = []
    for line in Path(path).read_text(encoding="utf-8").splitlines():
        if line.strip():
            key, prop, secret = line.split("\t")
            settings.append((key, prop, secret == "1"))
    if not settings:
        raise PackagingError(f"{path}: no settings")
    return settings


def check_version(version):
    """Windows compares the first three fields of ProductVersion only (major and minor at most
    255, build at most 65535): a fourth would install beside the version it should replace."""
    match = re.fullmatch(r"(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*)", version)
    if not match or int(match[1]) > 255 or int(match[2]) > 255 or int(match[3]) > 65535:
        raise PackagingError(f"version {version!r} is not major.minor.build "
                             "(at most 255.255.65535): Windows Installer would not upgrade by it")


def code(upgrade, text):
    """A code derived from the UpgradeCode: the same text always gives the same code."""
    return str(uuid.uuid5(uuid.UUID(upgrade), text)).upper()


def fragment(work, inputs, settings, target):
    """The guide's pictures, in a "pictures" folder beside it where its links point, a component
    each (the picture its key path, so that a repair brings back any one that is missing), and a
    component per settings key, its key path the registry value naming the version that wrote it.
    Component codes are derived from names, so they stay from version to version."""
    ET.register_namespace("", WIX)
    wix = ET.Element(f"{{{WIX}}}Wix")
    frag = ET.SubElement(wix, f"{{{WIX}}}Fragment")
    win64 = "yes" if target["win64"] else "no"
    install = ET.SubElement(frag, f"{{{WIX}}}DirectoryRef", Id="INSTALLDIR")
    folder = ET.SubElement(install, f"{{{WIX}}}Directory", Id="PICTURES", Name="pictures")
    pictures, ids = ET.Element(f"{{{WIX}}}ComponentGroup", Id="Pictures"), set()
    for picture in inputs["pictures"]:
        name = Path(picture).name
        ident = "picture_" + re.sub(r"[^A-Za-z0-9_.]", "_", name)
        if ident in ids:
            raise PackagingError(f"two pictures make the identifier {ident}")
        ids.add(ident)
        component = ET.SubElement(folder, f"{{{WIX}}}Component", Id=ident, Win64=win64,
                                  Guid=code(target["upgrade"], f"component-picture-{name}"))
        ET.SubElement(component, f"{{{WIX}}}File", Id=ident, Source=f"pictures/{name}",
                      KeyPath="yes")
        ET.SubElement(pictures, f"{{{WIX}}}ComponentRef", Id=ident)
    group = ET.Element(f"{{{WIX}}}ComponentGroup", Id="Settings")
    for key, _, _ in settings:
        component = ET.SubElement(install, f"{{{WIX}}}Component", Id=f"Setting{key}",
                                  Guid=code(target["upgrade"], f"component-Setting{key}"),
                                  Win64=win64)
        ET.SubElement(component, f"{{{WIX}}}RegistryValue", Root="HKLM",
                      Key=f"{inputs['product_key']}\\Settings", Name=key, Type="string",
                      Value="[ProductVersion]", KeyPath="yes")
        ET.SubElement(group, f"{{{WIX}}}ComponentRef", Id=f"Setting{key}")
    # The component that clears the folder of a settings file found at a first install (its
    # RemoveFile row, condition and attributes in edit_tables); the key path names the version.
    component = ET.SubElement(install, f"{{{WIX}}}Component", Id="FreshSettings",
                              Guid=code(target["upgrade"], "component-FreshSettings"),
                              Win64=win64)
    ET.SubElement(component, f"{{{WIX}}}RegistryValue", Root="HKLM",
                  Key=inputs["product_key"], Name="SettingsFileMadeBy", Type="string",
                  Value="[ProductVersion]", KeyPath="yes")
    ET.SubElement(group, f"{{{WIX}}}ComponentRef", Id="FreshSettings")
    frag.extend([pictures, group])
    ET.ElementTree(wix).write(work / "fragment.wxs", encoding="utf-8", xml_declaration=True)


def create_table(db, name, columns, key):
    if name not in db.tables():
        db.run(f"CREATE TABLE `{name}` ({columns} PRIMARY KEY `{key}`)")


def edit_tables(db, work, inputs, settings, target):
    """What wixl has no element or attribute for, as table edits."""
    # The program carries its version resource's FILEVERSION and language and no hash row:
    # Windows Installer compares versioned files by version, and a package file said to have
    # none loses to the installed one, leaving the folder without a program after an upgrade.
    resource = pe_version.read(work / "VornDocumentFetcher.exe")
    if resource is None:
        raise PackagingError("VornDocumentFetcher.exe has no version resource")
    db.run("UPDATE `File` SET `Version` = ?, `Language` = ? "
           "WHERE `File` = 'VornDocumentFetcher.exe'", resource[0], str(resource[1]))
    db.run("DELETE FROM `MsiFileHash` WHERE `File_` = 'VornDocumentFetcher.exe'")

    # 8.3 forms of the long names (wixl writes the long ones alone).
    db.run("UPDATE `File` SET `FileName` = 'VORNDO~1.EXE|VornDocumentFetcher.exe' "
           "WHERE `File` = 'VornDocumentFetcher.exe'")
    db.run("UPDATE `File` SET `FileName` = 'USER-G~1.MD|user-guide.md' "
           "WHERE `File` = 'user_guide.md'")
    db.run("UPDATE `File` SET `FileName` = ? WHERE `File` = 'settings_sample'",
           f"VORNDO~1.SAM|{SAMPLE_FILE}")
    db.run("UPDATE `Directory` SET `DefaultDir` = 'VORNDO~1|VornDocumentFetcher' "
           "WHERE `Directory` = 'INSTALLDIR'")
    taken = set()
    for row in [r for r in db.rows("File") if r["Component_"].startswith("picture_")]:
        name = row["FileName"]
        if is_short_name(name):
            taken.add(name.upper())
            continue
        form = short_form(name, taken)
        taken.add(form)
        db.run("UPDATE `File` SET `FileName` = ? WHERE `File` = ?", f"{form}|{name}", row["File"])

    # One settings-file entry per key, in the key's component (see the top of this file).
    create_table(db, "IniFile", "`IniFile` CHAR(72) NOT NULL, `FileName` CHAR(255) NOT NULL "
                 "LOCALIZABLE, `DirProperty` CHAR(72), `Section` CHAR(96) NOT NULL LOCALIZABLE, "
                 "`Key` CHAR(128) NOT NULL LOCALIZABLE, `Value` CHAR(255) NOT NULL LOCALIZABLE, "
                 "`Action` INT NOT NULL, `Component_` CHAR(72) NOT NULL", "IniFile")
    # Transitive (64), the key path a registry value (4), 64-bit (256) in the x86_64 package.
    attributes = 64 + 4 + (256 if target["win64"] else 0)
    for key, prop, _ in settings:
        db.run("INSERT INTO `IniFile` (`IniFile`, `FileName`, `DirProperty`, `Section`, `Key`, "
               "`Value`, `Action`, `Component_`) "
               "VALUES (?, ?, 'INSTALLDIR', 'GENERAL', ?, ?, 0, ?)",
               f"Setting{key}", f"{SETTINGS_SHORT}|{SETTINGS_FILE}", key, f"[{prop}]",
               f"Setting{key}")
        db.run("UPDATE `Component` SET `Attributes` = ?, `Condition` = ? WHERE `Component` = ?",
               attributes, f"{prop} AND NOT Installed", f"Setting{key}")
    # A settings file already in the folder at a first install (no product, no earlier version
    # found) was not made by the installer: a user who created the folder beforehand owns it,
    # with its own entries, which the folder's lock does not replace, and could read the
    # password or change Program= for every user. RemoveFiles (before InstallFiles and
    # WriteIniValues) deletes it when FreshSettings is installed (InstallMode 1: on install
    # only), so that the file the program reads is always one WriteIniValues made, owned and
    # locked as the folder is. An uninstall leaves the file, so a reinstall after it starts from
    # its properties again. Transitive, like the settings components: a repair evaluates the
    # condition again and removes the component (its registry value) instead of reinstalling
    # it, and so never deletes the file; an upgrade never installs it.
    db.run("UPDATE `Component` SET `Attributes` = ?, `Condition` = ? "
           "WHERE `Component` = 'FreshSettings'", attributes, FRESH_SETTINGS_CONDITION)
    create_table(db, "RemoveFile", "`FileKey` CHAR(72) NOT NULL, `Component_` CHAR(72) NOT NULL, "
                 "`FileName` CHAR(255) LOCALIZABLE, `DirProperty` CHAR(72) NOT NULL, "
                 "`InstallMode` SHORT NOT NULL", "FileKey")
    db.run("INSERT INTO `RemoveFile` (`FileKey`, `Component_`, `FileName`, `DirProperty`, "
           "`InstallMode`) VALUES ('FoundSettingsFile', 'FreshSettings', ?, 'INSTALLDIR', ?)",
           f"{SETTINGS_SHORT}|{SETTINGS_FILE}", REMOVE_ON_INSTALL)
    # The progress text of the ini action without the value ([4]): it may be the password, and
    # the default template would put it into a verbose log.
    create_table(db, "ActionText", "`Action` CHAR(72) NOT NULL, `Description` CHAR(64) "
                 "LOCALIZABLE, `Template` CHAR(128) LOCALIZABLE", "Action")
    db.run("INSERT INTO `ActionText` (`Action`, `Description`, `Template`) VALUES "
           "('WriteIniValues', 'Writing the settings file', 'File: [1], Section: [2], Key: [3]')")
    hidden = ";".join(prop for _, prop, secret in settings if secret)
    if hidden:
        db.run("INSERT INTO `Property` (`Property`, `Value`) VALUES ('MsiHiddenProperties', ?)",
               hidden)
    sequence = {"WriteIniValues": 5100, "RemoveFolders": 3600, "CreateFolders": 3700}

    # The install folder is locked (MSI 5.0): under a custom folder such as C:\Apps or D:\Apps
    # it would otherwise inherit the drive root's "Authenticated Users: Modify", and any user
    # could replace the program, plant the archive library beside it or edit Program=. The
    # settings file inherits it: readable by users, writable by administrators only.
    db.run("INSERT INTO `CreateFolder` (`Directory_`, `Component_`) "
           "VALUES ('INSTALLDIR', 'Program')")
    create_table(db, "MsiLockPermissionsEx", "`MsiLockPermissionsEx` CHAR(72) NOT NULL, "
                 "`LockObject` CHAR(72) NOT NULL, `Table` CHAR(32) NOT NULL, `SDDLText` LONGCHAR "
                 "NOT NULL, `Condition` CHAR(255)", "MsiLockPermissionsEx")
    db.run("INSERT INTO `MsiLockPermissionsEx` (`MsiLockPermissionsEx`, `LockObject`, `Table`, "
           "`SDDLText`) VALUES ('LockInstallFolder', 'INSTALLDIR', 'CreateFolder', ?)", FOLDER_SDDL)

    # An upgrade installs into the folder the installed version is in: Windows Installer
    # remembers no INSTALLDIR= given at the first install. AppSearch reads the folder from
    # InstallDir as its raw value (type 2, +16 for the 64-bit view): a REG_SZ comes back as it is
    # written, and whether or not the folder exists, since a missing folder is the usual reason
    # for a repair (a directory locator would find nothing then, and the repair would go to the
    # default folder or wherever INSTALLDIR says). A found value replaces whatever the command
    # line gave INSTALLEDFOLDER. A plain property setter (51) makes it INSTALLDIR before costing,
    # when a product was found: in a maintenance run (Installed: repair, reinstall, uninstall)
    # always, since a target directory must not change then and INSTALLDIR is secure, so a
    # command-line value would reach the elevated server and move the program and InstallDir
    # into a folder the caller chose; at an upgrade unless INSTALLDIR is given (an upgrade told
    # where to go goes there); at a first install never. In both sequences: with a user
    # interface, the client's costing fixes INSTALLDIR for the server.
    create_table(db, "RegLocator", "`Signature_` CHAR(72) NOT NULL, `Root` SHORT NOT NULL, "
                 "`Key` CHAR(255) NOT NULL, `Name` CHAR(255), `Type` SHORT", "Signature_")
    create_table(db, "AppSearch", "`Property` CHAR(72) NOT NULL, `Signature_` CHAR(72) NOT NULL",
                 "Property`, `Signature_")
    db.run("INSERT INTO `RegLocator` (`Signature_`, `Root`, `Key`, `Name`, `Type`) VALUES "
           "('InstalledFolder', 2, ?, 'InstallDir', ?)", inputs["product_key"],
           LOCATOR_RAW + (LOCATOR_64BIT if target["win64"] else 0))
    db.run("INSERT INTO `AppSearch` (`Property`, `Signature_`) "
           "VALUES ('INSTALLEDFOLDER', 'InstalledFolder')")
    db.run("INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES "
           "('KeepInstalledFolder', 51, 'INSTALLDIR', '[INSTALLEDFOLDER]')")
    for table in ("InstallExecuteSequence", "InstallUISequence"):
        db.run(f"INSERT INTO `{table}` (`Action`, `Sequence`) VALUES ('AppSearch', 50)")
        db.run(f"INSERT INTO `{table}` (`Action`, `Condition`, `Sequence`) VALUES "
               "('KeepInstalledFolder', ?, 990)", KEEP_FOLDER_CONDITION)
    for action, number in sequence.items():
        db.run("INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES (?, ?)",
               action, number)

    # Secure: the values given on the command line, the folder among them, reach the
    # installation's server side. A standard user's elevated install would otherwise drop them
    # ("Ignoring disallowed property"). INSTALLEDFOLDER stays public (AppSearch sets it, ICE52)
    # but not secure: the server's own AppSearch finds it, and no caller's value reaches it.
    secure = [p for p in (db.property("SecureCustomProperties") or "").split(";") if p]
    secure += [prop for _, prop, _ in settings] + ["INSTALLDIR"]
    db.run("UPDATE `Property` SET `Value` = ? WHERE `Property` = 'SecureCustomProperties'",
           ";".join(secure))

    # Short names only would give the folder, the program and the settings file 8.3 names: the
    # program would not find its settings file and the integrators' paths would fail.
    db.run("INSERT INTO `LaunchCondition` (`Condition`, `Description`) VALUES "
           "('NOT SHORTFILENAMES', "
           "'[ProductName] needs its long file names: install it without SHORTFILENAMES.')")

    # ARPINSTALLLOCATION is set once costing has resolved the folder and before RegisterProduct
    # records it (wixl sequences the action after InstallFinalize); a plain immediate property
    # setter (51), without wixl's no-impersonation flag, which only a deferred action may carry.
    db.run("UPDATE `InstallExecuteSequence` SET `Sequence` = 1001 "
           "WHERE `Action` = 'SetInstallLocation'")
    db.run("UPDATE `CustomAction` SET `Type` = 51 WHERE `Action` = 'SetInstallLocation'")


def build(inputs_path, out_dir, version=None):
    """Makes the package and returns its path. The same inputs give the same bytes, and the
    package code is derived from those bytes: two packages that differ anywhere, in a file, a
    table, a time or in what the msitools version writes, have two package codes."""
    inputs = json.loads(Path(inputs_path).read_text(encoding="utf-8"))
    version = version or inputs["version"]
    check_version(version)
    if inputs["processor"] not in ARCHITECTURES:
        raise PackagingError(f"no package for processor {inputs['processor']}")
    target = ARCHITECTURES[inputs["processor"]]
    settings = read_settings(inputs["settings"])
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", "0"))
    out_dir = Path(out_dir)
    out_dir.mkdir(parents=True, exist_ok=True)
    msi = out_dir.resolve() / f"VornDocumentFetcher-{version}-{inputs['processor']}.msi"
    with tempfile.TemporaryDirectory() as temp:
        work = Path(temp)
        shutil.copy(inputs["program"], work / "VornDocumentFetcher.exe")
        shutil.copy(inputs["user_guide"], work / "user-guide.md")
        shutil.copy(inputs["sample"], work / SAMPLE_FILE)
        shutil.copy(inputs["icon"], work / "VornDocumentFetcher.ico")
        (work / "pictures").mkdir()
        for picture in inputs["pictures"]:
            shutil.copy(picture, work / "pictures")
        fragment(work, inputs, settings, target)
        # The cabinet's file times are the tree's, not the clock's.
        for file in [*work.iterdir(), *(work / "pictures").iterdir()]:
            os.utime(file, (epoch, epoch))
        defines = {
            "ProductName": inputs["product_name"], "Manufacturer": inputs["manufacturer"],
            "Version": version, "UpgradeCode": target["upgrade"],
            # One version of the product always has the same ProductCode, so that installing it
            # again repairs rather than adding a second copy.
            "ProductCode": code(target["upgrade"], f"product {version}"),
            "ProgramFilesFolder": target["folder"], "Win64": "yes" if target["win64"] else "no",
            "ProductKey": inputs["product_key"],
            "ProgramGuid": code(target["upgrade"], "component-Program"),
        }
        made = work / "wixl.msi"
        options = [a for k, v in defines.items() for a in ("-D", f"{k}={v}")]
        subprocess.run(["wixl", "-a", target["arch"], *options, "-o", str(made),
                        str(HERE / "VornDocumentFetcher.wxs"), "fragment.wxs"],
                       cwd=work, check=True)
        edited = work / "edited.msi"
        db = Database(made, edited)
        edit_tables(db, work, inputs, settings, target)
        summary = db.summary()
        summary.set_string(Libmsi.Property.SUBJECT, f"{inputs['product_name']} {version}")
        summary.set_string(Libmsi.Property.AUTHOR, inputs["manufacturer"])
        # The summary's times are SOURCE_DATE_EPOCH's (a FILETIME: 100 ns since 1601).
        filetime = (epoch + 11644473600) * 10_000_000
        summary.set_filetime(Libmsi.Property.CREATED_TM, filetime)
        summary.set_filetime(Libmsi.Property.LASTSAVED_TM, filetime)
        summary.set_string(Libmsi.Property.UUID, "{00000000-0000-0000-0000-000000000000}")
        summary.save(db.db)
        db.commit()
        del db
        digest = hashlib.sha256(edited.read_bytes()).hexdigest()
        db = Database(edited, msi)
        summary = db.summary()
        package_code = code(target["upgrade"], f"package {digest}")
        summary.set_string(Libmsi.Property.UUID, "{" + package_code + "}")
        summary.save(db.db)
        db.commit()
    return msi


# ---------------------------------------------------------------------------------------------
# Check: one function per Windows Installer rule, each returning what breaks it.


class Package:
    """A built package as the rules read it: tables by name, rows by column."""

    def __init__(self, path, settings):
        self.path = Path(path)
        self.db = Database(path)
        self.settings = settings
        self._tables = {}
        self.template = self.db.summary().get_string(Libmsi.Property.TEMPLATE)
        self.x64 = self.template.startswith("x64;")
        self._files = None

    def __getitem__(self, table):
        if table not in self._tables:
            self._tables[table] = self.db.rows(table)
        return self._tables[table]

    def property(self, name):
        return self.db.property(name)

    def sequence(self, table="InstallExecuteSequence"):
        return {r["Action"]: r for r in self[table]}

    def files(self):
        """The cabinet's files, extracted once: long name -> bytes."""
        if self._files is None:
            with tempfile.TemporaryDirectory() as temp:
                subprocess.run(["msiextract", "-C", temp, str(self.path)], check=True,
                               stdout=subprocess.DEVNULL)
                self._files = {p.name: p.read_bytes() for p in Path(temp).rglob("*") if p.is_file()}
        return self._files


RULES = []


def rule(function):
    RULES.append(function)
    return function


def long_name(value):
    return value.split("|", 1)[-1]


def parse_sddl(text):
    """The DACL's flags and its ACEs as (type, flags, rights, trustee)."""
    match = re.fullmatch(r"D:([A-Z]*)((?:\([^()]*\))*)", text or "")
    if not match:
        return None, []
    aces = [tuple(ace.split(";")[i] for i in (0, 1, 2, 5))
            for ace in re.findall(r"\(([^()]*)\)", match[2])]
    return match[1], aces


CONDITION_TOKEN = re.compile(r'\s*(?:(?P<string>"[^"]*")|(?P<integer>-?\d+)'
                             r'|(?P<op><>|<=|>=|[=<>()])|(?P<name>[A-Za-z_][A-Za-z0-9_.]*))')
LOGICAL = ("IMP", "EQV", "XOR", "OR", "AND")  # loosest first; NOT binds tighter than all


def evaluate(condition, properties):
    """Windows Installer's reading of a condition for PROPERTIES ({name: value}; a missing name is
    empty): a property alone is true when it has a value; two integers compare as integers,
    anything else as text; NOT, AND, OR, XOR, EQV, IMP in Windows Installer's precedence. An empty
    condition is true. Raises PackagingError on what this reading does not know (component or
    feature states, substrings, case-insensitive comparisons)."""
    tokens, position = [], 0
    text = condition or ""
    while text[position:].strip():
        match = CONDITION_TOKEN.match(text, position)
        if not match:
            raise PackagingError(f"condition {condition!r}: cannot read {text[position:]!r}")
        kind = match.lastgroup
        value = match[kind]
        if kind == "name" and value.upper() in LOGICAL + ("NOT",):
            kind, value = "logical", value.upper()
        tokens.append((kind, value))
        position = match.end()
    if not tokens:
        return True
    at = 0

    def peek():
        return tokens[at] if at < len(tokens) else (None, None)

    def take():
        nonlocal at
        if at == len(tokens):
            raise PackagingError(f"condition {condition!r} ends early")
        at += 1
        return tokens[at - 1]

    def operand():
        kind, value = take()
        if kind == "string":
            return value[1:-1]
        if kind == "integer":
            return int(value)
        if kind == "name":
            return properties.get(value, "")
        if (kind, value) == ("op", "("):
            inner = logical(0)
            if take() != ("op", ")"):
                raise PackagingError(f"condition {condition!r}: a parenthesis is not closed")
            return bool(inner)
        raise PackagingError(f"condition {condition!r}: unexpected {value!r}")

    def as_integer(value):
        if isinstance(value, bool):
            return None
        if isinstance(value, int):
            return value
        return int(value) if re.fullmatch(r"-?\d+", value) else None

    def comparison():
        left = operand()
        kind, op = peek()
        if kind != "op" or op not in ("=", "<>", "<", ">", "<=", ">="):
            return bool(left)
        take()
        right = operand()
        a, b = as_integer(left), as_integer(right)
        if a is None or b is None:
            if op not in ("=", "<>"):
                a, b = str(left), str(right)
            else:
                return (str(left) == str(right)) == (op == "=")
        return {"=": a == b, "<>": a != b, "<": a < b, ">": a > b, "<=": a <= b, ">=": a >= b}[op]

    def negation():
        if peek() == ("logical", "NOT"):
            take()
            return not negation()
        return comparison()

    def logical(level):
        if level == len(LOGICAL):
            return negation()
        left = logical(level + 1)
        while peek() == ("logical", LOGICAL[level]):
            take()
            right = logical(level + 1)
            left = {"IMP": not left or right, "EQV": left == right, "XOR": left != right,
                    "OR": left or right, "AND": left and right}[LOGICAL[level]]
        return left

    result = logical(0)
    if at != len(tokens):
        raise PackagingError(f"condition {condition!r}: unexpected {tokens[at][1]!r}")
    return result


@rule
def file_versions(p):
    """An upgrade compares a versioned file on disk with the package's by version, and one said
    to have none loses: each PE file carries its resource's version and language, no hash row."""
    problems, hashed = [], {r["File_"] for r in p["MsiFileHash"]}
    for row in p["File"]:
        name = f"File {row['File']}"
        data = p.files().get(long_name(row["FileName"]))
        if data is None:
            problems.append(f"{name}: not in the cabinet")
            continue
        resource = pe_version.read_bytes(data)
        if resource:
            if row["Version"] != resource[0]:
                problems.append(f"{name}: Version {row['Version']!r}, "
                                f"its resource says {resource[0]}")
            if row["Language"] != str(resource[1]):
                problems.append(f"{name}: Language {row['Language']!r}, "
                                f"its resource says {resource[1]}")
        if (resource or row["Version"]) and row["File"] in hashed:
            problems.append(f"{name}: versioned, yet it has an MsiFileHash row")
    return problems


@rule
def key_paths(p):
    """ICE18: Windows Installer decides whether a component is installed by its key path, which
    must be one of the component's own files or registry values. The program's component is
    keyed by the program, so that a repair sees it missing or older (not by the guide or the
    sample beside it)."""
    problems = []
    program = [c for c in p["Component"] if c["Component"] == "Program"]
    if program and program[0]["KeyPath"] != "VornDocumentFetcher.exe":
        problems.append(f"Component Program: key path {program[0]['KeyPath']}, "
                        "not the program")
    registry = {(r["Registry"], r["Component_"]) for r in p["Registry"]}
    files = {(r["File"], r["Component_"]) for r in p["File"]}
    for c in p["Component"]:
        name = f"Component {c['Component']}: key path"
        if not c["KeyPath"]:
            problems.append(f"{name} missing")
        elif c["Attributes"] & 4:
            if (c["KeyPath"], c["Component"]) not in registry:
                problems.append(f"{name} {c['KeyPath']} is not one of its registry values")
        elif (c["KeyPath"], c["Component"]) not in files:
            problems.append(f"{name} {c['KeyPath']} is not one of its files")
    return problems


@rule
def short_names(p):
    """ICE03: a name that is not 8.3 carries its 8.3 form ("SHORT~1.EXT|Long name.ext"), which
    Windows Installer uses on a volume without long names."""
    names = [("File", r["FileName"]) for r in p["File"]]
    # The root (SourceDir) and "." (the parent folder itself) are no names.
    names += [("Directory", r["DefaultDir"]) for r in p["Directory"]
              if r["Directory_Parent"] and r["DefaultDir"] != "."]
    names += [("IniFile", r["FileName"]) for r in p["IniFile"]]
    names += [("RemoveFile", r["FileName"]) for r in p["RemoveFile"] if r["FileName"]]
    problems = []
    for table, value in sorted(set(names)):
        short = value.split("|", 1)[0]
        if not is_short_name(short):
            why = f"{short!r} is not an 8.3 name" if "|" in value else "no 8.3 short form"
            problems.append(f"{table} name {value}: {why}")
    return problems


@rule
def short_name_clashes(p):
    """Where Windows Installer installs by short names, two files of one folder with one 8.3
    name overwrite each other."""
    folder = {c["Component"]: c["Directory_"] for c in p["Component"]}
    seen, problems = {}, []
    for row in p["File"]:
        key = (folder.get(row["Component_"]), row["FileName"].split("|", 1)[0].upper())
        if key in seen:
            problems.append(f"File {row['File']} and File {seen[key]}: "
                            f"one 8.3 name {key[1]} in one folder")
        seen[key] = row["File"]
    return problems


@rule
def settings_components(p):
    """Repair and upgrade keep the settings file: each key's component is transitive (evaluated
    again upon a reinstall, removed rather than rewritten empty), not permanent, its key path a
    registry value, one entry written with action 0, no file; RemoveIniValues unsequenced."""
    components = {c["Component"]: c for c in p["Component"]}
    problems = []
    for key, prop, _ in p.settings:
        name = f"Setting{key}"
        c = components.get(name)
        if c is None:
            problems.append(f"no component {name}")
            continue
        if not c["Attributes"] & 64:
            problems.append(f"Component {name}: not transitive (64): "
                            "a repair would write it with an empty value")
        if c["Attributes"] & 16:
            problems.append(f"Component {name}: permanent (16): "
                            "its key path would outlive the product")
        if not c["Attributes"] & 4:
            problems.append(f"Component {name}: its key path is not a registry value")
        entries = [r for r in p["IniFile"] if r["Component_"] == name]
        wanted = {"Section": "GENERAL", "Key": key, "Value": f"[{prop}]", "Action": 0,
                  "DirProperty": "INSTALLDIR"}
        if len(entries) != 1 or any(entries[0][k] != v for k, v in wanted.items()) \
                or long_name(entries[0]["FileName"]) != SETTINGS_FILE:
            problems.append(f"Component {name}: "
                            f"not exactly one entry GENERAL/{key}=[{prop}], action 0")
        if any(f["Component_"] == name for f in p["File"]):
            problems.append(f"Component {name}: holds a file")
    ini_components = {r["Component_"] for r in p["IniFile"]}
    for extra in sorted(ini_components - {f"Setting{k}" for k, _, _ in p.settings}):
        problems.append(f"Component {extra}: writes a settings entry the list does not name")
    sequence = p.sequence()
    if "WriteIniValues" not in sequence:
        problems.append("WriteIniValues is not sequenced")
    if "RemoveIniValues" in sequence:
        problems.append("RemoveIniValues is sequenced: "
                        "a component's removal would take its line out")
    return problems


@rule
def settings_written_once(p):
    """A transform applies its properties again on every repair: a settings component is
    conditioned on "PROPERTY AND NOT Installed", so that only a first install or a major upgrade
    writes its line, never a repair over the administrator's edits."""
    components = {c["Component"]: c for c in p["Component"]}
    return [f"Component Setting{key}: condition {components[f'Setting{key}']['Condition']!r}, "
            f"not '{prop} AND NOT Installed'"
            for key, prop, _ in p.settings
            if f"Setting{key}" in components
            and components[f"Setting{key}"]["Condition"] != f"{prop} AND NOT Installed"]


# The properties Windows Installer sets itself in a maintenance run, a repair, and an upgrade
# (FindRelatedProducts found an earlier version).
INSTALLED = {"Installed": "00:00:00"}
REPAIR = {**INSTALLED, "REINSTALL": "ALL", "REINSTALLMODE": "omus"}
UPGRADE = {"WIX_UPGRADE_DETECTED": "{00000000-0000-0000-0000-000000000001}"}
# (what, the installer's and the command line's properties, whether a settings file found in
# the folder is removed).
FRESH_SETTINGS_RUNS = [
    ("a first install", {}, True),
    ("a first install with properties", {"HOST": "archive1"}, True),
    ("an upgrade", UPGRADE, False),
    ("an upgrade with properties", {**UPGRADE, "HOST": "archive1"}, False),
    ("a repair", REPAIR, False),
    ("a repair with properties", {**REPAIR, "HOST": "archive1"}, False),
]


@rule
def settings_file_made_by_installer(p):
    """At a first install a settings file already in the folder is removed before the installer
    writes its own: one RemoveFile row ("RemoveFile Table") for the file in INSTALLDIR, on
    install only (an uninstall leaves the file), in a transitive component (a repair evaluates
    its condition again instead of reinstalling it, which would remove the file) that is
    installed at a first install only, by RemoveFiles before WriteIniValues. An upgrade and a
    repair keep the file."""
    rows = [r for r in p["RemoveFile"] if r["DirProperty"] == "INSTALLDIR"
            and long_name(r["FileName"] or "").lower() == SETTINGS_FILE.lower()]
    if len(rows) != 1:
        return [f"{len(rows)} RemoveFile rows for the settings file, not one: a file found in "
                "the folder at a first install is kept"]
    row, problems = rows[0], []
    if row["InstallMode"] != REMOVE_ON_INSTALL:
        problems.append(f"RemoveFile {row['FileKey']}: InstallMode {row['InstallMode']}, not "
                        f"{REMOVE_ON_INSTALL}: an uninstall removes the settings file")
    component = next((c for c in p["Component"] if c["Component"] == row["Component_"]), None)
    if component is None:
        return problems + [f"RemoveFile {row['FileKey']}: no component {row['Component_']}"]
    if not any(f["Component_"] == component["Component"] for f in p["FeatureComponents"]):
        problems.append(f"Component {component['Component']} is in no feature: never installed")
    if not component["Attributes"] & 64:
        problems.append(f"Component {component['Component']}: not transitive (64): "
                        "a repair reinstalls it and removes the settings file")
    for what, properties, removed in FRESH_SETTINGS_RUNS:
        try:
            installed = evaluate(component["Condition"], properties)
        except PackagingError as error:
            problems.append(f"Component {component['Component']}: {what}: {error}")
            continue
        if installed != removed:
            problems.append(f"Component {component['Component']} ({component['Condition']!r}): "
                            f"{what} {'removes' if installed else 'keeps'} a settings file "
                            "found in the folder")
    sequence = {a: r["Sequence"] for a, r in p.sequence().items()}
    if not sequence.get("RemoveFiles", 1 << 30) < sequence.get("WriteIniValues", 0):
        problems.append("RemoveFiles is not sequenced before WriteIniValues: "
                        "it would remove the file just written, or nothing")
    return problems


@rule
def password_one_table(p):
    """The password is written to the settings file only: no other table (registry, custom
    action, shortcut) may hold its property's value."""
    problems = []
    for _, prop, secret in p.settings:
        if not secret:
            continue
        for table in p.db.tables():
            if table in ("IniFile", "Property") or table.startswith("_"):
                continue
            if any(f"[{prop}]" in str(v) for row in p[table] for v in row.values()):
                problems.append(f"table {table} refers to [{prop}]: "
                                "the password goes elsewhere than the settings file")
    return problems


@rule
def password_hidden(p):
    """A verbose log (/l*v) prints every property's value unless MsiHiddenProperties names it."""
    hidden = set((p.property("MsiHiddenProperties") or "").split(";"))
    return [f"{prop} is not in MsiHiddenProperties" for _, prop, secret in p.settings
            if secret and prop not in hidden]


@rule
def password_not_in_action_text(p):
    """A verbose log prints each WriteIniValues entry by its ActionText template, by default with
    the value ([4]); the package's own template leaves it out."""
    rows = [r for r in p["ActionText"] if r["Action"] == "WriteIniValues"]
    if not rows:
        return ["no ActionText for WriteIniValues: the default template logs each value"]
    if "[4]" in (rows[0]["Template"] or ""):
        return [f"ActionText of WriteIniValues logs the value: {rows[0]['Template']!r}"]
    return []


@rule
def sequence_numbers_unique(p):
    """ICE82: two actions with one sequence number run in no defined order."""
    problems = []
    for table in ("InstallExecuteSequence", "InstallUISequence"):
        by = {}
        for r in p[table]:
            if r["Sequence"] in by:
                problems.append(f"{table}: {by[r['Sequence']]} and {r['Action']} "
                                f"share {r['Sequence']}")
            by[r["Sequence"]] = r["Action"]
    return problems


SCRIPT_ACTIONS = ("ProcessComponents", "RemoveRegistryValues", "RemoveFiles", "RemoveFolders",
                  "CreateFolders", "InstallFiles", "WriteRegistryValues", "WriteIniValues",
                  "RegisterProduct", "PublishFeatures", "PublishProduct")


@rule
def script_actions_inside(p):
    """ICE27: what changes the machine runs between InstallInitialize and InstallFinalize, where
    Windows Installer writes its script and can roll it back."""
    seq = {a: r["Sequence"] for a, r in p.sequence().items()}
    start, end = seq.get("InstallInitialize", 0), seq.get("InstallFinalize", 0)
    return [f"{a} is not between InstallInitialize and InstallFinalize"
            for a in SCRIPT_ACTIONS if a in seq and not start < seq[a] < end]


@rule
def remove_existing_products_place(p):
    """ICE63: RemoveExistingProducts between InstallValidate and InstallInitialize removes the old
    version before the new one's script, so that no shared file is lost."""
    seq = {a: r["Sequence"] for a, r in p.sequence().items()}
    validate, remove = seq.get("InstallValidate", 0), seq.get("RemoveExistingProducts", -1)
    if not validate < remove < seq.get("InstallInitialize", 0):
        return ["RemoveExistingProducts is not between InstallValidate and InstallInitialize"]
    return []


@rule
def sixty_four_bit(p):
    """ICE80: a 64-bit package's components are 64-bit (256) and install into the 64-bit Program
    Files; a 32-bit package has none, or the registry view and folder are the other's."""
    wrong = "missing in a 64-bit package" if p.x64 else "set in a 32-bit package"
    problems = [f"Component {c['Component']}: 64-bit attribute {wrong}"
                for c in p["Component"] if bool(c["Attributes"] & 256) != p.x64]
    folder = "ProgramFiles64Folder" if p.x64 else "ProgramFilesFolder"
    install = [d for d in p["Directory"] if d["Directory"] == "INSTALLDIR"]
    if not install or install[0]["Directory_Parent"] != folder:
        problems.append(f"INSTALLDIR is not in {folder}")
    return problems


@rule
def install_folder_locked(p):
    """A custom folder (C:\\Apps, D:\\Apps) inherits the drive root's "Authenticated Users:
    Modify": the install folder's CreateFolder row carries a protected MsiLockPermissionsEx DACL
    giving users read and execute only, applied by CreateFolders (sequenced with RemoveFolders),
    without a condition. The lock replaces the DACL and leaves the owner: an OWNER RIGHTS entry
    of read and execute takes a folder creator's implied WRITE_DAC away. App containers and
    restricted ones read it, as they read Program Files. Trustees compared by SID, an alias
    taken for its SID."""
    problems = []
    if not any(r["Directory_"] == "INSTALLDIR" and r["Component_"] == "Program"
               for r in p["CreateFolder"]):
        problems.append("no CreateFolder row for INSTALLDIR in Program")
    locks = [r for r in p["MsiLockPermissionsEx"]
             if r["LockObject"] == "INSTALLDIR" and r["Table"] == "CreateFolder"]
    if len(locks) != 1:
        problems.append(f"{len(locks)} MsiLockPermissionsEx rows on the install folder, not one")
    else:
        flags, aces = parse_sddl(locks[0]["SDDLText"])
        if flags is None or "P" not in flags:
            problems.append(f"install folder DACL {locks[0]['SDDLText']!r} "
                            "is not protected (D:P...)")
        granted = {ALIASES.get(trustee, trustee): rights
                   for kind, ace_flags, rights, trustee in aces
                   if kind == "A" and "OI" in ace_flags and "CI" in ace_flags}
        for trustee in (SYSTEM, ADMINISTRATORS):
            if granted.get(trustee) not in FULL_ACCESS:
                problems.append(f"install folder: {trustee} has no full control inherited below")
        for trustee, why in READERS.items():
            if granted.get(trustee) is None:
                problems.append(f"install folder: {why}")
        for kind, _, rights, trustee in aces:
            if kind == "A" and ALIASES.get(trustee, trustee) not in (SYSTEM, ADMINISTRATORS):
                try:
                    mask = int(rights, 16)
                except ValueError:
                    mask = -1
                if mask < 0 or mask & ~READ_EXECUTE:
                    problems.append(f"install folder: {trustee} may do more than read ({rights})")
        if locks[0]["Condition"]:
            problems.append("install folder lock has a condition")
    for r in p["MsiLockPermissionsEx"] + p["LockPermissions"]:
        if r not in locks:
            problems.append(f"another lock, on {r.get('LockObject')} in {r.get('Table')}: "
                            "the folder's must be the only one")
    sequence = p.sequence()
    for action in ("CreateFolders", "RemoveFolders"):
        if action not in sequence:
            problems.append(f"{action} is not sequenced: "
                            "the lock would never be applied or removed")
    return problems


@rule
def lock_windows7_reads(p):
    """An SDDL that Windows cannot resolve fails the install with 1943 ("MsiLockPermissionsEx
    Table"). Windows 7 SP1 does not know the alias AC ("SID Strings": not on Windows 7 and
    Server 2008 R2): every trustee is an alias it parses or a SID string."""
    problems = []
    for row in p["MsiLockPermissionsEx"]:
        flags, aces = parse_sddl(row["SDDLText"])
        if flags is None:
            problems.append(f"lock {row['MsiLockPermissionsEx']}: {row['SDDLText']!r} is no DACL")
        for ace in aces:
            trustee = ace[3]
            if trustee not in WINDOWS7_ALIASES and not SID_STRING.fullmatch(trustee):
                problems.append(f"lock {row['MsiLockPermissionsEx']}: trustee {trustee} is "
                                "neither an alias Windows 7 parses nor a SID string")
    return problems


@rule
def installer_version(p):
    """MsiLockPermissionsEx is read by Windows Installer 5.0 and later only: an older one ignores
    the table and installs the folder unlocked. A Page Count of 500 makes it refuse the package."""
    pages = p.db.summary().get_int(Libmsi.Property.VERSION)
    if p["MsiLockPermissionsEx"] and pages < 500:
        return [f"the package asks for Windows Installer {pages / 100:.2f}, "
                "which ignores the folder's lock (5.00 is the first to apply it)"]
    return []


@rule
def secure_properties(p):
    """A standard user's elevated install passes to the server only the public properties in
    SecureCustomProperties ("Ignoring disallowed property"): INSTALLDIR, each setting's, and the
    detections of FindRelatedProducts. (INSTALLEDFOLDER is not among them: the server's own
    AppSearch finds it.)"""
    secure = set((p.property("SecureCustomProperties") or "").split(";"))
    wanted = ["INSTALLDIR", "WIX_UPGRADE_DETECTED", "WIX_DOWNGRADE_DETECTED"]
    wanted += [prop for _, prop, _ in p.settings]
    return [f"{prop} is not a secure property" for prop in wanted if prop not in secure]


@rule
def short_file_names_refused(p):
    """With SHORTFILENAMES=1 the folder, program and settings file get 8.3 names and the program
    cannot find its settings file: a launch condition refuses it, with a message."""
    rows = [r for r in p["LaunchCondition"] if r["Condition"] == "NOT SHORTFILENAMES"]
    if not rows or not (rows[0]["Description"] or "").strip():
        return ["no launch condition refusing SHORTFILENAMES with a message"]
    return []


@rule
def product_version_form(p):
    """Windows compares only the first three fields of ProductVersion (255.255.65535 at most): a
    four-field version would install beside the one it should replace."""
    try:
        check_version(p.property("ProductVersion") or "")
    except PackagingError as error:
        return [str(error)]
    return []


GIVEN = {"INSTALLDIR": "C:\\Elsewhere\\"}


@rule
def keep_installed_folder(p):
    """The folder setter: a property setter of INSTALLDIR to the installed folder, in both
    sequences between AppSearch and CostFinalize (with a user interface, the client's costing
    fixes INSTALLDIR for the server). When it runs is folder_of_each_run's."""
    problems = []
    actions = [r for r in p["CustomAction"] if r["Action"] == "KeepInstalledFolder"]
    if not actions or actions[0]["Type"] != 51 or actions[0]["Source"] != "INSTALLDIR" \
            or actions[0]["Target"] != "[INSTALLEDFOLDER]":
        problems.append("no property setter KeepInstalledFolder of INSTALLDIR to [INSTALLEDFOLDER]")
    for table in ("InstallExecuteSequence", "InstallUISequence"):
        sequence = p.sequence(table)
        row = sequence.get("KeepInstalledFolder")
        if row is None:
            problems.append(f"{table}: KeepInstalledFolder is not sequenced")
            continue
        if not sequence.get("AppSearch", {"Sequence": 1 << 30})["Sequence"] < row["Sequence"] \
                < sequence.get("CostFinalize", {"Sequence": 0})["Sequence"]:
            problems.append(f"{table}: KeepInstalledFolder is not between AppSearch "
                            "and CostFinalize")
    return problems


CHOSEN, DEFAULT = "C:\\Users\\Public\\Chosen\\", "the default folder"
EVIL = {"INSTALLEDFOLDER": "C:\\Users\\Public\\Evil\\"}
# (what, a version installed in CHOSEN, its folder still there, the installer's and the command
# line's properties, the folder the run must take). A target directory must not change in a
# maintenance run ("Changing the Target Location for a Directory"): INSTALLDIR is secure, so a
# standard user's value would reach the elevated server and move the program and InstallDir.
FOLDER_RUNS = [
    ("a repair", True, True, REPAIR, CHOSEN),
    ("a repair of a deleted folder", True, False, REPAIR, CHOSEN),
    ("a repair of a deleted folder given INSTALLDIR", True, False, {**REPAIR, **GIVEN}, CHOSEN),
    ("a repair of a deleted folder given INSTALLEDFOLDER", True, False, {**REPAIR, **EVIL}, CHOSEN),
    ("a repair given INSTALLDIR", True, True, {**REPAIR, **GIVEN}, CHOSEN),
    ("a maintenance run given INSTALLDIR", True, True, {**INSTALLED, **GIVEN}, CHOSEN),
    ("an uninstall given INSTALLDIR", True, True, {**INSTALLED, **GIVEN, "REMOVE": "ALL"}, CHOSEN),
    ("an upgrade", True, True, UPGRADE, CHOSEN),
    ("an upgrade over a deleted folder", True, False, UPGRADE, CHOSEN),
    ("an upgrade given INSTALLDIR", True, True, {**UPGRADE, **GIVEN}, GIVEN["INSTALLDIR"]),
    ("a first install", False, False, {}, DEFAULT),
    ("a first install given INSTALLDIR", False, False, GIVEN, GIVEN["INSTALLDIR"]),
    ("a first install given INSTALLEDFOLDER", False, False, EVIL, DEFAULT),
    ("a first install given INSTALLDIR and INSTALLEDFOLDER", False, False, {**GIVEN, **EVIL},
     GIVEN["INSTALLDIR"]),
]


def app_search(p, registered, folders, properties):
    """The properties after AppSearch on a machine whose registry holds REGISTERED ({(root, key,
    name, 64-bit view): value}) and whose disk holds FOLDERS ("RegLocator Table"): a raw locator
    gives the value whenever it exists, a directory locator only while that folder exists; a
    value found replaces what the command line gave, nothing found leaves it."""
    properties = dict(properties)
    locators = {r["Signature_"]: r for r in p["RegLocator"]}
    for search in p["AppSearch"]:
        locator = locators.get(search["Signature_"])
        if locator is None:
            raise PackagingError(f"AppSearch {search['Property']}: no RegLocator row")
        kind = (locator["Type"] or 0) & ~LOCATOR_64BIT
        if kind not in (LOCATOR_RAW, LOCATOR_DIRECTORY):
            raise PackagingError(f"RegLocator {locator['Signature_']}: type {locator['Type']} "
                                 "is not read here")
        value = registered.get((locator["Root"], locator["Key"], locator["Name"],
                                bool((locator["Type"] or 0) & LOCATOR_64BIT)))
        if value is not None and (kind == LOCATOR_RAW or value in folders):
            properties[search["Property"]] = value
    return properties


@rule
def folder_of_each_run(p):
    """Each run takes the folder it must: a maintenance run the installed one, whatever the
    command line says and whether or not the folder still exists (a missing or damaged folder
    is the usual reason for a repair); an upgrade the installed one unless INSTALLDIR is given;
    a first install INSTALLDIR or the default, never INSTALLEDFOLDER=. Modelled: AppSearch on a
    machine where the installed version wrote its [INSTALLDIR] registry value (in its view),
    then KeepInstalledFolder's condition in each sequence that has it."""
    written = [r for r in p["Registry"] if r["Value"] == "[INSTALLDIR]"]
    if len(written) != 1:
        return [f"{len(written)} registry values record [INSTALLDIR], not one"]
    components = {c["Component"]: c for c in p["Component"]}
    row = written[0]
    place = (row["Root"], row["Key"], row["Name"],
             bool(components[row["Component_"]]["Attributes"] & 256))
    problems = []
    for table in ("InstallExecuteSequence", "InstallUISequence"):
        setter = p.sequence(table).get("KeepInstalledFolder")
        if setter is None:
            continue
        for what, installed, folder_there, given, wanted in FOLDER_RUNS:
            registered = {place: CHOSEN} if installed else {}
            try:
                properties = app_search(p, registered, {CHOSEN} if folder_there else set(), given)
                runs = evaluate(setter["Condition"], properties)
            except PackagingError as error:
                problems.append(f"{table}: {what}: {error}")
                continue
            folder = properties.get("INSTALLEDFOLDER") if runs else given.get("INSTALLDIR", DEFAULT)
            if folder != wanted:
                problems.append(f"{table}: {what} goes to {folder or 'an empty INSTALLDIR'}, "
                                f"not {wanted}")
    return problems


# (ALLUSERS, MSIINSTALLPERUSER, accepted): Windows reads MSIINSTALLPERUSER only when ALLUSERS=2.
INSTALL_SCOPES = [("1", None, True), ("1", "1", True), ("2", None, True), ("2", "1", False),
                  (None, None, False), (None, "1", False)]


@rule
def per_machine_only(p):
    """A per-user copy is invisible to the next per-machine upgrade, which installs beside it:
    the launch conditions refuse ALLUSERS empty and ALLUSERS=2 with MSIINSTALLPERUSER=1, with a
    message naming ALLUSERS, and accept ALLUSERS=1 whatever MSIINSTALLPERUSER says (Windows
    installs that per machine) and ALLUSERS=2 without it. Evaluated here from the table: Wine's
    msiexec refuses every MSIINSTALLPERUSER=1 before it reads the package."""
    problems = []
    for allusers, per_user, accepted in INSTALL_SCOPES:
        properties = {name: value for name, value in
                      (("ALLUSERS", allusers), ("MSIINSTALLPERUSER", per_user)) if value}
        given = " ".join(f"{k}={v}" for k, v in properties.items()) or "ALLUSERS empty"
        try:
            refusing = [r for r in p["LaunchCondition"]
                        if not evaluate(r["Condition"], properties)]
        except PackagingError as error:
            problems.append(str(error))
            continue
        if accepted and refusing:
            problems.append(f"{given} is refused by {refusing[0]['Condition']!r}")
        elif not accepted and not refusing:
            problems.append(f"{given} is accepted: a per-user install")
        elif refusing and not any("ALLUSERS" in (r["Description"] or "") for r in refusing):
            problems.append(f"{given} is refused without a message naming ALLUSERS")
    return problems


def edit_copy(path, out, statements):
    """OUT: the package at PATH with STATEMENTS applied and a package code of its own (derived
    from the old one and the statements), so that Windows Installer takes it for another
    package, as it would a rebuild with that fault."""
    db = Database(path, out)
    for statement in statements:
        db.run(statement)
    summary = db.summary()
    old = summary.get_string(Libmsi.Property.UUID).strip("{}")
    summary.set_string(Libmsi.Property.UUID,
                       "{" + code(old, "edited " + "\n".join(statements)) + "}")
    summary.save(db.db)
    db.commit()


def check(path, settings):
    """{rule name: [problems]} for each rule the package breaks."""
    package = Package(path, settings)
    found = {}
    for function in RULES:
        problems = function(package)
        if problems:
            found[function.__name__] = problems
    return found


def main(argv):
    command = argv[1] if len(argv) > 1 else ""
    try:
        if command == "build" and len(argv) in (4, 5):
            print(build(argv[2], argv[3], argv[4] if len(argv) == 5 else None))
        elif command == "check" and len(argv) == 4:
            broken = check(argv[2], read_settings(argv[3]))
            for name, problems in broken.items():
                for problem in problems:
                    print(f"  broken: {name}: {problem}")
            return 1 if broken else 0
        elif command == "property" and len(argv) == 4:
            print(Database(argv[2]).property(argv[3]) or "")
        elif command == "input" and len(argv) == 4:
            print(json.loads(Path(argv[2]).read_text(encoding="utf-8"))[argv[3]])
        elif command == "sql" and len(argv) >= 5:
            edit_copy(argv[2], argv[3], argv[4:])
        elif command == "rows" and len(argv) == 4:
            for row in Database(argv[2]).rows(argv[3]):
                print("\t".join("" if v is None else str(v) for v in row.values()))
        else:
            print(__doc__.split("\n\n")[1], file=sys.stderr)
            return 2
    except PackagingError as error:
        print(f"msi: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
