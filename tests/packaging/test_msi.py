#!/usr/bin/python3
"""Tests of the Windows Installer package's builder and rules (packaging/msi_*.py): each rule
fires on a package broken for it and no other rule does; the reading of conditions; the 8.3 test
on fixed names; the package code follows every input of the bytes.

Usage: tests/packaging/test_msi.py TREE...   (built Windows release trees: build/package-win64-a)
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

PACKAGING = Path(__file__).resolve().parents[2] / "packaging"
sys.path.insert(0, str(PACKAGING))
import msi_build  # noqa: E402
import msi_conditions  # noqa: E402
import msi_rules  # noqa: E402

TREES = []
EPOCH = "1700000000"


def make(tree, out, version=None, epoch=EPOCH):
    """A package of TREE (its inputs, or a changed copy of them) made as the release makes it."""
    arguments = [str(PACKAGING / "make-msi.sh"), str(tree), str(out)]
    arguments += [version] if version else []
    result = subprocess.run(arguments, capture_output=True, text=True,
                            env={**os.environ, "SOURCE_DATE_EPOCH": epoch})
    if result.returncode != 0:
        raise msi_build.PackagingError(result.stderr.strip())
    return Path(result.stdout.strip())


def tree_with(root, name, change):
    """A tree at ROOT/NAME whose inputs are the first tree's with CHANGE(inputs, tree) applied."""
    inputs = json.loads((Path(TREES[0]) / "packaging" / "msi-inputs.json").read_text())
    tree = root / name
    (tree / "packaging").mkdir(parents=True)
    change(inputs, tree)
    (tree / "packaging" / "msi-inputs.json").write_text(json.dumps(inputs))
    return tree


def package_code(path):
    return msi_build.Database(path).summary().get_string(msi_build.Libmsi.Property.UUID)


def set_property(name, value):
    return lambda db: db.run("UPDATE `Property` SET `Value` = ? WHERE `Property` = ?", value, name)


def sql(*statements):
    def apply(db):
        for statement in statements:
            db.run(statement)
    return apply


def attributes(component, change):
    """Changes a component's Attributes by CHANGE(old)."""
    def apply(db):
        old = next(r["Attributes"] for r in db.rows("Component") if r["Component"] == component)
        db.run("UPDATE `Component` SET `Attributes` = ? WHERE `Component` = ?", change(old), component)
    return apply


def without_secure(name):
    def apply(db):
        value = ";".join(p for p in db.property("SecureCustomProperties").split(";") if p != name)
        set_property("SecureCustomProperties", value)(db)
    return apply


def page_count(value):
    """The summary's Page Count: the least Windows Installer version the package asks for."""
    def apply(db):
        summary = db.summary()
        summary.set_int(msi_build.Libmsi.Property.VERSION, value)
        summary.save(db.db)
    return apply


def sddl(text):
    return lambda db: db.run("UPDATE `MsiLockPermissionsEx` SET `SDDLText` = ?", text)


def lock_with(trustee, rights, flags="OICI"):
    """The package's lock with TRUSTEE's entry given RIGHTS and FLAGS, or left out (None)."""
    aces = [ace for ace in msi_rules.parse_sddl(msi_build.FOLDER_SDDL)[1] if ace[3] != trustee]
    if rights:
        aces.append(("A", flags, rights, trustee))
    return sddl("D:PAI" + "".join(f"({kind};{flags};{mask};;;{who})" for kind, flags, mask, who in aces))


def keep_folder_when(condition):
    """KeepInstalledFolder run on CONDITION in both sequences."""
    return sql(*(f"UPDATE `{table}` SET `Condition` = '{condition}' WHERE `Action` = 'KeepInstalledFolder'"
                 for table in ("InstallExecuteSequence", "InstallUISequence")))


def locator(change):
    """The installed folder's RegLocator type changed by CHANGE(old)."""
    def apply(db):
        old = db.rows("RegLocator")[0]["Type"]
        db.run("UPDATE `RegLocator` SET `Type` = ?", change(old))
    return apply


def launch_condition(condition, description=None):
    """The per-user refusal's launch condition replaced by CONDITION (None: left out; ...: kept),
    its message by DESCRIPTION when given."""
    def apply(db):
        row = next(r for r in db.rows("LaunchCondition") if "ALLUSERS" in r["Condition"])
        db.run("DELETE FROM `LaunchCondition` WHERE `Condition` = ?", row["Condition"])
        if condition is not None:
            db.run("INSERT INTO `LaunchCondition` (`Condition`, `Description`) VALUES (?, ?)",
                   row["Condition"] if condition is ... else condition,
                   description or row["Description"])
    return apply


