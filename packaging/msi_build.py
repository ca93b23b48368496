"""Builds VornDocumentFetcher's Windows Installer package (packaging/msi.py is its command line).

wixl makes it from VornDocumentFetcher.wxs and a generated fragment; libmsi edits in what wixl has
no element for. msi_rules.py checks what it makes.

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
