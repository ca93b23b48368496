"""The Windows Installer rules that Wine's msiexec does not apply, checked on a built package.

One function per rule, each returning what breaks it; check() runs them all. Where a rule is about
what a run does, it models that run (AppSearch, a property setter, a condition) for each kind of
run that matters and judges the outcome, not the strings the builder wrote.
"""
import re
import subprocess
import tempfile
from pathlib import Path

from msi_build import (LOCATOR_64BIT, LOCATOR_DIRECTORY, LOCATOR_RAW, REMOVE_ON_INSTALL,
                       SAMPLE_FILE, SETTINGS_FILE, Database, Libmsi, PackagingError, check_version,
                       is_short_name, pe_version)
from msi_conditions import ConditionError, evaluate, formatted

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
    must be one of the component's own files or registry values. A component holding a versioned
    file is keyed by one: a repair reinstalls a component whose key path is missing or older, and
    an unversioned key path (the guide or the sample beside the program) is there while the
    program is gone."""
    problems = []
    registry = {(r["Registry"], r["Component_"]) for r in p["Registry"]}
    files = {(r["File"], r["Component_"]): r for r in p["File"]}
    for c in p["Component"]:
        name = f"Component {c['Component']}: key path"
        versioned = sorted(f for (f, owner), r in files.items()
                           if owner == c["Component"] and r["Version"])
        if not c["KeyPath"]:
            problems.append(f"{name} missing")
        elif c["Attributes"] & 4:
            if (c["KeyPath"], c["Component"]) not in registry:
                problems.append(f"{name} {c['KeyPath']} is not one of its registry values")
        elif (c["KeyPath"], c["Component"]) not in files:
            problems.append(f"{name} {c['KeyPath']} is not one of its files")
        elif versioned and c["KeyPath"] not in versioned:
            problems.append(f"{name} {c['KeyPath']} is unversioned beside its versioned "
                            f"{', '.join(versioned)}: a repair misses the program")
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


# The properties Windows Installer sets itself in a maintenance run, a repair, and an upgrade
# (FindRelatedProducts found an earlier version).
INSTALLED = {"Installed": "00:00:00"}
REPAIR = {**INSTALLED, "REINSTALL": "ALL", "REINSTALLMODE": "omus"}
UPGRADE = {"WIX_UPGRADE_DETECTED": "{00000000-0000-0000-0000-000000000001}"}


def settings_file_after(p, properties, before):
    """The settings entries after WriteIniValues, in a run that installs every component, over
    entries BEFORE; each entry {(folder property, file, section, key): value}, the names in
    lower case, since Windows' profile functions compare them so ("IniFile Table": action 0 adds
    or replaces the line, 1 adds it only where the key is absent, 3 adds the value to the key's
    comma-separated list). Raises PackagingError on another action."""
    entries = dict(before)
    for row in p["IniFile"]:
        place = (row["DirProperty"], long_name(row["FileName"]).lower(), row["Section"].lower(),
                 row["Key"].lower())
        value, old = formatted(row["Value"], properties), entries.get(place)
        if row["Action"] == 0 or row["Action"] == 1 and old is None:
            entries[place] = value
        elif row["Action"] == 3:
            listed = old.split(",") if old else []
            entries[place] = ",".join(listed + [value] if value not in listed else listed)
        elif row["Action"] != 1:
            raise PackagingError(f"IniFile {row['IniFile']}: action {row['Action']} "
                                 "is not an IniFile action")
    return entries


@rule
def settings_components(p):
    """What the installer writes is what the program reads, and repair and upgrade keep the
    settings file. Modelled: a first install given each setting's property writes exactly that
    value to its key, in the settings file in INSTALLDIR, in the section the sample names; an
    upgrade given them replaces the old values. Each key's component is transitive (evaluated
    again upon a reinstall, removed rather than rewritten empty), not permanent, its key path a
    registry value, no file; RemoveIniValues unsequenced."""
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
        if any(f["Component_"] == name for f in p["File"]):
            problems.append(f"Component {name}: holds a file")
    sections = re.findall(r"^\[([^\]\r\n]*)\]", p.files().get(SAMPLE_FILE, b"").decode("latin-1"),
                          re.MULTILINE)
    if len(sections) != 1:
        problems.append(f"the sample names {len(sections)} sections, not one")
    else:
        def place(key):
            return ("INSTALLDIR", SETTINGS_FILE.lower(), sections[0].lower(), key.lower())

        given = {prop: f"{key} given" for key, prop, _ in p.settings}
        wanted = {place(key): f"{key} given" for key, _, _ in p.settings}
        for what, properties, before in [
                ("a first install", given, {}),
                ("an upgrade", {**UPGRADE, **given},
                 {place(key): "old" for key, _, _ in p.settings})]:
            try:
                written = settings_file_after(p, properties, before)
            except (ConditionError, PackagingError) as error:
                problems.append(f"{what}: {error}")
                continue
            for entry in sorted(set(written) | set(wanted)):
                if written.get(entry) != wanted.get(entry):
                    problems.append(f"{what} given every setting's property leaves "
                                    f"{'/'.join(entry)} {written.get(entry)!r}, "
                                    f"not {wanted.get(entry)!r}")
    sequence = p.sequence()
    if "WriteIniValues" not in sequence:
        problems.append("WriteIniValues is not sequenced")
    if "RemoveIniValues" in sequence:
        problems.append("RemoveIniValues is sequenced: "
                        "a component's removal would take its line out")
    return problems


# (what, a run's own properties, whether it is given the setting's property, whether the
# setting's line is written). A transform applies its properties again on every repair.
SETTING_RUNS = [
    ("a first install given {}", {}, True, True),
    ("a first install without {}", {}, False, False),
    ("an upgrade given {}", UPGRADE, True, True),
    ("an upgrade without {}", UPGRADE, False, False),
    ("a repair given {}", REPAIR, True, False),
    ("a maintenance run given {}", INSTALLED, True, False),
]


@rule
def settings_written_once(p):
    """A setting's line is written by a first install or a major upgrade given its property, and
    by nothing else: not by a run without it (its empty value would replace the
    administrator's), never by a repair over the administrator's edits. Each setting's component
    condition evaluated for each kind of run, given its property alone or nothing."""
    components = {c["Component"]: c for c in p["Component"]}
    problems = []
    for key, prop, _ in p.settings:
        c = components.get(f"Setting{key}")
        if c is None:
            continue
        for what, run, given, wanted in SETTING_RUNS:
            try:
                installed = evaluate(c["Condition"], {**run, **({prop: "x"} if given else {})})
            except ConditionError as error:
                problems.append(f"Component {c['Component']}: {error}")
                break
            if installed != wanted:
                problems.append(f"Component {c['Component']} ({c['Condition']!r}): "
                                f"{what.format(prop)} {'writes' if installed else 'keeps'} "
                                "its line")
    return problems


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
        except ConditionError as error:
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
    giving users read and execute only, applied by CreateFolders (sequenced with RemoveFolders)
    with a component every install has, without a condition. The lock replaces the DACL and
    leaves the owner: an OWNER RIGHTS entry of read and execute takes a folder creator's implied
    WRITE_DAC away. App containers and restricted ones read it, as they read Program Files.
    Trustees compared by SID, an alias taken for its SID."""
    problems = []
    # CreateFolders locks the folder for the components it installs: one that every install
    # installs and no repair removes (in a feature, unconditioned, not transitive).
    featured = {r["Component_"] for r in p["FeatureComponents"]}
    always = {c["Component"] for c in p["Component"]
              if c["Component"] in featured and not c["Condition"] and not c["Attributes"] & 64}
    if not any(r["Directory_"] == "INSTALLDIR" and r["Component_"] in always
               for r in p["CreateFolder"]):
        problems.append("no CreateFolder row for INSTALLDIR in a component every install has")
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
    cannot find its settings file: a launch condition that accepts a per-machine install refuses
    it once SHORTFILENAMES is set, with a message naming SHORTFILENAMES. The launch conditions
    evaluated for ALLUSERS=1 with and without SHORTFILENAMES=1."""
    machine = {"ALLUSERS": "1"}
    try:
        refusing = [r for r in p["LaunchCondition"]
                    if evaluate(r["Condition"], machine)
                    and not evaluate(r["Condition"], {**machine, "SHORTFILENAMES": "1"})]
    except ConditionError as error:
        return [str(error)]
    if not refusing:
        return ["SHORTFILENAMES=1 is accepted: the program would not find its settings file"]
    if not any("SHORTFILENAMES" in (r["Description"] or "") for r in refusing):
        return ["SHORTFILENAMES=1 is refused without a message naming SHORTFILENAMES"]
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


# The custom action type of a property setter: a property set to a formatted text (51).
PROPERTY_SETTER = 51


def folder_at_costing(p, table, registered, folders, given):
    """INSTALLDIR as CostFinalize fixes it in the sequence TABLE, for a run given the properties
    GIVEN on a machine holding REGISTERED and FOLDERS (see app_search): the actions before it in
    their order, AppSearch and each custom action whose condition holds, a property setter
    setting its property to its formatted target (an empty one deletes the property). A setter
    after CostFinalize changes the property, not the folder already resolved."""
    properties = dict(given)
    for row in sorted(p[table], key=lambda r: r["Sequence"]):
        action = row["Action"]
        if action == "CostFinalize":
            return properties.get("INSTALLDIR") or DEFAULT
        custom = next((r for r in p["CustomAction"] if r["Action"] == action), None)
        if action != "AppSearch" and custom is None:
            continue
        if not evaluate(row["Condition"], properties):
            continue
        if action == "AppSearch":
            properties = app_search(p, registered, folders, properties)
        elif custom["Type"] & 0x3F != PROPERTY_SETTER:
            raise PackagingError(f"{action}: custom action type {custom['Type']} before "
                                 "CostFinalize is not read here")
        else:
            value = formatted(custom["Target"], properties)
            if value:
                properties[custom["Source"]] = value
            else:
                properties.pop(custom["Source"], None)
    raise PackagingError(f"{table}: CostFinalize is not sequenced")


@rule
def folder_of_each_run(p):
    """Each run takes the folder it must: a maintenance run the installed one, whatever the
    command line says and whether or not the folder still exists (a missing or damaged folder
    is the usual reason for a repair); an upgrade the installed one unless INSTALLDIR is given;
    a first install INSTALLDIR or the default, never INSTALLEDFOLDER=. Modelled in both
    sequences (with a user interface, the client's costing fixes INSTALLDIR for the server):
    AppSearch on a machine where the installed version wrote its [INSTALLDIR] registry value (in
    its view), then what runs before CostFinalize."""
    written = [r for r in p["Registry"] if r["Value"] == "[INSTALLDIR]"]
    if len(written) != 1:
        return [f"{len(written)} registry values record [INSTALLDIR], not one"]
    components = {c["Component"]: c for c in p["Component"]}
    row = written[0]
    place = (row["Root"], row["Key"], row["Name"],
             bool(components[row["Component_"]]["Attributes"] & 256))
    problems = []
    for table in ("InstallExecuteSequence", "InstallUISequence"):
        for what, installed, folder_there, given, wanted in FOLDER_RUNS:
            registered = {place: CHOSEN} if installed else {}
            try:
                folder = folder_at_costing(p, table, registered,
                                           {CHOSEN} if folder_there else set(), given)
            except (ConditionError, PackagingError) as error:
                problems.append(f"{table}: {what}: {error}")
                continue
            if folder != wanted:
                problems.append(f"{table}: {what} goes to {folder}, not {wanted}")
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
        except ConditionError as error:
            problems.append(str(error))
            continue
        if accepted and refusing:
            problems.append(f"{given} is refused by {refusing[0]['Condition']!r}")
        elif not accepted and not refusing:
            problems.append(f"{given} is accepted: a per-user install")
        elif refusing and not any("ALLUSERS" in (r["Description"] or "") for r in refusing):
            problems.append(f"{given} is refused without a message naming ALLUSERS")
    return problems


def check(path, settings):
    """{rule name: [problems]} for each rule the package breaks."""
    package = Package(path, settings)
    found = {}
    for function in RULES:
        problems = function(package)
        if problems:
            found[function.__name__] = problems
    return found