# rule -> the ways to break it, each a description, a text that one of the rule's problems must
# hold (what the edit was made for, not merely the rule's name: a rule reports several faults),
# an edit of a good package and, where the fault cannot be made without it, the other rules the
# edit breaks as well.
BREAKS = {
    "file_versions": [
        ("the program said to be another version", "Version '1.0.0.1', its resource says",
         sql("UPDATE `File` SET `Version` = '1.0.0.1' WHERE `File` = 'VornDocumentFetcher.exe'")),
        ("the program without its language", "Language '0', its resource says 1033",
         sql("UPDATE `File` SET `Language` = '0' WHERE `File` = 'VornDocumentFetcher.exe'")),
        ("a hash row for the versioned program", "versioned, yet it has an MsiFileHash row",
         sql("INSERT INTO `MsiFileHash` (`File_`, `Options`, `HashPart1`, `HashPart2`, `HashPart3`, "
             "`HashPart4`) VALUES ('VornDocumentFetcher.exe', 0, 1, 2, 3, 4)")),
    ],
    "key_paths": [
        ("a registry key path naming a file", "key path user_guide.md is not one of its registry values",
         sql("UPDATE `Component` SET `KeyPath` = 'user_guide.md' WHERE `Component` = 'SettingHost'")),
        ("a file key path of another component", "key path picture_status.png is not one of its files",
         sql("UPDATE `Component` SET `KeyPath` = 'picture_status.png' WHERE `Component` = 'Program'")),
        ("the sample as the program's key path",
         "key path settings_sample is unversioned beside its versioned VornDocumentFetcher.exe",
         sql("UPDATE `Component` SET `KeyPath` = 'settings_sample' WHERE `Component` = 'Program'")),
        ("no key path", "Component Program: key path missing", sql("UPDATE `Component` SET `KeyPath` = '' WHERE `Component` = 'Program'")),
    ],
    "short_names": [
        ("a long name without its 8.3 form", "File name user-guide.md: no 8.3 short form",
         sql("UPDATE `File` SET `FileName` = 'user-guide.md' WHERE `File` = 'user_guide.md'")),
        ("a nine-character short stem", "'USERGUIDE.MD' is not an 8.3 name",
         sql("UPDATE `File` SET `FileName` = 'USERGUIDE.MD|user-guide.md' WHERE `File` = 'user_guide.md'")),
        ("the install folder without its 8.3 form", "Directory name VornDocumentFetcher: no 8.3 short form",
         sql("UPDATE `Directory` SET `DefaultDir` = 'VornDocumentFetcher' WHERE `Directory` = 'INSTALLDIR'")),
        ("the settings file without its 8.3 form", "IniFile name VornDocumentFetcher.ini: no 8.3 short form",
         sql("UPDATE `IniFile` SET `FileName` = 'VornDocumentFetcher.ini' WHERE `IniFile` = 'SettingHost'")),
        ("the settings file found without its 8.3 form", "RemoveFile name VornDocumentFetcher.ini: no 8.3",
         sql("UPDATE `RemoveFile` SET `FileName` = 'VornDocumentFetcher.ini'")),
    ],
    "short_name_clashes": [
        ("two pictures with one 8.3 name", "one 8.3 name BOX-CR~1.PNG in one folder",
         sql("UPDATE `File` SET `FileName` = 'BOX-CR~1.PNG|box-library.png' "
             "WHERE `File` = 'picture_box_library.png'")),
    ],
    "settings_components": [
        ("a settings component not transitive", "SettingPort: not transitive", attributes("SettingPort", lambda a: a & ~64)),
        ("a settings component permanent", "SettingPort: permanent", attributes("SettingPort", lambda a: a | 16)),
        ("a key's entry missing",
         "a first install given every setting's property leaves INSTALLDIR/vorndocumentfetcher.ini/general/module None",
         sql("DELETE FROM `IniFile` WHERE `IniFile` = 'SettingModule'")),
        ("an entry written only where the key is absent (action 1)",
         "an upgrade given every setting's property leaves INSTALLDIR/vorndocumentfetcher.ini/general/host 'old'",
         sql("UPDATE `IniFile` SET `Action` = 1 WHERE `IniFile` = 'SettingHost'")),
        ("an entry adding its value to the key's list (action 3)", "general/host 'old,Host given'",
         sql("UPDATE `IniFile` SET `Action` = 3 WHERE `IniFile` = 'SettingHost'")),
        ("an entry with the removing action of RemoveIniFile (2)", "action 2 is not an IniFile action",
         sql("UPDATE `IniFile` SET `Action` = 2 WHERE `IniFile` = 'SettingHost'")),
        ("a blank after the value", "general/port 'Port given ', not 'Port given'",
         sql("UPDATE `IniFile` SET `Value` = '[PORT] ' WHERE `IniFile` = 'SettingPort'")),
        ("another property's value", "general/port 'Host given', not 'Port given'",
         sql("UPDATE `IniFile` SET `Value` = '[HOST]' WHERE `IniFile` = 'SettingPort'")),
        ("a section the program does not read", "INSTALLDIR/vorndocumentfetcher.ini/main/host 'Host given', not None",
         sql("UPDATE `IniFile` SET `Section` = 'MAIN' WHERE `IniFile` = 'SettingHost'")),
        ("the file in another folder", "ProgramFilesFolder/vorndocumentfetcher.ini/general/host 'Host given'",
         sql("UPDATE `IniFile` SET `DirProperty` = 'ProgramFilesFolder' WHERE `IniFile` = 'SettingHost'")),
        ("RemoveIniValues sequenced", "RemoveIniValues is sequenced",
         sql("INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('RemoveIniValues', 3400)")),
        # Its key path stays the registry value, which a file key path cannot name.
        ("a settings component's key path said to be a file", "SettingPort: its key path is not a registry value", attributes("SettingPort", lambda a: a & ~4),
         {"key_paths"}),
        ("a settings component holding a file", "SettingHost: holds a file",
         sql("UPDATE `File` SET `Component_` = 'SettingHost' WHERE `File` = 'user_guide.md'")),
    ],
    "settings_written_once": [
        ("a settings component written on every repair", "a repair given HOST writes its line",
         sql("UPDATE `Component` SET `Condition` = 'HOST' WHERE `Component` = 'SettingHost'")),
        ("written empty by an upgrade without its property", "an upgrade without HOST writes its line",
         sql("UPDATE `Component` SET `Condition` = 'NOT Installed' WHERE `Component` = 'SettingHost'")),
        ("an upgrade given the property keeps the old line", "an upgrade given HOST keeps its line",
         sql("UPDATE `Component` SET `Condition` = 'HOST AND NOT Installed AND NOT WIX_UPGRADE_DETECTED' "
             "WHERE `Component` = 'SettingHost'")),
        ("another setting's property", "a first install given PORT keeps its line",
         sql("UPDATE `Component` SET `Condition` = 'HOST AND NOT Installed' WHERE `Component` = 'SettingPort'")),
    ],
    "settings_file_made_by_installer": [
        ("no RemoveFile row: a planted file kept", "0 RemoveFile rows",
         sql("DELETE FROM `RemoveFile`")),
        ("removed at an uninstall too", "an uninstall removes the settings file",
         sql("UPDATE `RemoveFile` SET `InstallMode` = 3")),
        ("removed at an uninstall only", "InstallMode 2", sql("UPDATE `RemoveFile` SET `InstallMode` = 2")),
        ("another file removed", "0 RemoveFile rows",
         sql("UPDATE `RemoveFile` SET `FileName` = 'VORNDO~1.BAK|VornDocumentFetcher.bak'")),
        ("the component not transitive: a repair removes the file", "a repair reinstalls it",
         attributes("FreshSettings", lambda a: a & ~64)),
        ("an upgrade removes the file", "an upgrade removes a settings file",
         sql("UPDATE `Component` SET `Condition` = 'NOT Installed' WHERE `Component` = 'FreshSettings'")),
        ("a repair removes the file", "a repair removes a settings file",
         sql("UPDATE `Component` SET `Condition` = 'NOT WIX_UPGRADE_DETECTED' "
             "WHERE `Component` = 'FreshSettings'")),
        ("only a first install with properties removes the file", "a first install keeps",
         sql("UPDATE `Component` SET `Condition` = 'HOST AND NOT Installed AND NOT WIX_UPGRADE_DETECTED' "
             "WHERE `Component` = 'FreshSettings'")),
        ("the component in no feature", "in no feature",
         sql("DELETE FROM `FeatureComponents` WHERE `Component_` = 'FreshSettings'")),
        ("removed after the settings are written", "RemoveFiles is not sequenced before WriteIniValues",
         sql("UPDATE `InstallExecuteSequence` SET `Sequence` = 5150 WHERE `Action` = 'RemoveFiles'")),
    ],
    "password_one_table": [
        ("the password in a registry value", "table Registry refers to [PASSWORD]",
         sql("INSERT INTO `Registry` (`Registry`, `Root`, `Key`, `Name`, `Value`, `Component_`) "
             "VALUES ('leak', 2, 'Software\\VornArchive', 'P', '[PASSWORD]', 'Program')")),
    ],
    "password_hidden": [
        ("MsiHiddenProperties left out", "PASSWORD is not in MsiHiddenProperties",
         sql("DELETE FROM `Property` WHERE `Property` = 'MsiHiddenProperties'")),
        ("MsiHiddenProperties naming another property", "PASSWORD is not in MsiHiddenProperties", set_property("MsiHiddenProperties", "HOST")),
    ],
    "password_not_in_action_text": [
        ("the default template back", "no ActionText for WriteIniValues", sql("DELETE FROM `ActionText` WHERE `Action` = 'WriteIniValues'")),
        ("a template with the value", "ActionText of WriteIniValues logs the value",
         sql("UPDATE `ActionText` SET `Template` = 'File: [1], Section: [2], Key: [3], Value: [4]' "
             "WHERE `Action` = 'WriteIniValues'")),
    ],
    "sequence_numbers_unique": [
        ("two actions at 5000", "WriteRegistryValues and WriteIniValues share 5000",
         sql("UPDATE `InstallExecuteSequence` SET `Sequence` = 5000 WHERE `Action` = 'WriteIniValues'")),
    ],
    "script_actions_inside": [
        ("settings written after InstallFinalize", "WriteIniValues is not between",
         sql("UPDATE `InstallExecuteSequence` SET `Sequence` = 6700 WHERE `Action` = 'WriteIniValues'")),
        ("the folder created before InstallInitialize", "CreateFolders is not between",
         sql("UPDATE `InstallExecuteSequence` SET `Sequence` = 1450 WHERE `Action` = 'CreateFolders'")),
    ],
    "remove_existing_products_place": [
        ("the old version removed after InstallFinalize", "RemoveExistingProducts is not between",
         sql("UPDATE `InstallExecuteSequence` SET `Sequence` = 6650 WHERE `Action` = 'RemoveExistingProducts'")),
    ],
    "sixty_four_bit": [
        ("one component of the other bitness", "Component picture_status.png: 64-bit attribute", attributes("picture_status.png", lambda a: a ^ 256)),
    ],
    "install_folder_locked": [
        ("no lock", "0 MsiLockPermissionsEx rows", sql("DELETE FROM `MsiLockPermissionsEx`")),
        ("users may modify", "BU may do more than read (0x1301bf)", lock_with("BU", "0x1301bf")),
        ("the drive root's entries inherited", "is not protected", sddl(msi_build.FOLDER_SDDL.replace("D:PAI", "D:AI", 1))),
        ("everyone given full control", "WD may do more than read (FA)", lock_with("WD", "FA")),
        ("users' entry inherited by files, not folders", "users cannot read it", lock_with("BU", "0x1200a9", "OI")),
        ("users unable to read the settings", "users cannot read it", lock_with("BU", None)),
        ("administrators given read only", "S-1-5-32-544 has no full control", lock_with("BA", "0x1200a9")),
        ("SYSTEM given read only", "S-1-5-18 has no full control", lock_with("SY", "0x1200a9")),
        ("no OWNER RIGHTS entry: a folder's creator keeps WRITE_DAC", "no OWNER RIGHTS entry", lock_with("S-1-3-4", None)),
        ("the OWNER RIGHTS entry not inherited", "no OWNER RIGHTS entry", lock_with("S-1-3-4", "0x1200a9", "")),
        ("the owner given full control", "S-1-3-4 may do more than read (FA)", lock_with("S-1-3-4", "FA")),
        ("app containers unable to read", "install folder: app containers cannot read it", lock_with("S-1-15-2-1", None)),
        ("restricted app containers unable to read", "restricted app containers cannot read it", lock_with("S-1-15-2-2", None)),
        ("the lock under a condition", "lock has a condition",
         sql("UPDATE `MsiLockPermissionsEx` SET `Condition` = 'NOT Installed'")),
        ("the folder created by a setting's component, installed only given its property",
         "no CreateFolder row for INSTALLDIR in a component every install has",
         sql("DELETE FROM `CreateFolder` WHERE `Directory_` = 'INSTALLDIR'",
             "INSERT INTO `CreateFolder` (`Directory_`, `Component_`) VALUES ('INSTALLDIR', 'SettingHost')")),
        ("no CreateFolder row", "no CreateFolder row for INSTALLDIR", sql("DELETE FROM `CreateFolder` WHERE `Directory_` = 'INSTALLDIR'")),
        ("CreateFolders not sequenced", "CreateFolders is not sequenced",
         sql("DELETE FROM `InstallExecuteSequence` WHERE `Action` = 'CreateFolders'")),
    ],
    "lock_windows7_reads": [
        ("app containers by the alias AC", "trustee AC is neither", sddl(msi_build.FOLDER_SDDL.replace("S-1-15-2-1", "AC"))),
        ("OWNER RIGHTS by the alias OW", "trustee OW is neither", sddl(msi_build.FOLDER_SDDL.replace("S-1-3-4", "OW"))),
    ],
    "installer_version": [
        ("Windows Installer 4.5 asked for", "asks for Windows Installer 4.05", page_count(405)),
        ("the last page count below 5.0", "asks for Windows Installer 4.99", page_count(499)),
    ],
    "secure_properties": [
        ("INSTALLDIR not secure", "INSTALLDIR is not a secure property", without_secure("INSTALLDIR")),
        ("a setting's property not secure", "ARCHIVEUSER is not a secure property", without_secure("ARCHIVEUSER")),
        ("the upgrade's detection not secure", "WIX_UPGRADE_DETECTED is not a secure property", without_secure("WIX_UPGRADE_DETECTED")),
        ("the downgrade's detection not secure", "WIX_DOWNGRADE_DETECTED is not a secure property", without_secure("WIX_DOWNGRADE_DETECTED")),
    ],
    "short_file_names_refused": [
        ("no SHORTFILENAMES condition", "SHORTFILENAMES=1 is accepted",
         sql("DELETE FROM `LaunchCondition` WHERE `Condition` = 'NOT SHORTFILENAMES'")),
        # Property names are case-sensitive: this one is never set.
        ("the property named in another case", "SHORTFILENAMES=1 is accepted",
         sql("DELETE FROM `LaunchCondition` WHERE `Condition` = 'NOT SHORTFILENAMES'",
             "INSERT INTO `LaunchCondition` (`Condition`, `Description`) "
             "VALUES ('NOT ShortFileNames', 'Install it without SHORTFILENAMES.')")),
        ("the refusal without a message naming it", "without a message naming SHORTFILENAMES",
         sql("UPDATE `LaunchCondition` SET `Description` = 'Refused.' WHERE `Condition` = 'NOT SHORTFILENAMES'")),
    ],
    "product_version_form": [
        ("four fields", "version '1.0.0.1' is not major.minor.build", set_property("ProductVersion", "1.0.0.1")),
        ("a minor version past 255", "version '1.256.0' is not major.minor.build", set_property("ProductVersion", "1.256.0")),
    ],
    "folder_of_each_run": [
        ("the setter not in the user interface's sequence", "InstallUISequence: a repair goes to the default folder",
         sql("DELETE FROM `InstallUISequence` WHERE `Action` = 'KeepInstalledFolder'")),
        ("INSTALLDIR set to another property", "a repair goes to the default folder",
         sql("UPDATE `CustomAction` SET `Target` = '[ProgramFilesFolder]' "
             "WHERE `Action` = 'KeepInstalledFolder'")),
        ("another property set", "a repair goes to the default folder",
         sql("UPDATE `CustomAction` SET `Source` = 'INSTALLFOLDER' WHERE `Action` = 'KeepInstalledFolder'")),
        ("the setter run after costing", "InstallExecuteSequence: a repair goes to the default folder",
         sql("UPDATE `InstallExecuteSequence` SET `Sequence` = 1010 WHERE `Action` = 'KeepInstalledFolder'")),
        ("the setter run before AppSearch finds the folder", "InstallUISequence: a repair goes to the default folder",
         sql("UPDATE `InstallUISequence` SET `Sequence` = 40 WHERE `Action` = 'KeepInstalledFolder'")),
        ("the directory locator, which finds nothing once the folder is gone", "a repair of a deleted folder goes to the default folder",
         locator(lambda kind: kind & msi_build.LOCATOR_64BIT | msi_build.LOCATOR_DIRECTORY)),
        ("the other registry view searched", "a repair goes to the default folder", locator(lambda kind: kind ^ msi_build.LOCATOR_64BIT)),
        ("another value searched", "a repair goes to the default folder", sql("UPDATE `RegLocator` SET `Name` = 'InstallFolder'")),
        ("INSTALLEDFOLDER= taken at a first install", "a first install given INSTALLEDFOLDER goes to C:\\Users\\Public\\Evil\\",
         keep_folder_when("INSTALLEDFOLDER AND (Installed OR NOT INSTALLDIR)")),
        ("the upgrade's folder kept even when INSTALLDIR is given", "InstallExecuteSequence: an upgrade given INSTALLDIR goes to C:\\Users\\Public\\Chosen\\",
         sql("UPDATE `InstallExecuteSequence` SET `Condition` = 'INSTALLEDFOLDER' "
             "WHERE `Action` = 'KeepInstalledFolder'")),
        ("an upgrade not given INSTALLDIR goes to the default folder", "an upgrade goes to the default folder",
         keep_folder_when("INSTALLEDFOLDER AND Installed")),
        ("run at a first install too", "a first install given INSTALLEDFOLDER goes to C:\\Users\\Public\\Evil\\", keep_folder_when("Installed OR NOT INSTALLDIR")),
        ("a first install's given folder emptied", "a first install given INSTALLDIR goes to the default folder",
         keep_folder_when("INSTALLDIR AND NOT INSTALLEDFOLDER OR INSTALLEDFOLDER AND (Installed OR WIX_UPGRADE_DETECTED AND NOT INSTALLDIR)")),
        ("a maintenance run given INSTALLDIR moves the program", "a maintenance run given INSTALLDIR goes to C:\\Elsewhere\\",
         keep_folder_when("INSTALLEDFOLDER AND NOT INSTALLDIR")),
        ("a repair given INSTALLDIR moves the program", "a repair given INSTALLDIR goes to C:\\Elsewhere\\",
         keep_folder_when("INSTALLEDFOLDER AND (Installed AND NOT REINSTALL OR WIX_UPGRADE_DETECTED AND NOT INSTALLDIR)")),
        ("an uninstall given INSTALLDIR looks there", "an uninstall given INSTALLDIR goes to C:\\Elsewhere\\",
         keep_folder_when("INSTALLEDFOLDER AND (REINSTALL OR WIX_UPGRADE_DETECTED AND NOT INSTALLDIR)")),
        ("a plain repair of a custom folder goes to the default one", "a repair goes to the default folder",
         keep_folder_when("INSTALLEDFOLDER AND (WIX_UPGRADE_DETECTED AND NOT INSTALLDIR OR Installed AND INSTALLDIR)")),
        ("only the server keeps the folder in maintenance", "InstallUISequence: a repair given INSTALLDIR goes to C:\\Elsewhere\\",
         sql("UPDATE `InstallUISequence` SET `Condition` = 'INSTALLEDFOLDER AND NOT INSTALLDIR' "
             "WHERE `Action` = 'KeepInstalledFolder'")),
        ("a condition the reading does not know", "cannot read ' $Program = 3'", keep_folder_when("INSTALLEDFOLDER AND $Program = 3")),
    ],
    "per_machine_only": [
        ("ALLUSERS=1 MSIINSTALLPERUSER=1 refused", "ALLUSERS=1 MSIINSTALLPERUSER=1 is refused", launch_condition("ALLUSERS AND NOT MSIINSTALLPERUSER")),
        ("ALLUSERS=2 MSIINSTALLPERUSER=1 accepted", "ALLUSERS=2 MSIINSTALLPERUSER=1 is accepted", launch_condition("ALLUSERS")),
        ("ALLUSERS=2 refused, which Windows installs per machine", "ALLUSERS=2 is refused", launch_condition("ALLUSERS = 1")),
        ("no per-user refusal", "ALLUSERS empty is accepted", launch_condition(None)),
        # Neither rule of the launch conditions can judge them then.
        ("a condition the reading does not know", "cannot read",
         launch_condition('ALLUSERS ~= "1"'), {"short_file_names_refused"}),
        ("the refusal without a message naming ALLUSERS", "refused without a message naming ALLUSERS",
         launch_condition(..., "Refused.")),
    ],
}


class Rules(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory()
        cls.good = [make(tree, Path(cls.temp.name) / Path(tree).name) for tree in TREES]
        cls.settings = msi_build.read_settings(Path(TREES[0]) / "packaging" / "install-settings.txt")

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def test_the_packages_break_no_rule(self):
        for package in self.good:
            with self.subTest(package=package.name):
                self.assertEqual(msi_rules.check(package, self.settings), {})

    def test_every_rule_has_its_broken_packages(self):
        self.assertEqual(sorted(BREAKS), sorted(r.__name__ for r in msi_rules.RULES))

    def test_each_broken_package_breaks_exactly_its_rules(self):
        for good in self.good:
            for rule, breaks in BREAKS.items():
                for what, expected, edit, *others in breaks:
                    with self.subTest(package=good.name, rule=rule, broken=what):
                        broken = Path(self.temp.name) / "broken.msi"
                        db = msi_build.Database(good, broken)
                        edit(db)
                        db.commit()
                        del db
                        found = msi_rules.check(broken, self.settings)
                        self.assertEqual(set(found), {rule, *(others[0] if others else ())})
                        self.assertTrue(any(expected in problem for problem in found[rule]),
                                        f"no problem says {expected!r}: {found[rule]}")


class ShortNames(unittest.TestCase):
    def test_the_8_3_test(self):
        passing = ["A", "ABCDEFGH", "ABCDEFGH.TXT", "VORNDO~1.INI", "box-port.png", "status.png",
                   "A.B", "a1_$~!.x"]
        failing = ["ABCDEFGHI", "ABCDEFGHI.TXT", "ABC.TEXT", "", ".INI", "A.", "A B.TXT",
                   "A+B.TXT", "A;B", "A=B", "A,B", "A[1]", "a.b.c", "user-guide.md",
                   "VornDocumentFetcher.exe", "A\tB"]
        for name in passing:
            with self.subTest(name=name):
                self.assertTrue(msi_build.is_short_name(name))
        for name in failing:
            with self.subTest(name=name):
                self.assertFalse(msi_build.is_short_name(name))

    def test_the_short_forms(self):
        cases = [("box-not-loaded.png", set(), "BOX-NO~1.PNG"),
                 ("box-nothing.png", {"BOX-NO~1.PNG"}, "BOX-NO~2.PNG"),
                 ("user-guide.md", set(), "USER-G~1.MD"),
                 ("a b+c.markdown", set(), "ABC~1.MAR"),
                 ("README", set(), "README~1")]
        for name, taken, form in cases:
            with self.subTest(name=name):
                self.assertEqual(msi_build.short_form(name, taken), form)
                self.assertTrue(msi_build.is_short_name(form))
        with self.assertRaises(msi_build.PackagingError):
            msi_build.short_form("box-x.png", {f"BOX-X~{n}.PNG" for n in range(1, 10)})


class Versions(unittest.TestCase):
    def test_only_three_fields_in_range(self):
        for version in ["0.9.0", "1.0.0", "255.255.65535"]:
            with self.subTest(version=version):
                msi_build.check_version(version)
        for version in ["1.0.0.1", "1.0", "256.0.0", "1.256.0", "1.0.65536", "01.0.0", "1.0.0-rc1", ""]:
            with self.subTest(version=version), self.assertRaises(msi_build.PackagingError):
                msi_build.check_version(version)



class Conditions(unittest.TestCase):
    """The reading of conditions and formatted texts the rules evaluate for property sets."""

    def test_conditions_as_windows_installer_reads_them(self):
        cases = [("", {}, True), ("A", {}, False), ("A", {"A": "0"}, True), ("NOT A", {}, True),
                 ("NOT A AND B", {"B": "1"}, True), ("NOT (A AND B)", {"A": "1"}, True),
                 ("A OR B AND C", {"A": "1"}, True), ("(A OR B) AND C", {"A": "1"}, False),
                 ("A and not B", {"A": "1"}, True), ("A XOR B", {"A": "1", "B": "1"}, False),
                 ("A IMP B", {}, True), ("A EQV B", {"A": "1"}, False),
                 ("ALLUSERS = 1", {"ALLUSERS": "1"}, True), ("ALLUSERS = 1", {"ALLUSERS": "2"}, False),
                 ("ALLUSERS = 1", {}, False), ("ALLUSERS <> 1", {}, True),
                 ("V >= 500", {"V": "501"}, True), ("V < 500", {"V": "60"}, True),
                 ('A = "x y"', {"A": "x y"}, True), ("a", {"A": "1"}, False),
                 ("NOT NOT A", {"A": "1"}, True), ("NOT NOT A", {}, False),
                 ("A IMP B", {"A": "1"}, False), ("A IMP B", {"A": "1", "B": "1"}, True),
                 ("V < 0", {"V": "-1"}, True), ("V > -2", {"V": "-1"}, True),
                 ("V = -1", {"V": "-1"}, True),
                 ("V >= 500", {"V": "500"}, True), ("V >= 500", {"V": "499"}, False),
                 ("V <= 500", {"V": "500"}, True), ("V > 500", {"V": "500"}, False)]
        for condition, properties, value in cases:
            with self.subTest(condition=condition, properties=properties):
                self.assertIs(msi_conditions.evaluate(condition, properties), value)
        for condition in ["A AND", "(A", "A)", "$Program = 3", "A ~= B", "A B"]:
            with self.subTest(condition=condition), \
                    self.assertRaises(msi_conditions.ConditionError):
                msi_conditions.evaluate(condition, {})

    def test_formatted_texts(self):
        cases = [("[A]", {"A": "C:\\x\\"}, "C:\\x\\"), ("[A]", {}, ""), ("", {}, ""),
                 ("[A][B]", {"A": "1", "B": "2"}, "12"), ("x [A] y", {"A": "1"}, "x 1 y"),
                 ("[A]", {"A": "[B]"}, "[B]")]
        for text, properties, value in cases:
            with self.subTest(text=text, properties=properties):
                self.assertEqual(msi_conditions.formatted(text, properties), value)
        for text in ["[#file]", "[$Program]", "[\\[]", "[~]", "{[A]}", "[A"]:
            with self.subTest(text=text), self.assertRaises(msi_conditions.ConditionError):
                msi_conditions.formatted(text, {"A": "1"})


class BuildRefusals(unittest.TestCase):
    def test_inputs_the_package_cannot_be_built_from(self):
        def two_pictures_one_identifier(inputs, tree):
            for name in ("a b.png", "a_b.png"):
                shutil.copy(inputs["pictures"][0], tree / name)
            inputs["pictures"] = [str(tree / "a b.png"), str(tree / "a_b.png")]

        def program_without_version(inputs, tree):
            inputs["program"] = inputs["user_guide"]

        cases = [("a four-part version", None, "1.0.0.1", "1.0.0.1"),
                 ("two pictures making one identifier", two_pictures_one_identifier, None,
                  "picture_a_b.png"),
                 ("a program without a version resource", program_without_version, None,
                  "no version resource")]
        with tempfile.TemporaryDirectory() as temp:
            for what, change, version, message in cases:
                with self.subTest(what):
                    tree = tree_with(Path(temp), what.replace(" ", "-"), change or (lambda i, t: None))
                    with self.assertRaisesRegex(msi_build.PackagingError, message):
                        make(tree, Path(temp) / "out", version)


class PackageCode(unittest.TestCase):
    """Windows Installer treats one package code as one package: every input that changes the
    bytes changes the code, and the same inputs give the same bytes. One ProductCode is one
    version of one architecture: a rebuild of a version keeps it, so that it is maintenance of
    the installed copy; another version has its own, so that it upgrades rather than repairs."""

    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory()
        temp = Path(cls.temp.name)

        def changed_file(key, index=None):
            def change(changed, tree):
                source = Path(changed[key][index] if index is not None else changed[key])
                copy = tree / source.name
                shutil.copy(source, copy)
                with open(copy, "ab") as file:
                    file.write(b"\0")
                if index is not None:
                    changed[key][index] = str(copy)
                else:
                    changed[key] = str(copy)
            return change

        def fewer_settings(changed, tree):
            lines = Path(changed["settings"]).read_text().splitlines(keepends=True)
            (tree / "settings.txt").write_text("".join(lines[:-1]))
            changed["settings"] = str(tree / "settings.txt")

        base = tree_with(temp, "base", lambda changed, tree: None)
        variants = {
            "base": lambda out: make(base, out),
            "version": lambda out: make(base, out, "1.0.1"),
            "older version": lambda out: make(base, out, "0.9.0"),
            "SOURCE_DATE_EPOCH": lambda out: make(base, out, epoch=str(int(EPOCH) + 1)),
            "program": lambda out: make(tree_with(temp, "program", changed_file("program")), out),
            "user guide": lambda out: make(tree_with(temp, "guide", changed_file("user_guide")), out),
            "sample": lambda out: make(tree_with(temp, "sample", changed_file("sample")), out),
            "picture": lambda out: make(tree_with(temp, "picture", changed_file("pictures", -1)), out),
            "icon": lambda out: make(tree_with(temp, "icon", changed_file("icon")), out),
            "settings list": lambda out: make(tree_with(temp, "settings", fewer_settings), out),
        }
        cls.packages = {name: build(temp / f"out-{name}") for name, build in variants.items()}
        cls.again = make(base, temp / "again")
        cls.architectures = [make(tree, temp / f"arch-{n}") for n, tree in enumerate(TREES)]

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def test_every_changed_input_changes_the_code(self):
        codes = {name: package_code(path) for name, path in self.packages.items()}
        self.assertEqual(package_code(self.again), codes["base"])
        self.assertEqual(self.packages["base"].read_bytes(), self.again.read_bytes())
        for name, value in codes.items():
            with self.subTest(changed=name):
                others = [n for n, v in codes.items() if v == value and n != name]
                self.assertEqual(others, [], f"{name} shares its package code")

    def test_an_edited_copy_has_a_package_code_of_its_own(self):
        # The broken packages of the release self-test are installed like rebuilds: with the old
        # code, Windows Installer would take one for the package it replaces.
        base = self.packages["base"]
        copy = Path(self.temp.name) / "edited.msi"
        msi_build.edit_copy(base, copy, ["UPDATE `Property` SET `Value` = 'x' WHERE `Property` = 'ARPNOMODIFY'"])
        self.assertEqual(msi_build.Database(copy).property("ARPNOMODIFY"), "x")
        self.assertNotEqual(package_code(copy), package_code(base))

    def test_one_product_code_per_version_and_architecture(self):
        def product(path):
            return msi_build.Database(path).property("ProductCode")

        versions = {"version", "older version"}
        base = product(self.packages["base"])
        for name, path in self.packages.items():
            with self.subTest(changed=name):
                if name in versions:
                    self.assertNotEqual(product(path), base, f"{name}: the same ProductCode")
                else:
                    self.assertEqual(product(path), base, f"{name}: another ProductCode")
        self.assertNotEqual(*(product(self.packages[n]) for n in versions))
        codes = [product(path) for path in self.architectures]
        self.assertEqual(len(set(codes)), len(codes), "two architectures share a ProductCode")


if __name__ == "__main__":
    TREES = sys.argv[1:]
    if not TREES:
        sys.exit(__doc__.split("\n\n")[1])
    unittest.main(argv=sys.argv[:1], verbosity=2)
